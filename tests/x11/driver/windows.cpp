// Window lookup and property reads. Every read goes through an ErrorTrap, so that a
// window that is gone gives a DriverError naming the window and the property.
#include "driver/windows.h"

#include "driver/properties.h"
#include "driver/sway.h"

#include <X11/Xatom.h>
#include <X11/extensions/XRes.h>

#include <algorithm>

namespace orv::x11 {

namespace {

// A property that must have one type and format when it is there at all.
std::optional<Property> read_typed(Connection& c, Window w, const char* name, Atom type, int format) {
    // An absent property is an ordinary answer and comes back empty; one of the wrong type or
    // format throws. Callers can then use longs() or text() without testing the format, where a
    // mismatch would look like an empty value.
    std::optional<Property> p = read_property(c, w, name);
    if (p && (p->type != type || p->format != format))
        throw DriverError(std::string(name) + " of window " + hex(w) + " has type " + c.atom_name(p->type) + "/" +
                          std::to_string(p->format) + ", not " + c.atom_name(type) + "/" + std::to_string(format));
    return p;
}

std::string latin1_to_utf8(const std::string& s) {
    std::string out;
    for (char c : s) {
        // A plain char may be signed, so a byte from 0x80 up would be negative and pass the ASCII
        // test. As unsigned, 0xE9 becomes the two bytes 0xC3 0xA9.
        const unsigned char ch = static_cast<unsigned char>(c);
        if (ch < 0x80) out += c;
        else out += {char(0xC0 | (ch >> 6)), char(0x80 | (ch & 0x3F))};
    }
    return out;
}

std::string compound_text_to_utf8(Connection& c, Window w, const Property& p) {
    // The structure only borrows the property's bytes, so `p` must outlive the conversion. The
    // cast is there because Xlib's field is not const.
    XTextProperty text{const_cast<unsigned char*>(p.data.data()), p.type, p.format, p.count};
    char** list = nullptr;
    int n = 0;
    // Negative results are failures. A positive one counts characters that could not be converted,
    // and the text is then still used.
    if (Xutf8TextPropertyToTextList(c.display(), &text, &list, &n) < Success || n < 1)
        throw DriverError("WM_NAME of window " + hex(w) + " is COMPOUND_TEXT that does not convert to UTF-8");
    std::string out = list[0];
    XFreeStringList(list);
    return out;
}

bool has_property(Connection& c, Window w, const char* name) { return read_property(c, w, name).has_value(); }

std::vector<Window> children(Connection& c, Window w) {
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(c.display(), w, &root, &parent, &kids, &n)) return {};
    std::vector<Window> out(kids, kids + n);
    if (kids) XFree(kids);
    return out;
}

// The first window with WM_STATE at or beneath `w`, depth first.
std::optional<Window> managed_client_within(Connection& c, Window w) {
    // A window manager that puts a window inside a frame sets WM_STATE on the client, not on the
    // frame. The search therefore goes down from the frame and stops at the first window that has
    // it.
    if (has_property(c, w, "WM_STATE")) return w;
    for (Window child : children(c, w))
        if (std::optional<Window> found = managed_client_within(c, child)) return found;
    return std::nullopt;
}

// A window must meet every condition that is set, and a query with none matches any window. The
// property reads throw when the window is gone, which find_windows takes as no match.
bool matches(Connection& c, Window w, const WindowQuery& q) {
    if (q.viewable && !viewable(c, w)) return false;
    if (q.instance || q.class_name) {
        const std::optional<WmClass> cls = wm_class(c, w);
        if (!cls || (q.instance && cls->instance != *q.instance) || (q.class_name && cls->class_name != *q.class_name))
            return false;
    }
    if (q.title || q.title_prefix) {
        const std::optional<std::string> t = title(c, w);
        // Searching backwards from position 0 can only match at the very start, so this tests for
        // a prefix. A window without a title fails either title condition.
        if (!t || (q.title && *t != *q.title) || (q.title_prefix && t->rfind(*q.title_prefix, 0) != 0)) return false;
    }
    // The pid comes last, so the server is asked for it only when the query names one and the rest
    // already matches.
    return !q.pid || client_pid(c, w) == *q.pid;
}

}  // namespace

std::string to_string(const Rect& r) {
    // X geometry notation, where a negative number brings its own sign: width 300, height 200 at
    // -5, 10 gives "300x200-5+10".
    return std::to_string(r.width) + "x" + std::to_string(r.height) + (r.x < 0 ? "" : "+") + std::to_string(r.x) +
           (r.y < 0 ? "" : "+") + std::to_string(r.y);
}

