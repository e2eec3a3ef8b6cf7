// Finding a program's top-level windows and reading them through the X server, as the
// window manager and the user see them (under sway, which publishes no frame extents, the
// frames through its IPC); and asking for the changes a user or a window manager would make.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "driver/connection.h"

namespace orv::x11 {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};
std::string to_string(const Rect& r);  // "WxH+X+Y", as X geometry strings
void PrintTo(const Rect& r, std::ostream* os);  // for GoogleTest's messages

struct FrameExtents {  // what the window manager's frame adds on each side
    long left = 0, right = 0, top = 0, bottom = 0;
    bool operator==(const FrameExtents&) const = default;
};
void PrintTo(const FrameExtents& e, std::ostream* os);  // "left, right, top, bottom"

struct WmClass {
    std::string instance, class_name;  // res_name, res_class
    bool operator==(const WmClass&) const = default;
};

// What a client window must have to match; an empty field matches anything.
struct WindowQuery {
    std::optional<pid_t> pid{};              // of the client that made it (X-Resource)
    std::optional<std::string> instance{};   // WM_CLASS res_name
    std::optional<std::string> class_name{}; // WM_CLASS res_class
    std::optional<std::string> title{};      // exactly (_NET_WM_NAME, else WM_NAME)
    std::optional<std::string> title_prefix{};
    bool viewable = false;                   // mapped, with all its ancestors
    std::string describe() const;  // "pid 12, title \"...\"", for messages
};

// Every top-level client window: the windows with WM_STATE found through the tree
// beneath the root (inside the window manager's frames), windows that are children of
// the root and have a WM_CLASS (not managed yet, or override-redirect), and the root's
// _NET_CLIENT_LIST.
std::vector<Window> client_windows(Connection& c);
std::vector<Window> managed_windows(Connection& c);  // the root's _NET_CLIENT_LIST
std::vector<Window> find_windows(Connection& c, const WindowQuery& q);
// Polls until exactly one client window matches; throws naming the query, and what did
// match when more than one does.
Window wait_for_window(Connection& c, const WindowQuery& q, Milliseconds timeout = 5000ms);

pid_t client_pid(Connection& c, Window w);  // the pid of the client that created `w`

// The window's own area (inside its border) in root coordinates.
Rect geometry(Connection& c, Window w);
// Whether a window manager names itself on the root (_NET_SUPPORTING_WM_CHECK).
bool window_manager_running(Connection& c);
// The window with the window manager's frame around it, or the window alone where no
// window manager runs; throws if a window manager runs and gave it no extents.
Rect outer_geometry(Connection& c, Window w);
// The same where the window manager publishes extents, else the window's own area (i3
// publishes none for an undecorated window).
Rect framed_geometry(Connection& c, Window w);
// _NET_FRAME_EXTENTS; under sway, which publishes none, the frame its tree shows round the
// window (driver/sway.h).
std::optional<FrameExtents> frame_extents(Connection& c, Window w);
bool viewable(Connection& c, Window w);
// The window the window manager keeps on the root for `w`: its frame, or `w` itself
// where it is not reparented.
Window top_level(Connection& c, Window w);
// WM_STATE's state (NormalState, IconicState, WithdrawnState), nothing while unmanaged.
std::optional<long> wm_state(Connection& c, Window w);

std::optional<std::string> wm_name(Connection& c, Window w);      // in UTF-8
std::optional<std::string> net_wm_name(Connection& c, Window w);  // must be UTF8_STRING
std::optional<std::string> title(Connection& c, Window w);        // _NET_WM_NAME, else WM_NAME
std::optional<WmClass> wm_class(Connection& c, Window w);
std::vector<std::string> net_wm_state(Connection& c, Window w);   // the atoms' names
std::optional<std::uint32_t> opacity(Connection& c, Window w);    // _NET_WM_WINDOW_OPACITY
std::optional<XSizeHints> normal_hints(Connection& c, Window w);  // WM_NORMAL_HINTS

Rect screen_rect(Connection& c);
Rect work_area(Connection& c);  // _NET_WORKAREA of the current desktop
std::optional<Window> active_window(Connection& c);  // _NET_ACTIVE_WINDOW

// Asks for a new position and size of a client window, as another program may; the
// window manager decides what it gets.
void move_resize(Connection& c, Window w, const Rect& r);
// The i-th of a cycle of sizes for resizing a window at (x, y) many times: widths and
// heights step through co-prime strides, so that consecutive sizes differ in both
// directions, from 200x100 to the cycle's largest.
Rect varied_size(int i, int x, int y);
Rect largest_varied_size(int x, int y);
// Asks the window manager to activate `w`, as a taskbar or a pager does.
void request_activation(Connection& c, Window w);
// Sends `w` a WM_PROTOCOLS message as a window manager does: the protocol's atom, then
// up to four more items (a time stamp first).
void send_wm_protocol(Connection& c, Window w, const char* protocol, long l1 = CurrentTime, long l2 = 0,
                      long l3 = 0, long l4 = 0);
// Asks the window manager to activate `w` until it has and the keyboard focus is on `w`
// (throws if not within `timeout`).
void activate(Connection& c, Window w, Milliseconds timeout = 3000ms);

}  // namespace orv::x11
