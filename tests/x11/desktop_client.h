// What the desktop's other clients do, for the tests: read and set properties of any
// window, hear what is sent to the root for the window manager, as a pager hears it, ask
// the window manager for something, ping a window as it does, and rewrite the root's
// resources as xrdb does.
#pragma once

#include <X11/Xlib.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "driver/connection.h"

namespace orv::x11 {

// A window's 32-bit property items, empty when it has none.
std::vector<long> longs(Connection& x, Window w, const char* name);
// Sets a CARDINAL[] property of any window, as any client can.
void set_cardinals(Connection& x, Window w, const char* name, const std::vector<long>& values);

// What clients send to the root for the window manager.
class RootListener {
public:
    RootListener();
    // The client messages of `type` heard so far, in order, about `window` (any when 0).
    std::vector<XClientMessageEvent> heard(const char* type, Window window = 0);
    // Polls `done` as messages come in, until it holds or `timeout` has passed (the
    // driver's wait_until would take the messages in and drop them).
    template <class F> bool wait_for(F done, Milliseconds timeout) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            collect();
            if (done()) return true;
            if (std::chrono::steady_clock::now() >= until) return false;
            wait_a_moment();
        }
    }

private:
    void collect();
    void wait_a_moment();
    Connection c_;
    std::vector<XClientMessageEvent> messages_;
};

// A client message about `about` to the root, for the window manager.
void send_to_root(Connection& x, Window about, const char* type, std::array<long, 5> data);

// Pings `w` as a window manager does: whether the answer, to the root about the root,
// came back within three seconds. Once it has, the program has handled everything that
// reached it before the ping.
bool answers_ping(Connection& x, RootListener& root, Window w, long stamp);

// The root's resources, as xrdb writes them when the desktop's scaling changes.
void set_resources(Connection& x, const std::string& text);

}  // namespace orv::x11
