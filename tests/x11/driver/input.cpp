// XTest fake events; each is followed by a round trip so that it has reached the server
// (and so the window manager's and the client's queues) when the call returns.
#include "driver/input.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <string>
#include <thread>
#include <vector>

namespace orv::x11 {

namespace {

std::string keysym_name(KeySym key) {
    const char* name = XKeysymToString(key);
    return name ? std::string(name) : "keysym " + std::to_string(key);
}

}  // namespace

Input::Input(Connection& c) : connection_(c) {
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(c.display(), &event, &error, &major, &minor))
        throw DriverError("the X server has no XTEST extension: no input can be given");
}

void Input::sent(const std::string& what) {
    ErrorTrap trap(connection_);
    XSync(connection_.display(), False);
    trap.check(what);
}

void Input::move_pointer(int x, int y) {
    XTestFakeMotionEvent(connection_.display(), -1, x, y, CurrentTime);
    sent("moving the pointer to " + std::to_string(x) + "," + std::to_string(y));
}

void Input::press_button(unsigned button) {
    XTestFakeButtonEvent(connection_.display(), button, True, CurrentTime);
    sent("pressing button " + std::to_string(button));
}

void Input::release_button(unsigned button) {
    XTestFakeButtonEvent(connection_.display(), button, False, CurrentTime);
    sent("releasing button " + std::to_string(button));
}

void Input::turn_wheel(int notches) {
    const unsigned button = notches > 0 ? Button4 : Button5;
    for (int i = 0; i < (notches > 0 ? notches : -notches); ++i) {
        press_button(button);
        release_button(button);
    }
}

void Input::drag(int from_x, int from_y, int to_x, int to_y, unsigned button, int steps, Milliseconds pause) {
    if (steps < 1) throw DriverError("a drag needs at least one step, not " + std::to_string(steps));
    move_pointer(from_x, from_y);
    std::this_thread::sleep_for(pause);
    press_button(button);
    std::this_thread::sleep_for(pause);
    for (int i = 1; i <= steps; ++i) {
        move_pointer(from_x + (to_x - from_x) * i / steps, from_y + (to_y - from_y) * i / steps);
        std::this_thread::sleep_for(pause);
    }
    release_button(button);
}

// A passive grab of a key that another client has grabbed on the same window is refused
// with BadAccess; a grab that succeeds is given back at once.
bool Input::grabbed_elsewhere(Window w, KeySym key, unsigned modifiers) {
    Display* d = connection_.display();
    bool refused = false;
    for (unsigned locks : {0u, unsigned(LockMask), unsigned(Mod2Mask), unsigned(LockMask | Mod2Mask)}) {
        ErrorTrap trap(connection_);
        XGrabKey(d, int(keycode(key)), modifiers | locks, w, False, GrabModeAsync, GrabModeAsync);
        try {
            trap.check("grabbing the key " + keysym_name(key));
        } catch (const DriverError&) {
            refused = true;
            continue;
        }
        XUngrabKey(d, int(keycode(key)), modifiers | locks, w);
        XSync(d, False);
    }
    return refused;
}

unsigned Input::keycode(KeySym key) const {
    const KeyCode code = XKeysymToKeycode(connection_.display(), key);
    if (code == 0) {
        throw DriverError("no key of this keyboard gives the keysym " + keysym_name(key));
    }
    return code;
}

void Input::press_key(KeySym key) {
    XTestFakeKeyEvent(connection_.display(), keycode(key), True, CurrentTime);
    sent("pressing the key " + keysym_name(key));
}

void Input::release_key(KeySym key) {
    XTestFakeKeyEvent(connection_.display(), keycode(key), False, CurrentTime);
    sent("releasing the key " + keysym_name(key));
}

void Input::tap(const std::vector<KeySym>& chord) {
    for (KeySym k : chord) press_key(k);
    for (auto k = chord.rbegin(); k != chord.rend(); ++k) release_key(*k);
}

}  // namespace orv::x11
