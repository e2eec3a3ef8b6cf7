// XTest fake events; each is followed by a round trip so that it has reached the server
// (and so the window manager's and the client's queues) when the call returns, and a
// button's release also by a wait until the server's pointer has taken it in.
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

// The core pointer's state bit for a button; buttons past the fifth have none.
unsigned core_button_mask(unsigned button) {
    return button >= Button1 && button <= Button5 ? unsigned(Button1Mask) << (button - Button1) : 0u;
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
    wait_until_taken_in(button);
}

// While a window manager holds the pointer frozen (xfwm4 grabs every button on every client
// window synchronously and lets each press through when it gets to it), the XTEST device
// takes a release at once but the core pointer only once thawed, and the core pointer takes
// a release only while no device under it holds that button. The same button pressed again
// before the thaw is then lost, and the release before it: the client sees one press and
// one release for two (two quick wheel notches over a busy xfwm4 move the slider once). So
// the release is complete once the core pointer no longer shows the button held.
void Input::wait_until_taken_in(unsigned button) {
    const unsigned mask = core_button_mask(button);
    if (mask == 0) return;
    if (!wait_until(connection_, [&] { return (pointer_buttons() & mask) == 0; }, 3000ms)) {
        throw DriverError("button " + std::to_string(button) +
                          " is still held by the server's pointer 3 s after its release: another client keeps "
                          "the pointer frozen");
    }
}

unsigned Input::pointer_buttons() {
    ::Window root = 0, child = 0;
    int root_x = 0, root_y = 0, x = 0, y = 0;
    unsigned state = 0;
    XQueryPointer(connection_.display(), connection_.root(), &root, &child, &root_x, &root_y, &x, &y, &state);
    return state;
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
