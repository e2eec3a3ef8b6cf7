// What the desktop's other clients do, for the tests: hear what is sent to the root for the
// window manager, as a pager hears it, ping a window as a window manager does, and rewrite
// the root's resources as xrdb does (properties and client messages: driver/properties.h).
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "driver/connection.h"
#include "driver/properties.h"

namespace orv::x11 {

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

// Pings `w` as a window manager does: whether the answer, to the root about the root,
// came back within three seconds. Once it has, the program has handled everything that
// reached it before the ping.
bool answers_ping(Connection& x, RootListener& root, Window w, long stamp);

// The root's resources, as xrdb writes them when the desktop's scaling changes.
void set_resources(Connection& x, const std::string& text);

}  // namespace orv::x11
