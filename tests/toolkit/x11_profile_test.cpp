// The desktop profile on a table of desktops: what each window manager, by the name it gives
// itself and what it lists, can do for the program, names that are nearly but not quite
// one of those, and the facts that pass through as the server tells them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "x11/x11_profile.h"

namespace orv::backend::x11 {
namespace {

const std::vector<std::string> kMoveResize{"_NET_WM_MOVERESIZE"};

struct Desktop {
    const char* window_manager;
    std::vector<std::string> supported;
    bool sway_socket;
    // What it can do: moves, sizes, position as the window's own, minimise button is the
    // function, placed through an IPC.
    bool moves, sizes, position_is_windows, minimise_button_is_function, placed_through_ipc;
};

const Desktop kDesktops[] = {
    // The managers the tests run, as each names itself.
    {"Openbox", kMoveResize, false, true, true, false, false, false},
    {"Xfwm4", kMoveResize, false, true, true, false, true, false},
    {"Metacity", kMoveResize, false, true, true, false, true, false},
    {"Metacity (Marco)", kMoveResize, false, true, true, false, true, false},
    {"Mutter (Muffin)", kMoveResize, false, true, true, false, true, false},
    {"GNOME Shell", kMoveResize, false, true, true, false, false, false},
    {"Mutter", kMoveResize, false, true, true, false, false, false},
    {"KWin", kMoveResize, false, true, true, false, false, false},
    {"Fluxbox", kMoveResize, false, true, true, false, false, false},
    {"IceWM", kMoveResize, false, true, true, false, false, false},
    {"awesome", {}, false, false, false, false, false, false},  // lists no _NET_WM_MOVERESIZE
    {"i3", kMoveResize, false, true, false, true, false, false},
    {"wlroots wm", kMoveResize, true, true, true, false, false, true},
    // sway's socket named under another manager, and wlroots without sway's socket.
    {"i3", kMoveResize, true, true, false, true, false, false},
    {"wlroots wm", kMoveResize, false, true, true, false, false, false},
    // No window manager, or one that names itself nothing.
    {"", {}, false, false, false, false, false, false},
    {"", {}, true, false, false, false, false, false},
    // Near misses: another case, a suffix, a prefix.
    {"xfwm4", kMoveResize, false, true, true, false, false, false},
    {"Metacity (Marco) 2", kMoveResize, false, true, true, false, false, false},
    {"I3", kMoveResize, false, true, true, false, false, false},
    {"i3 ", kMoveResize, false, true, true, false, false, false},
    {"wlroots", kMoveResize, true, true, true, false, false, false},
    // What the profile does not read changes nothing.
    {"Openbox", {"_NET_WM_STATE", "_NET_MOVERESIZE_WINDOW"}, false, false, false, false, false, false},
};

TEST(DesktopProfileOf, TellsWhatEachWindowManagerCanDo) {
    for (const Desktop& d : kDesktops) {
        const DesktopProfile p = DesktopProfileOf({d.window_manager, d.supported, d.sway_socket, false, false, {}});
        const std::string name = std::string("\"") + d.window_manager + "\"" + (d.sway_socket ? " with SWAYSOCK" : "");
        EXPECT_EQ(p.window_manager, d.window_manager) << name;
        EXPECT_EQ(p.moves_by_request, d.moves) << name;
        EXPECT_EQ(p.sizes_by_request, d.sizes) << name;
        EXPECT_EQ(p.position_is_windows, d.position_is_windows) << name;
        EXPECT_EQ(p.minimise_button_is_function, d.minimise_button_is_function) << name;
        EXPECT_EQ(p.placed_through_ipc, d.placed_through_ipc) << name;
    }
}

TEST(DesktopProfileOf, KeepsTheServersOwnFactsAndScalesEveryMonitorByOne) {
    const std::vector<Bounds> monitors{{0, 0, 1920, 1080}, {1920, -200, 1280, 1024}};
    for (const bool xwayland : {false, true})
        for (const bool compositor : {false, true}) {
            const DesktopProfile p = DesktopProfileOf({"Openbox", kMoveResize, false, xwayland, compositor, monitors});
            EXPECT_EQ(p.xwayland, xwayland);
            EXPECT_EQ(p.compositor, compositor);
            EXPECT_EQ(p.monitors, (std::vector<MonitorScale>{{monitors[0], 1.0}, {monitors[1], 1.0}}));
        }
}

}  // namespace
}  // namespace orv::backend::x11
