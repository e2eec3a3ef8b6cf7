// What the running desktop can do, decided once, free of Xlib: the X11 backend gathers what
// the X server and the window manager say (DesktopFacts) when the connection opens and again
// when the window manager changes, and DesktopProfileOf turns that into capabilities, which
// every other part of the backend branches on. This is the one place that knows window
// managers by the names they give themselves.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Backend.h"

namespace orv::backend::x11 {

// The atoms of the root's _NET_SUPPORTED that the profile reads; the facts list those of
// them the window manager names.
inline constexpr std::string_view kSupportedAtomsRead[] = {"_NET_WM_MOVERESIZE"};

// What the server says, as other programs set it.
struct DesktopFacts {
    std::string window_manager;          // the name it gives itself on the root; empty for none
    std::vector<std::string> supported;  // those of kSupportedAtomsRead its _NET_SUPPORTED lists
    bool sway_socket = false;            // SWAYSOCK names a socket
    bool xwayland = false;               // the X server is Xwayland
    bool compositor = false;             // _NET_WM_CM_S<screen> has an owner
    std::vector<Bounds> monitors;        // as the backend finds them (RandR, else Xinerama, else the root)
};

// A monitor and how many device pixels stand for one of the program's.
struct MonitorScale {
    Bounds monitor;
    double scale = 1.0;
    bool operator==(const MonitorScale&) const = default;
};

struct DesktopProfile {
    std::string window_manager;  // for the desktop report: nothing branches on it
    // The window manager moves a window for the program, and sizes it, from a grip of the
    // frame the toolkit draws (_NET_WM_MOVERESIZE); where not, the toolkit does it itself.
    bool moves_by_request = false;
    bool sizes_by_request = false;
    // A position asked for a window the manager frames is the window's own, not its frame's:
    // the frame then goes round it, whatever the window's gravity.
    bool position_is_windows = false;
    // The minimise button is drawn exactly where the Motif minimise function is asked for,
    // and a taskbar's request minimises without it (see MotifHintsFor).
    bool minimise_button_is_function = false;
    // No X request places a window nor shows its opacity: the manager's IPC does (sway's).
    bool placed_through_ipc = false;
    bool xwayland = false;
    bool compositor = false;
    std::vector<MonitorScale> monitors;
    bool operator==(const DesktopProfile&) const = default;
};

DesktopProfile DesktopProfileOf(const DesktopFacts& facts);

}  // namespace orv::backend::x11