// GoogleTest finds these overloads by the argument's namespace and uses them to show values in
// failed assertions.
void PrintTo(const Rect& r, std::ostream* os) { *os << to_string(r); }

void PrintTo(const FrameExtents& e, std::ostream* os) {
    *os << e.left << ", " << e.right << ", " << e.top << ", " << e.bottom;
}

std::string WindowQuery::describe() const {
    std::string s;
    auto add = [&](const std::string& part) { s += (s.empty() ? "" : ", ") + part; };
    if (pid) add("pid " + std::to_string(*pid));
    if (instance) add("instance \"" + *instance + "\"");
    if (class_name) add("class \"" + *class_name + "\"");
    if (title) add("title \"" + *title + "\"");
    if (title_prefix) add("title starting \"" + *title_prefix + "\"");
    if (viewable) add("viewable");
    return s.empty() ? "anything" : s;
}

// Joins two sources: the window tree, which also shows windows no manager lists, and the manager's
// own list. A client found in both appears once, at its place from the tree walk.
std::vector<Window> client_windows(Connection& c) {
    std::vector<Window> out;
    auto add = [&](Window w) {
        if (std::find(out.begin(), out.end(), w) == out.end()) out.push_back(w);
    };
    // Windows come and go while the tree is walked; one that vanished is simply not a client.
    for (Window top : children(c, c.root())) {
        // The try stands inside the loop, so a window that vanishes costs only its own entry and
        // the walk goes on.
        try {
            // A top-level window with no WM_STATE in or beneath it still counts when it has a
            // WM_CLASS, as unmanaged windows can, or any window where no window manager runs.
            if (std::optional<Window> client = managed_client_within(c, top)) add(*client);
            else if (has_property(c, top, "WM_CLASS")) add(top);
        } catch (const DriverError&) {
        }
    }
    for (Window w : managed_windows(c)) add(w);
    return out;
}

std::vector<Window> managed_windows(Connection& c) {
    std::optional<Property> p = read_typed(c, c.root(), "_NET_CLIENT_LIST", XA_WINDOW, 32);
    if (!p) return {};
    const std::vector<long> ids = p->longs();
    return {ids.begin(), ids.end()};
}

std::vector<Window> find_windows(Connection& c, const WindowQuery& q) {
    std::vector<Window> out;
    for (Window w : client_windows(c)) {
        // Any DriverError while matching drops just this window from the result.
        try {
            if (matches(c, w, q)) out.push_back(w);
        } catch (const DriverError&) {  // gone since it was listed
        }
    }
    return out;
}

Window wait_for_window(Connection& c, const WindowQuery& q, Milliseconds timeout) {
    std::vector<Window> found;
    // Waits for exactly one match, so several matches keep it waiting too, as the extra ones may
    // still go. `found` keeps the last search, which tells the two failures below apart: none, or
    // too many.
    wait_until(c, [&] { return (found = find_windows(c, q)).size() == 1; }, timeout);
    if (found.size() == 1) return found[0];
    if (found.empty())
        throw DriverError("no window with " + q.describe() + " appeared within " + std::to_string(timeout.count()) +
                          " ms");
    std::string list;
    for (Window w : found) list.append(" ").append(hex(w)).append(" \"").append(title(c, w).value_or("")).append("\"");
    throw DriverError(std::to_string(found.size()) + " windows have " + q.describe() + ":" + list);
}

// The pid comes from the server, which knows the process behind a local connection, and not from
// _NET_WM_PID, which a client sets itself and may leave out.
pid_t client_pid(Connection& c, Window w) {
    int event = 0, error = 0;
    if (!XResQueryExtension(c.display(), &event, &error))
        throw DriverError("the X server has no X-Resource extension, so window " + hex(w) + " has no known pid");
    XResClientIdSpec query{w, XRES_CLIENT_ID_PID_MASK};  // the X-Resource library's own type
    XResClientIdValue* values = nullptr;
    long n = 0;
    ErrorTrap trap(c);
    const Status status = XResQueryClientIds(c.display(), 1, &query, &n, &values);
    trap.check("asking for the pid of the client of window " + hex(w));
    pid_t pid = -1;
    // A value that holds no pid gives -1, so the loop goes on to the next and ends at the first
    // real one.
    for (long i = 0; status == Success && i < n && pid < 0; ++i) pid = XResGetClientPid(&values[i]);
    XResClientIdsDestroy(n, values);
    if (pid < 0) throw DriverError("the X server does not know the pid of the client of window " + hex(w));
    return pid;
}

