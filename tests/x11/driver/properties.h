// Window properties as another client reads and sets them: the one reader the tests and
// their helper programs use, and the one builder of the client messages they send.
#pragma once

#include <X11/Xlib.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "driver/connection.h"

namespace orv::x11 {

// A property as the server holds it.
struct Property {
    Atom type = None;
    int format = 0;           // 8, 16 or 32
    unsigned long count = 0;  // items of `format` bits
    // The items as Xlib hands them back: format 32 as longs, 16 as shorts, 8 as bytes.
    std::vector<unsigned char> data;
    std::string text() const;         // format 8 as it is, else empty
    std::vector<long> longs() const;  // format 32, else empty
};

// `name` of `w`, nothing when `w` has no such property; `remove` deletes it once read, as a
// selection's requestor does. Without a trap, for a program with an error handler of its
// own; a failed read gives nothing.
std::optional<Property> read_property(Display* d, Window w, Atom name, bool remove = false);
// The same inside an ErrorTrap: throws a DriverError naming the property and the window
// when the server refuses the read (the window is gone).
std::optional<Property> read_property(Connection& c, Window w, const char* name);
// The 32-bit items of `name` of `w`, empty when it has none or another format.
std::vector<long> longs(Connection& c, Window w, const char* name);
// Sets a CARDINAL[] property of any window, as any client can.
void set_cardinals(Connection& c, Window w, const char* name, const std::vector<long>& values);

// Where a client message goes: to the window's own client, or to the root, where the
// window manager takes it (and pagers hear it).
enum class Recipient { Window, WindowManager };
// Sends a format-32 client message of `type` about `about`, with up to five items; throws
// a DriverError naming the message and the window when the server refuses it.
void send_client_message(Connection& c, Window about, const char* type, std::array<long, 5> items,
                         Recipient to);

}  // namespace orv::x11
