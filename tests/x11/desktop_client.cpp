// What the desktop's other clients do, for the tests: see desktop_client.h.
#include "desktop_client.h"

#include <poll.h>

#include <X11/Xatom.h>

#include "driver/windows.h"

namespace orv::x11 {

// The round trip makes the server take in what the connection asked for, so that messages sent
// after construction are not missed.
RootListener::RootListener() { XSync(c_.display(), False); }  // every driver connection hears the root's substructure

std::vector<XClientMessageEvent> RootListener::heard(const char* type, Window window) {
    collect();
    std::vector<XClientMessageEvent> out;
    // Nothing empties messages_, so each call returns earlier matches again.
    for (const XClientMessageEvent& e : messages_)
        if (e.message_type == c_.atom(type) && (window == 0 || e.window == window)) out.push_back(e);
    return out;
}

void RootListener::collect() {
    // XPending keeps XNextEvent from blocking; events of other types are dropped here.
    while (XPending(c_.display())) {
        XEvent e;
        XNextEvent(c_.display(), &e);
        if (e.type == ClientMessage) messages_.push_back(e.xclient);
    }
}

void RootListener::wait_a_moment() {
    pollfd fd{ConnectionNumber(c_.display()), POLLIN, 0};
    poll(&fd, 1, 5);
}

// Each ping of a window needs a new stamp: an old answer with the same one would pass at once.
bool answers_ping(Connection& x, RootListener& root, Window w, long stamp) {
    send_wm_protocol(x, w, "_NET_WM_PING", stamp, long(w));
    XFlush(x.display());
    const auto answered = [&] {
        // The answer is addressed to the root, so the pinged window is told from data.l[2].
        for (const XClientMessageEvent& e : root.heard("WM_PROTOCOLS", x.root()))
            if (Atom(e.data.l[0]) == x.atom("_NET_WM_PING") && e.data.l[1] == stamp && Window(e.data.l[2]) == w)
                return true;
        return false;
    };
    return root.wait_for(answered, 3000ms);
}

void set_resources(Connection& x, const std::string& text) {
    // This replaces the whole property: resources not in `text` are lost.
    XChangeProperty(x.display(), x.root(), x.atom("RESOURCE_MANAGER"), XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    XFlush(x.display());
}

}  // namespace orv::x11
