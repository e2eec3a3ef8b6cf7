// Reading and setting window properties, and sending client messages: see properties.h.
#include "driver/properties.h"

#include <X11/Xatom.h>

namespace orv::x11 {

namespace {

// Xlib keeps each format-32 item in a long, which takes 8 bytes on 64-bit Linux, not 4. Four such
// items fill 32 bytes there, and counting 4 bytes an item would drop half of them.
std::size_t item_size(int format) { return format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1; }

}  // namespace

std::string Property::text() const {
    return format == 8 ? std::string(data.begin(), data.end()) : std::string();
}

std::vector<long> Property::longs() const {
    // The format is tested before the cast, since bytes or shorts taken for longs would be read
    // past the end of `data`.
    if (format != 32) return {};
    const long* items = reinterpret_cast<const long*>(data.data());
    return {items, items + count};
}

std::optional<Property> read_property(Display* d, Window w, Atom name, bool remove) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* items = nullptr;
    // The length counts 32-bit units, so up to 4 MiB is read from the start of the property.
    const int status = XGetWindowProperty(d, w, name, 0, 1 << 20, remove ? True : False, AnyPropertyType, &type,
                                          &format, &count, &after, &items);
    std::optional<Property> p;
    // Asking for a property the window lacks also succeeds, with type None. The type therefore
    // tells an absent property from one that is there but empty.
    if (status == Success && type != None) {
        p = Property{type, format, count, {}};
        if (items) p->data.assign(items, items + count * item_size(format));
    }
    if (items) XFree(items);
    return p;
}

std::optional<Property> read_property(Connection& c, Window w, const char* name) {
    ErrorTrap trap(c);
    std::optional<Property> p = read_property(c.display(), w, c.atom(name));
    trap.check("reading " + std::string(name) + " of window " + hex(w));
    return p;
}

std::vector<long> longs(Connection& c, Window w, const char* name) {
    const std::optional<Property> p = read_property(c, w, name);
    return p ? p->longs() : std::vector<long>{};
}

void set_cardinals(Connection& c, Window w, const char* name, const std::vector<long>& values) {
    XChangeProperty(c.display(), w, c.atom(name), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()), int(values.size()));
    XFlush(c.display());
}

void send_client_message(Connection& c, Window about, const char* type, std::array<long, 5> items,
                         Recipient to) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = about;
    e.xclient.message_type = c.atom(type);
    e.xclient.format = 32;
    for (std::size_t i = 0; i < items.size(); ++i) e.xclient.data.l[i] = items[i];
    const bool to_manager = to == Recipient::WindowManager;
    ErrorTrap trap(c);
    // A message to the root needs these two masks to reach the window manager, which selects for
    // them. With an empty mask the server hands the event to the client that created the window.
    XSendEvent(c.display(), to_manager ? c.root() : about, False,
               to_manager ? SubstructureRedirectMask | SubstructureNotifyMask : NoEventMask, &e);
    trap.check(std::string("sending ") + type + " about window " + hex(about));
}

}  // namespace orv::x11