Rect geometry(Connection& c, Window w) {
    ErrorTrap trap(c);
    XWindowAttributes a{};
    const Status got = XGetWindowAttributes(c.display(), w, &a);
    int x = 0, y = 0;
    Window child = 0;
    // The attributes give a position relative to the parent, which is the frame once a window
    // manager has reparented the window. Translating the window's own corner 0,0 gives root
    // coordinates in either case.
    XTranslateCoordinates(c.display(), w, c.root(), 0, 0, &x, &y, &child);
    trap.check("reading the geometry of window " + hex(w));
    if (!got) throw DriverError("reading the geometry of window " + hex(w) + " failed");
    return {x, y, a.width, a.height};
}

// sway publishes no extents; its tree tells where it shows the window's frame, and the X
// server where it shows the window itself.
std::optional<FrameExtents> sway_frame_extents(Connection& c, Window w) {
    const std::optional<Rect> outer = sway_outer_rect(w);
    if (!outer) return std::nullopt;
    const Rect own = geometry(c, w);
    // Each extent is the gap between the two rectangles on one side. With an outer 400x330+100+50
    // and an own 396x298+102+80, left is 2, right 500 - 102 - 396 = 2, top 30 and bottom 380 - 80
    // - 298 = 2.
    return FrameExtents{own.x - outer->x, outer->x + outer->width - own.x - own.width, own.y - outer->y,
                        outer->y + outer->height - own.y - own.height};
}

std::optional<FrameExtents> frame_extents(Connection& c, Window w) {
    std::optional<Property> p = read_typed(c, w, "_NET_FRAME_EXTENTS", XA_CARDINAL, 32);
    // The property wins where it exists; sway's tree is asked only when it is missing, as that
    // starts another process.
    if (!p && sway_runs()) return sway_frame_extents(c, w);
    if (!p) return std::nullopt;
    const std::vector<long> e = p->longs();
    if (e.size() != 4)
        throw DriverError("_NET_FRAME_EXTENTS of window " + hex(w) + " has " + std::to_string(e.size()) +
                          " values, not 4");
    return FrameExtents{e[0], e[1], e[2], e[3]};
}

