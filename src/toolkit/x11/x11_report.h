// The desktop report of the native program (--desktop-report), free of Xlib so that the
// program's command line can ask for it: what the X11 backend finds of the desktop, for a
// user's bug report.
#pragma once

#include <optional>
#include <string>

namespace orv::backend::x11 {

// Opens the X11 backend, reads the desktop profile, the screen, the monitors, the work area
// and the frame extents the window manager gives a decorated window before it is mapped,
// and closes the backend again: one "key: value" line each. None, with the reason said on
// standard error, where there is no display.
std::optional<std::string> DesktopReport();

}  // namespace orv::backend::x11
