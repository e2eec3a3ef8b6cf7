// What the X11 backend works out from what the X server and the window manager publish,
// kept free of Xlib so that it is tested natively: which monitor is the primary one, the
// primary's work area, the density named in the server's resources, the frame extents the
// window manager tells, and the frame the backend asks for through _MOTIF_WM_HINTS. Every
// figure here but the root's size was set by some other program, so each is checked before
// any arithmetic, and edges are worked out in 64 bits, where the sum of any two 32-bit
// figures fits. `root` is the X screen as the server itself gives it: at 0,0, at most 65535
// pixels each way, as the protocol counts them.
#pragma once

#include <array>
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
// RandR reports no monitors, the first Xinerama head; where neither exists, the root. Each
// monitor counts only as far as it lies on the root, and one wholly off the root is not
// believed: the next monitor is taken in its place (RandR's others, then Xinerama's
// heads), else the root.
Bounds PrimaryMonitor(const std::vector<Monitor>& randr, const std::vector<Bounds>& xinerama, const Bounds& root);

// The monitor, clipped to the root as above, that shows the point (x, y); the primary
// monitor when none does.
Bounds MonitorShowing(const std::vector<Monitor>& randr, const std::vector<Bounds>& xinerama, const Bounds& root,
                      int x, int y);

// As much of `b` as lies on `on`, worked out in 64 bits; none where nothing does.
std::optional<Bounds> ClippedTo(const Bounds& b, const Bounds& on);

// A rectangle published as four CARDINALs (x, y, width, height): none unless each fits
// the toolkit's int and the rectangle is not empty.
std::optional<Bounds> RectangleFromValues(const long* four);
// The rectangles of a list of them (_GTK_WORKAREAS_D<n>), those that are rectangles at all;
// none when the list is not a whole number of them.
std::vector<Bounds> RectanglesFromValues(const std::vector<long>& values);
// The current desktop's rectangle in _NET_WORKAREA, which holds one for each desktop.
std::optional<Bounds> DesktopWorkArea(const std::vector<long>& values, long desktop);
// _NET_CURRENT_DESKTOP's one value, when it is a desktop's number (0 up to kMostDesktops).
constexpr long kMostDesktops = 1 << 16;  // far more than any window manager offers
std::optional<long> CurrentDesktop(const std::vector<long>& values);

// A dock's _NET_WM_STRUT_PARTIAL (or _NET_WM_STRUT, with the start and end left at 0 and
// the root's extent): the thickness reserved at each root edge and the span along it, each
// figure within an int, as StrutFromValues admits them.
struct Strut {
    long left = 0, right = 0, top = 0, bottom = 0;
    long left_start_y = 0, left_end_y = 0, right_start_y = 0, right_end_y = 0;
    long top_start_x = 0, top_end_x = 0, bottom_start_x = 0, bottom_end_x = 0;
};
// Reads the 4 or 12 values of a strut property; none for any other count, for a thickness
// below 0 and for a value the toolkit's int cannot hold.
std::optional<Strut> StrutFromValues(const std::vector<long>& values, const Bounds& root);

// A monitor's work area, as GTK and Qt compute a monitor's available area: the window
// manager's own per-monitor area (_GTK_WORKAREAS_D<n>: the first of its rectangles that
// meets the monitor, clipped to it) where it publishes one; else _NET_WORKAREA (one
// rectangle over every monitor, when published) clipped to the monitor, less the struts
// of the docks that lie on that monitor. What makes no sense is not believed: a strut that
// would take the whole monitor is left out, and where the area comes out empty the
// monitor is the work area.
Bounds MonitorWorkArea(const Bounds& monitor, const std::vector<Bounds>& per_monitor,
                       const std::optional<Bounds>& net_workarea, const std::vector<Strut>& dock_struts,
                       const Bounds& root);

// Xft.dpi from the text of the root's RESOURCE_MANAGER (lines "name:\tvalue"; a later line
// wins), rounded to whole pixels per inch; none when it is absent or not a density a
// screen can have (48 to 960).
std::optional<int> XftDpi(std::string_view resources);

// _NET_FRAME_EXTENTS' four values (left, right, top, bottom), when they can be a frame's
// around a window on `root`: none below 0, and neither the sides nor the top and bottom
// together wider or taller than the root.
std::optional<std::array<int, 4>> FrameExtentsFromValues(const std::vector<long>& values, const Bounds& root);

// Whether a configure notice can tell the form nothing: the server made it before it took in
// the request of `asked_serial` (so it cannot answer that request, nor refuse it), and the
// window is where and as large as the last report had it (`now` against `reported`).
// Request serials wrap round; a notice made at most half their range before counts as
// before, one after as after.
bool NoticeTellsNothingNew(unsigned long notice_serial, unsigned long asked_serial, const Bounds& now,
                           const Bounds& reported);

// _MOTIF_WM_HINTS as five longs: flags, functions, decorations, input mode, status.
struct MotifHints {
    long flags = 0, functions = 0, decorations = 0, input_mode = 0, status = 0;
    bool operator==(const MotifHints&) const = default;
};
// What a window of `style` asks the window manager for. A window whose frame the toolkit
// draws has no decorations at all. A decorated one has a title and a border, the window
// menu and buttons its style names and resize handles only when resizable; it can be moved,
// and minimised, since the taskbar must still be able to: mutter and KWin refuse a
// taskbar's request to minimise a window that asks for no minimise function. A window
// manager whose minimise button is exactly the function (`minimise_button_is_function`,
// from the desktop profile) minimises on a taskbar's request (WM_CHANGE_STATE) all the
// same: there a window without a minimise button asks for no minimise function.
MotifHints MotifHintsFor(const WindowStyle& style, bool minimise_button_is_function);

}  // namespace orv::backend::x11
