// The connection, and X errors turned into exceptions instead of Xlib's default exit.
#include "driver/connection.h"

#include <poll.h>

#include <cstdio>
#include <cstdlib>

namespace orv::x11 {

namespace {

// The error reported since the innermost trap began; Xlib calls the handler on the
// thread that made the request, and the driver is used from one thread.
struct PendingError {
    bool happened = false;
    XErrorEvent event{};
};
PendingError pending;

int remember_error(Display*, XErrorEvent* e) {
    if (!pending.happened) pending = {true, *e};
    return 0;
}

std::string describe(Display* d, const XErrorEvent& e) {
    char text[256] = "";
    XGetErrorText(d, e.error_code, text, sizeof text);
    return std::string(text) + " (request " + std::to_string(e.request_code) + "." +
           std::to_string(e.minor_code) + ", resource " + hex(e.resourceid) + ")";
}

}  // namespace

std::string hex(unsigned long xid) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%lx", xid);
    return buf;
}

Connection::Connection() : Connection([] {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) throw DriverError("DISPLAY is not set: run the driver on a desktop (scripts/desktop.sh)");
    return std::string(name);
}()) {}

Connection::Connection(const std::string& name) {
    display_ = XOpenDisplay(name.c_str());
    if (!display_) throw DriverError("cannot open the X display " + name);
    XSetErrorHandler(remember_error);
    // Maps and unmaps of top-level frames wake wait_for_events.
    XSelectInput(display_, root(), SubstructureNotifyMask | PropertyChangeMask);
}

Connection::~Connection() { XCloseDisplay(display_); }

Window Connection::root() const { return DefaultRootWindow(display_); }

Atom Connection::atom(const char* name) const { return XInternAtom(display_, name, False); }

std::string Connection::atom_name(Atom atom) const {
    char* name = XGetAtomName(display_, atom);
    if (!name) return "atom " + std::to_string(atom);
    std::string s = name;
    XFree(name);
    return s;
}

void Connection::wait_for_events(Milliseconds most) {
    XFlush(display_);
    if (XPending(display_) == 0) {
        pollfd fd{ConnectionNumber(display_), POLLIN, 0};
        poll(&fd, 1, int(most.count()));
    }
    XEvent e;
    while (XPending(display_) > 0) XNextEvent(display_, &e);
}

ErrorTrap::ErrorTrap(Connection& c) : connection_(c) {
    XSync(c.display(), False);
    pending = {};
}

ErrorTrap::~ErrorTrap() { pending = {}; }

void ErrorTrap::check(const std::string& doing) {
    XSync(connection_.display(), False);
    if (!pending.happened) return;
    const XErrorEvent e = pending.event;
    pending = {};
    throw DriverError(doing + ": " + describe(connection_.display(), e));
}

}  // namespace orv::x11
