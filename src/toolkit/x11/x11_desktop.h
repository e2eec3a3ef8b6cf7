// What the X11 backend works out from what the X server and the window manager publish,
// kept free of Xlib so that it is tested natively: which monitor is the primary one, the
// primary's work area, the density named in the server's resources, and the frame the
// backend asks the window manager for through _MOTIF_WM_HINTS.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "Backend.h"

namespace orv::backend::x11 {

// A RandR monitor: where it lies on the root, and whether RandR calls it the primary.
struct Monitor {
    Bounds bounds;
    bool primary = false;
};

// The primary monitor: RandR's primary (or its first monitor when none is flagged); where
// RandR reports no monitors, the first Xinerama head; where neither exists, the root.
Bounds PrimaryMonitor(const std::vector<Monitor>& randr, const std::vector<Bounds>& xinerama, const Bounds& root);

// A dock's _NET_WM_STRUT_PARTIAL (or _NET_WM_STRUT, with the start and end left at 0 and
// the root's extent): the thickness reserved at each root edge and the span along it.
struct Strut {
    long left = 0, right = 0, top = 0, bottom = 0;
    long left_start_y = 0, left_end_y = 0, right_start_y = 0, right_end_y = 0;
    long top_start_x = 0, top_end_x = 0, bottom_start_x = 0, bottom_end_x = 0;
};
// Reads the 4 or 12 values of a strut property; none for any other count.
std::optional<Strut> StrutFromValues(const std::vector<long>& values, const Bounds& root);

// A monitor's work area, as GTK and Qt compute a monitor's available area: the window
// manager's own per-monitor area (_GTK_WORKAREAS_D<n>: the first of its rectangles that
// meets the monitor, clipped to it) where it publishes one; else _NET_WORKAREA (one
// rectangle over every monitor, when published) clipped to the monitor, less the struts
// of the docks that lie on that monitor.
Bounds MonitorWorkArea(const Bounds& monitor, const std::vector<Bounds>& per_monitor,
                       const std::optional<Bounds>& net_workarea, const std::vector<Strut>& dock_struts,
                       const Bounds& root);

// Xft.dpi from the text of the root's RESOURCE_MANAGER (lines "name:\tvalue"; a later line
// wins), rounded to whole pixels per inch; none when it is absent or not a density a
// screen can have (48 to 960).
std::optional<int> XftDpi(std::string_view resources);

// _MOTIF_WM_HINTS as five longs: flags, functions, decorations, input mode, status.
struct MotifHints {
    long flags = 0, functions = 0, decorations = 0, input_mode = 0, status = 0;
    bool operator==(const MotifHints&) const = default;
};
// What a window of `style` asks the window manager named `window_manager` (as it names
// itself on the root) for. A window whose frame the toolkit draws has no decorations at
// all. A decorated one has a title and a border, the window menu and buttons its style
// names and resize handles only when resizable; it can be moved, and minimised, since the
// taskbar must still be able to: mutter and KWin refuse a taskbar's request to minimise a
// window that asks for no minimise function. The metacity family (metacity, marco,
// muffin) and xfwm4 instead draw the minimise button exactly when the function is asked
// for, whatever the decorations say, and minimise on a taskbar's request (WM_CHANGE_STATE)
// all the same: a window without a minimise button asks them for no minimise function.
MotifHints MotifHintsFor(const WindowStyle& style, std::string_view window_manager);

}  // namespace orv::backend::x11
