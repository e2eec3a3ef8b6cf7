// The test driver's connection to the X server named by DISPLAY, its error type, and
// waiting for a condition while the server's events are taken in.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <stdexcept>
#include <string>

namespace orv::x11 {

using namespace std::chrono_literals;
using Milliseconds = std::chrono::milliseconds;

// Every failure of the driver: the message names what was asked and what went wrong.
class DriverError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One Xlib connection. X protocol errors do not end the process: each driver call that
// can meet one checks for it and throws a DriverError naming the call and the window.
class Connection {
public:
    Connection();  // opens DISPLAY; throws when it is unset or cannot be opened
    explicit Connection(const std::string& display);  // another server, e.g. ":7"
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Display* display() const { return display_; }
    Window root() const;
    Atom atom(const char* name) const;
    std::string atom_name(Atom atom) const;

    // Waits until an event arrives or `most` has passed, and takes in what came.
    void wait_for_events(Milliseconds most);

private:
    Display* display_;
};

// Collects the X errors of the requests made while it lives: check() syncs and throws a
// DriverError "<doing>: <X error>" if the server answered any of them with an error.
class ErrorTrap {
public:
    explicit ErrorTrap(Connection& c);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;
    void check(const std::string& doing);

private:
    Connection& connection_;
};

std::string hex(unsigned long xid);  // "0x1a00005", as X tools print window ids

// Polls `done` (each call of which may read from the server) until it returns true or
// `timeout` has passed; between tries it waits for the server's next event, at most
// `step`. Returns its last answer.
template <class F>
bool wait_until(Connection& c, F done, Milliseconds timeout, Milliseconds step = 5ms) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (done()) return true;
        const auto left = std::chrono::duration_cast<Milliseconds>(until - std::chrono::steady_clock::now());
        if (left <= 0ms) return done();
        c.wait_for_events(std::min(step, left));
    }
}

}  // namespace orv::x11
