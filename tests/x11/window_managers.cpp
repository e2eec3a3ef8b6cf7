// The window managers' default settings as Debian 12 ships them, where the tests need
// them: which key minimises, which one resizes by an outline, and which keeps the clipboard.
#include "window_managers.h"

#include <X11/keysym.h>

#include <cstdlib>

#include "driver/connection.h"

namespace orv::x11 {

namespace {

// xfwm4 (Alt+F9) and metacity (Super+H) minimise by key only a window that asks for the
// minimise function, which the panel, without a minimise button, does not ask them for.
const WindowManagerFacts known[] = {
    {"openbox", {}, false},  // rc.xml binds no key to Iconify
    {"xfwm4", {}, false, true},
    {"mutter", {XK_Super_L, XK_h}, false, false, false, true},  // org.gnome.desktop.wm.keybindings minimize
    {"kwin", {}, false},                    // "Minimise Window" has no default shortcut
    {"metacity", {}, false, true},
    // 1.3 has no setting for a live resize. It minimises by Alt+F9, but after that the
    // first Esc the tests pressed in the program, in about a third of runs, went to
    // fluxbox instead, with the keyboard focus on the program: its key is not used.
    {"fluxbox", {}, true},
    {"icewm", {XK_Alt_L, XK_F9}, false},   // KeyWinMinimize
    // Its default rules give normal windows a title bar and a border whatever they ask.
    {"awesome", {XK_Super_L, XK_n}, false, false, true},
    {"i3", {}, false},    // nothing minimises there
    {"sway", {}, false, false, false, false, true},  // nor there
    {"none", {}, false},                   // no window manager at all
};

}  // namespace

const WindowManagerFacts& window_manager() {
    const char* set = std::getenv("ORV_WM");
    const std::string name = set && *set ? set : "openbox";
    for (const WindowManagerFacts& wm : known)
        if (wm.name == name) return wm;
    throw DriverError("ORV_WM names the window manager '" + name + "', which the tests know nothing of");
}

}  // namespace orv::x11
