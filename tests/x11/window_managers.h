// What the program's tests know of the window manager they run under (ORV_WM, as
// scripts/desktop.sh reads it): facts of its default settings that no property tells.
#pragma once

#include <X11/X.h>

#include <string>
#include <vector>

namespace orv::x11 {

struct WindowManagerFacts {
    std::string name;                   // as ORV_WM names it: openbox, xfwm4, mutter...
    std::vector<KeySym> minimise_key;   // the chord that minimises the active window; empty if none
    bool resizes_by_outline = false;    // draws an outline while the frame is dragged, resizing on release
    // Draws the minimise button exactly when the Motif minimise function is asked for (and
    // minimises on a taskbar's request all the same): the panel asks for no such function.
    bool minimise_button_is_the_function = false;
    bool frames_the_ruler = false;      // puts a frame of its own round the ruler, which draws its own
    // Keeps the clipboard's text itself once the client that owned it has ended, without
    // the clipboard manager protocol: it reads a new owner's text as WindowManagerReads
    // (driver/clipboard.h) counts.
    bool keeps_clipboard = false;
    // Writes _NET_WM_STATE itself with only the states it acts on (wlroots' X window
    // manager, under sway: modal, fullscreen, maximised, hidden, focused), in place of
    // those the program set before mapping, which cannot then be read back.
    bool rewrites_window_states = false;
};

// The facts of the window manager named by ORV_WM (openbox when it is unset); throws a
// DriverError for a name it does not know.
const WindowManagerFacts& window_manager();

}  // namespace orv::x11
