// What sway shows of a window, as its IPC tells it (swaymsg, where SWAYSOCK names sway's
// socket). XWayland's geometry is the window's own, where sway shows it, but sway
// publishes no _NET_FRAME_EXTENTS for the title bar and border it draws round it; its
// tree has them.
#pragma once

#include <optional>

#include "driver/windows.h"

namespace orv::x11 {

// Whether the desktop is sway's: SWAYSOCK is set.
bool sway_runs();
// The window's outer rectangle, title bar and border included, as sway's tree gives it;
// none where sway has no such window. Throws a DriverError where swaymsg fails.
std::optional<Rect> sway_outer_rect(Window w);

}  // namespace orv::x11
