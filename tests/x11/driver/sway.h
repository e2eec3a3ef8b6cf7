// What sway shows of a window, as its IPC tells it (swaymsg, on the socket SWAYSOCK named
// when the tests began). XWayland's geometry is the window's own, where sway shows it, but sway
// publishes no _NET_FRAME_EXTENTS for the title bar and border it draws round it; its
// tree has them.
#pragma once

#include <optional>

#include "driver/windows.h"

namespace orv::x11 {

// Whether the desktop is sway's: SWAYSOCK was set when the tests began.
bool sway_runs();
// The window's outer rectangle, title bar and border included, as sway's tree gives it;
// none where sway has no such window. Throws a DriverError where swaymsg fails.
std::optional<Rect> sway_outer_rect(Window w);

}  // namespace orv::x11