bool window_manager_running(Connection& c) {
    const std::optional<Property> p = read_typed(c, c.root(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 32);
    return p && !p->longs().empty() && p->longs()[0] != None;
}

namespace {
// The corner moves by left and top, while the size grows by both sides: 396x298+102+80 with
// extents 2, 2, 30, 2 becomes 400x330+100+50.
Rect with_frame(const Rect& r, const FrameExtents& e) {
    return {r.x - int(e.left), r.y - int(e.top), r.width + int(e.left + e.right), r.height + int(e.top + e.bottom)};
}
}  // namespace

Rect outer_geometry(Connection& c, Window w) {
    std::optional<FrameExtents> e = frame_extents(c, w);
    // Missing extents mean no frame only when no window manager runs. With one running, the window
    // may not be managed yet, and a guess of zero would pass for a real measurement.
    if (!e && !window_manager_running(c)) e = FrameExtents{};  // nothing frames any window
    if (!e) throw DriverError("window " + hex(w) + " has no _NET_FRAME_EXTENTS: is it managed?");
    return with_frame(geometry(c, w), *e);
}

// Unlike outer_geometry, this takes missing extents as a frame of zero and gives the window's own
// rectangle.
Rect framed_geometry(Connection& c, Window w) {
    return with_frame(geometry(c, w), frame_extents(c, w).value_or(FrameExtents{}));
}

bool viewable(Connection& c, Window w) {
    ErrorTrap trap(c);
    XWindowAttributes a{};
    const Status got = XGetWindowAttributes(c.display(), w, &a);
    trap.check("reading the map state of window " + hex(w));
    if (!got) throw DriverError("reading the map state of window " + hex(w) + " failed");
    // IsViewable requires every ancestor to be mapped as well, so a mapped window in an unmapped
    // frame does not count.
    return a.map_state == IsViewable;
}

Window top_level(Connection& c, Window w) {
    // Climbs one parent at a time until the parent is the root, so a reparented client gives its
    // outermost frame and an unframed one itself. Each step has its own trap, so an error names
    // the window it struck.
    for (;;) {
        ErrorTrap trap(c);
        Window root = 0, parent = 0, *kids = nullptr;
        unsigned n = 0;
        const Status got = XQueryTree(c.display(), w, &root, &parent, &kids, &n);
        trap.check("finding the parent of window " + hex(w));
        if (kids) XFree(kids);
        if (!got) throw DriverError("finding the parent of window " + hex(w) + " failed");
        if (parent == root) return w;
        w = parent;
    }
}

std::optional<long> wm_state(Connection& c, Window w) {
    // By ICCCM the property's type is the atom WM_STATE itself. Its first item is the state, such
    // as NormalState or IconicState.
    std::optional<Property> p = read_typed(c, w, "WM_STATE", c.atom("WM_STATE"), 32);
    if (!p || p->longs().empty()) return std::nullopt;
    return p->longs()[0];
}

std::optional<std::string> wm_name(Connection& c, Window w) {
    std::optional<Property> p = read_property(c, w, "WM_NAME");
    if (!p) return std::nullopt;
    if (p->format != 8) throw DriverError("WM_NAME of window " + hex(w) + " is not 8-bit text");
    // STRING is Latin-1 by ICCCM, so it is converted, and every branch that returns gives UTF-8
    // that titles can be compared with.
    if (p->type == XA_STRING) return latin1_to_utf8(p->text());
    if (p->type == c.atom("UTF8_STRING")) return p->text();
    if (p->type == c.atom("COMPOUND_TEXT")) return compound_text_to_utf8(c, w, *p);
    throw DriverError("WM_NAME of window " + hex(w) + " has the text type " + c.atom_name(p->type));
}

std::optional<std::string> net_wm_name(Connection& c, Window w) {
    std::optional<Property> p = read_typed(c, w, "_NET_WM_NAME", c.atom("UTF8_STRING"), 8);
    if (!p) return std::nullopt;
    return p->text();
}

std::optional<std::string> title(Connection& c, Window w) {
    // A _NET_WM_NAME that is there but empty still wins, since the test is for presence and not
    // for text.
    if (std::optional<std::string> name = net_wm_name(c, w)) return name;
    return wm_name(c, w);
}

std::optional<WmClass> wm_class(Connection& c, Window w) {
    std::optional<Property> p = read_typed(c, w, "WM_CLASS", XA_STRING, 8);
    if (!p) return std::nullopt;
    const std::string s = p->text();
    // The value is the instance, a NUL, the class and a NUL. In "xterm\0XTerm\0" the first NUL is
    // at 5, so the instance is "xterm" and the rest from 6 is the class, whose closing NUL is cut
    // off below.
    const std::size_t end = s.find('\0');
    if (end == std::string::npos)
        throw DriverError("WM_CLASS of window " + hex(w) + " is not two NUL-terminated strings: \"" + s + "\"");
    std::string cls = s.substr(end + 1);
    if (!cls.empty() && cls.back() == '\0') cls.pop_back();
    return WmClass{s.substr(0, end), cls};
}

std::vector<std::string> net_wm_state(Connection& c, Window w) {
    std::optional<Property> p = read_typed(c, w, "_NET_WM_STATE", XA_ATOM, 32);
    std::vector<std::string> out;
    if (p)
        for (long a : p->longs()) out.push_back(c.atom_name(Atom(a)));
    return out;
}

std::optional<std::uint32_t> opacity(Connection& c, Window w) {
    std::optional<Property> p = read_typed(c, w, "_NET_WM_WINDOW_OPACITY", XA_CARDINAL, 32);
    if (!p) return std::nullopt;
    const std::vector<long> value = p->longs();
    if (value.size() != 1)
        throw DriverError("_NET_WM_WINDOW_OPACITY of window " + hex(w) + " has " + std::to_string(value.size()) +
                          " values, not 1");
    // The cast keeps the low 32 bits, so full opacity is 0xFFFFFFFF even where Xlib hands it back
    // sign-extended, as -1.
    return std::uint32_t(value[0]);
}

std::optional<XSizeHints> normal_hints(Connection& c, Window w) {
    ErrorTrap trap(c);
    XSizeHints hints{};
    long supplied = 0;
    const Status got = XGetWMNormalHints(c.display(), w, &hints, &supplied);
    trap.check("reading WM_NORMAL_HINTS of window " + hex(w));
    // No hints at all gives an empty result. Otherwise the `flags` of the hints tell which fields
    // the client has set.
    if (!got) return std::nullopt;
    return hints;
}

Rect screen_rect(Connection& c) {
    Screen* s = DefaultScreenOfDisplay(c.display());
    // These sizes come from Xlib's own record of the screen, so no request goes to the server.
    return {0, 0, WidthOfScreen(s), HeightOfScreen(s)};
}

Rect work_area(Connection& c) {
    std::optional<Property> p = read_typed(c, c.root(), "_NET_WORKAREA", XA_CARDINAL, 32);
    if (!p) throw DriverError("the root window has no _NET_WORKAREA: is a window manager running?");
    std::optional<Property> current = read_typed(c, c.root(), "_NET_CURRENT_DESKTOP", XA_CARDINAL, 32);
    // A window manager without desktops may leave the number out, and the first desktop is then
    // meant.
    const std::size_t desktop = current && !current->longs().empty() ? std::size_t(current->longs()[0]) : 0;
    if (p->longs().size() < 4 * (desktop + 1))
        throw DriverError("_NET_WORKAREA has " + std::to_string(p->longs().size()) + " values, none for desktop " +
                          std::to_string(desktop));
    const std::vector<long> a = p->longs();
    // The property holds x, y, width and height for each desktop in turn. Desktop 1 starts at item
    // 4, so the test above asks for at least 8 values.
    const std::size_t at = 4 * desktop;
    return {int(a[at]), int(a[at + 1]), int(a[at + 2]), int(a[at + 3])};
}

std::optional<Window> active_window(Connection& c) {
    std::optional<Property> p = read_typed(c, c.root(), "_NET_ACTIVE_WINDOW", XA_WINDOW, 32);
    if (!p || p->longs().empty() || p->longs()[0] == None) return std::nullopt;
    return Window(p->longs()[0]);
}

void move_resize(Connection& c, Window w, const Rect& r) {
    // The sizes are cast to unsigned below, where a negative one would turn into a huge one, and X
    // refuses a size of zero.
    if (r.width <= 0 || r.height <= 0)
        throw DriverError("cannot give window " + hex(w) + " the size " + to_string(r) + ": sizes must be positive");
    ErrorTrap trap(c);
    XMoveResizeWindow(c.display(), w, r.x, r.y, unsigned(r.width), unsigned(r.height));
    trap.check("moving and resizing window " + hex(w) + " to " + to_string(r));
}

constexpr int kVariedWidths = 1400, kVariedHeights = 800;
// Gives the same size for the same `i`, yet neighbours far apart: 0 gives 200x100, 1 gives 573x311
// and 4 wraps round to 292x144. `i` must not be negative, as the remainder would then take the
// size below 200x100.
Rect varied_size(int i, int x, int y) {
    return {x, y, 200 + (i * 373) % kVariedWidths, 100 + (i * 211) % kVariedHeights};
}
// The bound for both sides, 1599x899, since a remainder is at most one less than its divisor. A
// place that holds this holds every varied size.
Rect largest_varied_size(int x, int y) { return {x, y, 200 + kVariedWidths - 1, 100 + kVariedHeights - 1}; }

void send_wm_protocol(Connection& c, Window w, const char* protocol, long l1, long l2, long l3, long l4) {
    send_client_message(c, w, "WM_PROTOCOLS", {long(c.atom(protocol)), l1, l2, l3, l4}, Recipient::Window);
}

void request_activation(Connection& c, Window w) {
    // The request comes from a pager (source 2), which window managers obey.
    send_client_message(c, w, "_NET_ACTIVE_WINDOW", {2, CurrentTime, 0, 0, 0}, Recipient::WindowManager);
}

void activate(Connection& c, Window w, Milliseconds timeout) {
    // Active once the window manager says so and has given it the keyboard: some set the
    // property before the focus has moved, and a key sent then goes elsewhere. Asked
    // again while it is not, since a window manager may move the focus on to a window it
    // has only just mapped after it has done what was asked. An active window is not
    // asked again: a key sent right after fluxbox was asked again was often lost.
    const auto focused = [&] {
        // The focus is read from the server and must be on the window itself; a focus on its frame
        // or on a child does not count.
        Window focus = None;
        int revert = 0;
        XGetInputFocus(c.display(), &focus, &revert);
        return focus == w;
    };
    if (active_window(c) == w && focused()) return;
    const auto until = std::chrono::steady_clock::now() + timeout;
    // The body runs before the time is tested, so at least one request is sent even with a timeout
    // of zero. Each request gets up to half a second to work, so the last one may end that much
    // after the timeout.
    do {
        request_activation(c, w);
        if (wait_until(c, [&] { return active_window(c) == w && focused(); }, 500ms)) return;
    } while (std::chrono::steady_clock::now() < until);
    throw DriverError("window " + hex(w) + " did not become the active window with the keyboard focus within " +
                          std::to_string(timeout.count()) + " ms");
}

}  // namespace orv::x11
