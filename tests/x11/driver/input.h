// Real input through the XTEST extension: the server treats it as coming from the
// keyboard and the mouse, so the window manager sees it as a user's.
#pragma once

#include <X11/X.h>

#include <string>
#include <vector>

#include "driver/connection.h"

namespace orv::x11 {

class Input {
public:
    explicit Input(Connection& c);  // throws when the server has no XTEST

    void move_pointer(int x, int y);  // root coordinates
    void press_button(unsigned button);
    // Returns once the server's pointer shows the button up (buttons 1 to 5), so that the
    // next press of it counts.
    void release_button(unsigned button);
    // Turns the wheel by `notches`: positive away from the user (button 4), negative
    // towards (button 5); each notch a press and a release.
    void turn_wheel(int notches);
    // Presses `button` at `from`, moves to `to` in `steps` motions and releases there,
    // pausing after each event as a hand would: a window manager that is still busy
    // with one event when the next comes reads a pointer that has already moved on.
    void drag(int from_x, int from_y, int to_x, int to_y, unsigned button = Button1, int steps = 10,
              Milliseconds pause = 20ms);

    void press_key(KeySym key);  // throws naming the keysym when no key gives it
    void release_key(KeySym key);
    // Presses the keys in order and releases them in reverse, as a chord (Alt+F4 is
    // {XK_Alt_L, XK_F4}).
    void tap(const std::vector<KeySym>& chord);

    // Whether another client (a window manager) holds a passive grab of `key` with
    // `modifiers` on `w`, so that the key goes to it and not to the window's client.
    bool grabbed_elsewhere(Window w, KeySym key, unsigned modifiers);

private:
    unsigned keycode(KeySym key) const;
    void sent(const std::string& what);  // makes the server take the event in, or throws
    void wait_until_taken_in(unsigned button);  // the release, by the core pointer; or throws
    unsigned pointer_buttons();                 // the core pointer's state: buttons and modifiers

    Connection& connection_;
};

}  // namespace orv::x11
