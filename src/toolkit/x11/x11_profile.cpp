// The desktop profile from what the server says (see x11_profile.h). Each name test says
// which window manager it is, the version whose source tells the behaviour, and where.
#include "x11/x11_profile.h"

#include <algorithm>

namespace orv::backend::x11 {

namespace {

bool Lists(const DesktopFacts& facts, std::string_view atom) {
    return std::find(facts.supported.begin(), facts.supported.end(), atom) != facts.supported.end();
}

}  // namespace

DesktopProfile DesktopProfileOf(const DesktopFacts& facts) {
    const std::string_view wm = facts.window_manager;
    DesktopProfile p;
    p.window_manager = facts.window_manager;
    p.moves_by_request = Lists(facts, "_NET_WM_MOVERESIZE");
    // i3 4.22, src/floating.c (floating_check_size): its own resize of a floating window stops
    // at floating_minimum_size, 75 x 50 by default, which a window's configure request does not.
    // It lists _NET_WM_MOVERESIZE, and its moves follow the pointer as any other's.
    p.sizes_by_request = p.moves_by_request && wm != "i3";
    // i3 4.22, src/handlers.c (handle_configure_request) and src/manage.c: a floating window is
    // put where it asks to be, whatever its gravity, and its frame round it.
    p.position_is_windows = wm == "i3";
    // metacity 3.46, src/core/window.c (recalc_window_features): the minimise button is shown
    // for the MWM minimise function alone, and WM_CHANGE_STATE iconifies regardless; marco
    // ("Metacity (Marco)") and muffin ("Mutter (Muffin)") keep that code from metacity 2.
    // xfwm4 4.18, src/client.c (clientGetMWMHints): no MWM_FUNC_MINIMIZE, no hide button.
    p.minimise_button_is_function =
        wm == "Metacity" || wm == "Metacity (Marco)" || wm == "Mutter (Muffin)" || wm == "Xfwm4";
    // wlroots 0.15, xwayland/xwm.c (xwm_create_wm_window) names its window manager "wlroots wm";
    // sway 1.7, sway/desktop/xwayland.c (handle_request_configure): a floating X11 window is
    // centred at every configure request, and its opacity is sway's own. Under sway SWAYSOCK
    // names the socket its IPC answers on; another wlroots compositor has no such IPC.
    p.placed_through_ipc = facts.sway_socket && wm == "wlroots wm";
    p.xwayland = facts.xwayland;
    p.compositor = facts.compositor;
    for (const Bounds& m : facts.monitors) p.monitors.push_back({m, 1.0});
    return p;
}

}  // namespace orv::backend::x11
