// X11 backend, process-wide parts: the display connection, the application's group
// leader (the program's class), its icon, the event loop, and their close at the end; the
// primary monitor (RandR, else Xinerama, else the root) and the one showing a point, the
// primary's work area and the desktop's density, which is watched on the root while the
// program runs (all as other clients publish them, checked in x11_desktop); the desktop
// profile, read at the open and again when the window manager changes; system
// colours, embedded resources, and the X errors: trapped around requests whose refusal
// matters, else reported once. The loop blocks in XNextEvent and paints only once the
// queue is empty: no timers, no polling.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <memory>
#include <utility>
#include <vector>

// The toolkit's headers before Xlib's, whose macros would clash with them.
#include "Backend.h"
#include "png/png_decoder.h"
#include "text/fontconfig_text.h"
#include "x11/x11_backend.h"
#include "x11/x11_desktop.h"
#include "x11/x11_profile.h"
#include "x11/x11_sway.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/sync.h>

namespace orv::backend {

namespace x11 {
namespace {

// Everything the backend holds for one connection, from CreateApplicationWindow to
// CloseApplicationWindow, which gives it all back, so that a connection opened after a close
// starts from nothing. A plain pointer with no static destructor: the forms of an
// application that never ran its loop unregister their windows while the program's statics
// are destroyed. It outlives the display, whose error handlers read it.
struct Held {
    // The application's title, for the error handlers' messages: a plain array, which they
    // read without allocating.
    char program_name[64] = {};
    std::string resource_name, resource_class;  // WM_CLASS
    Display* display = nullptr;
    Atoms atoms{};
    ::Window leader = 0;
    ErrorRules rules;
    std::map<::Window, EventTarget*> targets;  // the windows the loop hands events to
    std::unique_ptr<drawn::TextService> text;  // FreeType and fontconfig, opened when first needed
    bool quit_requested = false;
    bool sync_available = false;
    int sync_event_base = 0;
    std::optional<XSyncCounter> server_time;  // the server's clock, found when first needed
    std::map<XSyncAlarm, EventTarget*> alarms;  // the alarms the loop hands notices of
    DesktopProfile profile;  // read at the open and whenever the window manager changes
    bool sway_gave_up = false;  // sway failed to answer: it is asked nothing more
    std::optional<std::vector<long>> icon;  // decoded when first needed
    std::optional<std::string> host_name;   // asked when first needed
    bool detectable_auto_repeat_asked = false;
    int pixels_per_inch = 96;  // the desktop's density, read at the open and at each change
    // The monitors and the work area as the server last told them, asked once for each
    // event the loop takes (and once before the first): what the desktop says can change
    // only as the server tells the program so, by an event, and a form placing itself asks
    // for each of them several times.
    struct Readings {
        std::optional<std::vector<Monitor>> randr;
        std::optional<std::vector<Bounds>> xinerama;
        std::optional<Bounds> work_area;
    } readings;
};
Held* held = nullptr;
Held& Holdings() {
    if (!held) throw Error("the X11 backend is not open");
    return *held;
}
std::map<::Window, EventTarget*>& Targets() { return Holdings().targets; }

// The name the error handlers print: the application's while the backend is open.
const char* ProgramName() { return held ? held->program_name : program_invocation_short_name; }

// Losing the server is the end: say so and leave, never crash.
int OnIOError(Display*) {
    std::fprintf(stderr, "%s: lost the connection to the X server\n", ProgramName());
    std::_Exit(1);
}

// Errors come only while the connection is open, and the holdings outlive it.
ErrorRules& Rules() { return Holdings().rules; }

void ReportRefusal(const Refusal& refusal) {
    std::fprintf(stderr, "%s: the X server refused %s\n", ProgramName(), Describe(refusal).c_str());
}

// The error and the request as Xlib names them, without asking the server.
Refusal RefusalOf(Display* d, const XErrorEvent& e) {
    Refusal r{e.serial, e.request_code, e.minor_code, e.error_code, {}, {}};
    char text[256] = {};
    XGetErrorText(d, e.error_code, text, sizeof text);
    r.error_text = text;
    if (e.request_code < 128) {  // the core protocol's; an extension's have no name here
        char name[64] = {};
        XGetErrorDatabaseText(d, "XRequest", std::to_string(e.request_code).c_str(), "", name, sizeof name);
        r.request_name = name;
    }
    return r;
}

// A refused request is dropped when expected, caught by the trap open around it, or else
// reported on standard error, once for each request and error; the program goes on, as the
// refusal may be another client's doing (a window it destroyed).
int OnError(Display* d, XErrorEvent* e) {
    Refusal refusal{e->serial, e->request_code, e->minor_code, e->error_code, {}, {}};
    if (!Rules().Expects(refusal)) refusal = RefusalOf(d, *e);  // an expected one needs no words
    if (Rules().Route(refusal)) ReportRefusal(refusal);
    return 0;
}

void InternAtoms(Held& h) {
    Atoms& atoms = h.atoms;
    struct Name {
        Atom* atom;
        const char* name;
    } names[] = {
        {&atoms.wm_protocols, "WM_PROTOCOLS"},
        {&atoms.wm_delete_window, "WM_DELETE_WINDOW"},
        {&atoms.wm_take_focus, "WM_TAKE_FOCUS"},
        {&atoms.wm_state, "WM_STATE"},
        {&atoms.wm_change_state, "WM_CHANGE_STATE"},
        {&atoms.utf8_string, "UTF8_STRING"},
        {&atoms.resource_manager, "RESOURCE_MANAGER"},
        {&atoms.net_supported, "_NET_SUPPORTED"},
        {&atoms.net_wm_name, "_NET_WM_NAME"},
        {&atoms.net_wm_icon, "_NET_WM_ICON"},
        {&atoms.net_wm_state, "_NET_WM_STATE"},
        {&atoms.net_wm_state_above, "_NET_WM_STATE_ABOVE"},
        {&atoms.net_wm_state_skip_taskbar, "_NET_WM_STATE_SKIP_TASKBAR"},
        {&atoms.net_wm_state_skip_pager, "_NET_WM_STATE_SKIP_PAGER"},
        {&atoms.net_wm_state_hidden, "_NET_WM_STATE_HIDDEN"},
        {&atoms.net_wm_window_opacity, "_NET_WM_WINDOW_OPACITY"},
        {&atoms.net_wm_moveresize, "_NET_WM_MOVERESIZE"},
        {&atoms.net_frame_extents, "_NET_FRAME_EXTENTS"},
        {&atoms.net_request_frame_extents, "_NET_REQUEST_FRAME_EXTENTS"},
        {&atoms.net_workarea, "_NET_WORKAREA"},
        {&atoms.net_current_desktop, "_NET_CURRENT_DESKTOP"},
        {&atoms.net_client_list, "_NET_CLIENT_LIST"},
        {&atoms.net_wm_strut, "_NET_WM_STRUT"},
        {&atoms.net_wm_strut_partial, "_NET_WM_STRUT_PARTIAL"},
        {&atoms.net_active_window, "_NET_ACTIVE_WINDOW"},
        {&atoms.net_supporting_wm_check, "_NET_SUPPORTING_WM_CHECK"},
        {&atoms.net_wm_pid, "_NET_WM_PID"},
        {&atoms.net_wm_ping, "_NET_WM_PING"},
        {&atoms.net_wm_sync_request, "_NET_WM_SYNC_REQUEST"},
        {&atoms.net_wm_sync_request_counter, "_NET_WM_SYNC_REQUEST_COUNTER"},
        {&atoms.net_wm_frame_drawn, "_NET_WM_FRAME_DRAWN"},
        {&atoms.motif_wm_hints, "_MOTIF_WM_HINTS"},
    };
    std::vector<char*> strings;
    for (const Name& n : names) strings.push_back(const_cast<char*>(n.name));
    std::vector<Atom> interned(strings.size());
    if (!XInternAtoms(h.display, strings.data(), int(strings.size()), False, interned.data()))
        throw Error("cannot intern the X atoms the program needs");
    for (std::size_t i = 0; i < strings.size(); ++i) *names[i].atom = interned[i];
}

// The 24-bit true-colour layout the toolkit's pixel buffers have (0x00RRGGBB).
void CheckVisual(Display* display) {
    const Visual* v = DefaultVisual(display, DefaultScreen(display));
    if (DefaultDepth(display, DefaultScreen(display)) != 24 || v->red_mask != 0xff0000 || v->green_mask != 0xff00 ||
        v->blue_mask != 0xff)
        throw Error("the X screen is not 24-bit true colour (0xRRGGBB), which the program draws in");
}

const EmbeddedResource* FindResource(std::string_view name) {
    for (std::size_t i = 0; i < kEmbeddedResourceCount; ++i)
        if (name == kEmbeddedResources[i].name) return &kEmbeddedResources[i];
    return nullptr;
}

// _NET_WM_ICON: width, height, then ARGB pixels, for each embedded icon size.
std::vector<long> DecodeIcon() {
    std::vector<long> data;
    for (int size : {16, 32, 48, 64, 128}) {
        const EmbeddedResource* r = FindResource("icon" + std::to_string(size) + ".png");
        if (!r) continue;
        const png::DecodeResult icon = png::decode({r->data, r->size});
        if (!icon) throw Error("the embedded icon of " + std::to_string(size) + " pixels is not a PNG: " + icon.message);
        data.push_back(long(icon.image.width));
        data.push_back(long(icon.image.height));
        const std::vector<std::uint8_t>& p = icon.image.rgba;
        for (std::size_t i = 0; i + 3 < p.size(); i += 4)
            data.push_back(long(std::uint32_t(p[i + 3]) << 24 | std::uint32_t(p[i]) << 16 | std::uint32_t(p[i + 1]) << 8 | p[i + 2]));
    }
    return data;
}

// Hands each of RandR 1.5's active monitors to `take`; none where the server has no RandR 1.5.
template <class Take> void ForEachRandRMonitor(Take take) {
    Display* display = Connection();
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(display, &event_base, &error_base) || !XRRQueryVersion(display, &major, &minor) ||
        major * 100 + minor < 105)
        return;
    int count = 0;
    XRRMonitorInfo* info = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
    for (int i = 0; i < count; ++i) take(info[i]);
    if (info) XRRFreeMonitors(info);
}

// RandR 1.5's monitors, with the primary flag.
const std::vector<Monitor>& RandRMonitors() {
    std::optional<std::vector<Monitor>>& monitors = Holdings().readings.randr;
    if (!monitors) {
        monitors.emplace();
        ForEachRandRMonitor([&](const XRRMonitorInfo& m) {
            monitors->push_back({{m.x, m.y, m.width, m.height}, m.primary != 0});
        });
    }
    return *monitors;
}

const std::vector<Bounds>& XineramaHeads() {
    std::optional<std::vector<Bounds>>& heads = Holdings().readings.xinerama;
    if (heads) return *heads;
    heads.emplace();
    Display* display = Connection();
    int event_base = 0, error_base = 0, count = 0;
    if (!XineramaQueryExtension(display, &event_base, &error_base) || !XineramaIsActive(display)) return *heads;
    XineramaScreenInfo* info = XineramaQueryScreens(display, &count);
    for (int i = 0; i < count; ++i) heads->push_back({info[i].x_org, info[i].y_org, info[i].width, info[i].height});
    if (info) XFree(info);
    return *heads;
}

Bounds Primary() {
    const Bounds root = RootBounds();  // first: it checks that there is a connection
    return PrimaryMonitor(RandRMonitors(), XineramaHeads(), root);
}

// The struts of every managed window that reserves a screen edge, as docks and panels do.
// A window listed may be gone by the time it is read: it then reserves nothing. One item
// more than a strut holds is asked for, so that a longer property is seen and refused.
// The windows the window manager lists, or, where asked, also those of the tree's top two
// levels (the root's children and theirs: a window manager's frames and what they hold),
// for one that keeps its docks out of its list (i3).
std::vector<::Window> StrutCandidates(bool search_tree) {
    Display* display = Connection();
    const ::Window root = DefaultRootWindow(display);
    std::vector<::Window> windows;
    for (long client : GetLongs(root, GetAtoms().net_client_list, XA_WINDOW, 4096)) windows.push_back(::Window(client));
    if (!search_tree) return windows;
    const auto children = [&](::Window parent) {
        ::Window r = 0, p = 0, *list = nullptr;
        unsigned count = 0;
        std::vector<::Window> found;
        if (XQueryTree(display, parent, &r, &p, &list, &count) && list) found.assign(list, list + count);
        if (list) XFree(list);
        return found;
    };
    for (::Window top : children(root)) {
        windows.push_back(top);
        for (::Window inner : children(top)) windows.push_back(inner);
    }
    std::sort(windows.begin(), windows.end());
    windows.erase(std::unique(windows.begin(), windows.end()), windows.end());
    return windows;
}

std::vector<Strut> DockStruts(bool search_tree) {
    const Atoms& atoms = GetAtoms();
    std::vector<Strut> struts;
    ErrorTrap trap(Expected::AnotherClientsWindowGone);
    for (::Window w : StrutCandidates(search_tree)) {
        std::optional<Strut> s = StrutFromValues(GetLongs(w, atoms.net_wm_strut_partial, XA_CARDINAL, 13), RootBounds());
        if (!s) s = StrutFromValues(GetLongs(w, atoms.net_wm_strut, XA_CARDINAL, 5), RootBounds());
        if (s) struts.push_back(*s);
    }
    return struts;
}

// A property of `type` in `format` (8 or 32 bits an item), up to `most` 32-bit units of it:
// `take` gets its items and their count; nothing happens when the window has no such property.
template <class Take> void ReadProperty(::Window window, Atom property, Atom type, int format, long most, Take take) {
    Atom got_type = 0;
    int got_format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(Connection(), window, property, 0, most, False, type, &got_type, &got_format, &count,
                           &after, &data) == Success &&
        got_type == type && got_format == format && data)
        take(data, count);
    if (data) XFree(data);
}

// The root's RESOURCE_MANAGER as it is now (Xlib's copy is the one read at connection).
std::string ServerResources() {
    const Atoms& atoms = GetAtoms();
    std::string text;
    ReadProperty(Root(), atoms.resource_manager, XA_STRING, 8, 1 << 20, [&](const unsigned char* data, unsigned long n) {
        text.assign(reinterpret_cast<const char*>(data), n);
    });
    return text;
}

int DesktopDensity() { return XftDpi(ServerResources()).value_or(96); }

// The name the running window manager gives itself (EWMH: the root names a window that
// names itself the same way, and carries the name); empty where none names itself. The
// window may be gone by the time it is read: then there is no name either.
std::string WindowManagerName() {
    const Atoms& atoms = GetAtoms();
    const std::vector<long> check = GetLongs(Root(), atoms.net_supporting_wm_check, XA_WINDOW, 1);
    if (check.size() != 1) return {};
    ErrorTrap trap(Expected::AnotherClientsWindowGone);
    const ::Window window = ::Window(check[0]);
    if (GetLongs(window, atoms.net_supporting_wm_check, XA_WINDOW, 1) != check) return {};
    std::string name;
    ReadProperty(window, atoms.net_wm_name, atoms.utf8_string, 8, 256, [&](const unsigned char* data, unsigned long n) {
        name.assign(reinterpret_cast<const char*>(data), n);
    });
    return name;
}

// Those of the atoms the profile reads that the root's _NET_SUPPORTED lists.
std::vector<std::string> SupportedAtomsRead() {
    Display* display = Connection();
    std::vector<std::string> listed;
    const std::vector<long> supported = GetLongs(Root(), GetAtoms().net_supported, XA_ATOM, 4096);
    for (std::string_view name : kSupportedAtomsRead) {
        const Atom atom = XInternAtom(display, std::string(name).c_str(), True);
        if (atom && std::find(supported.begin(), supported.end(), long(atom)) != supported.end())
            listed.emplace_back(name);
    }
    return listed;
}

// A compositing manager owns the selection _NET_WM_CM_S<screen> while it runs.
bool CompositorRuns() {
    Display* display = Connection();
    const std::string selection = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
    return XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False)) != 0;
}

// The monitors as RandR names them, else Xinerama's heads, else the root; and whether the
// server is Xwayland, which from 23.1 has an extension of its name and which always names
// its RandR outputs after itself ("XWAYLAND0"), and so its monitors: one walk for both.
void ReadMonitors(DesktopFacts& facts) {
    Display* display = Connection();
    int opcode = 0, event = 0, error = 0;
    facts.xwayland = XQueryExtension(display, "XWAYLAND", &opcode, &event, &error) != False;
    ForEachRandRMonitor([&](const XRRMonitorInfo& m) {
        facts.monitors.push_back({m.x, m.y, m.width, m.height});
        if (facts.xwayland || !m.name) return;
        char* name = XGetAtomName(display, m.name);
        facts.xwayland = name && std::strncmp(name, "XWAYLAND", 8) == 0;
        if (name) XFree(name);
    });
    if (facts.monitors.empty()) facts.monitors = XineramaHeads();
    if (facts.monitors.empty()) facts.monitors.push_back(RootBounds());
}

DesktopProfile ReadDesktopProfile() {
    const char* sway_socket = std::getenv("SWAYSOCK");
    DesktopFacts facts{WindowManagerName(), SupportedAtomsRead(), sway_socket && *sway_socket, false, CompositorRuns(), {}};
    ReadMonitors(facts);
    return DesktopProfileOf(facts);
}

// The root tells of another window manager (a new _NET_SUPPORTING_WM_CHECK, or a new
// _NET_SUPPORTED from the one that runs): the profile is read again. Of a new
// RESOURCE_MANAGER: every form follows a change of density.
void OnRootProperty(const XPropertyEvent& e) {
    const Atoms& atoms = GetAtoms();
    if (e.atom == atoms.net_supporting_wm_check || e.atom == atoms.net_supported)
        Holdings().profile = ReadDesktopProfile();
    if (e.atom != atoms.resource_manager) return;
    const int ppi = DesktopDensity();
    if (ppi == std::exchange(Holdings().pixels_per_inch, ppi)) return;
    for (auto& [window, target] : std::map<::Window, EventTarget*>(Targets()))
        Guarded([&] { target->FollowDensity(ppi); });
}

}  // namespace

Bounds RootBounds() {
    Display* d = Connection();
    return {0, 0, DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d))};
}

ErrorTrap::ErrorTrap(Expected expected) : display_(Connection()) { Rules().Open(NextRequest(display_), expected); }

ErrorTrap::~ErrorTrap() {
    if (LastKnownRequestProcessed(display_) + 1 < NextRequest(display_)) XSync(display_, False);
    for (const Refusal& unchecked : Rules().Close()) ReportRefusal(unchecked);
}

void ErrorTrap::Check(const std::string& what) {
    XSync(display_, False);
    if (const Caught caught = Rules().TakeCaught(); !caught.empty())
        throw Error(what + ": the X server refused " + Describe(caught));
}

ErrorsNotWaitedFor::ErrorsNotWaitedFor(Expected expected) {
    Display* d = Connection();
    Rules().Expect(NextRequest(d), expected, LastKnownRequestProcessed(d));
}

ErrorsNotWaitedFor::~ErrorsNotWaitedFor() {
    if (held && held->display) Rules().Unexpect(NextRequest(held->display) - 1);
}

void UseDetectableAutoRepeat() {
    if (std::exchange(Holdings().detectable_auto_repeat_asked, true)) return;
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(Connection(), True, &detectable);
}

Display* Connection() {
    if (!held || !held->display) throw Error("there is no connection to an X server yet");
    return held->display;
}

const Atoms& GetAtoms() { return Holdings().atoms; }
::Window Root() { return DefaultRootWindow(Connection()); }
::Window GroupLeader() { return Holdings().leader; }

void Register(::Window window, EventTarget& target) { Targets()[window] = &target; }

namespace {

// The server's millisecond clock among its system counters; none without XSync.
XSyncCounter ServerTime() {
    Held& h = Holdings();
    if (h.server_time) return *h.server_time;
    h.server_time = 0;
    if (!h.sync_available) return 0;
    int count = 0;
    XSyncSystemCounter* counters = XSyncListSystemCounters(h.display, &count);
    for (int i = 0; i < count; ++i)
        if (counters[i].name && std::strcmp(counters[i].name, "SERVERTIME") == 0) h.server_time = counters[i].counter;
    if (counters) XSyncFreeSystemCounterList(counters);
    return *h.server_time;
}

// Hands an alarm's notice that it went off to the alarm's target (not the one that it is
// gone, which the server sends when it is destroyed); false where `event` is no alarm's.
bool HandAlarmNotice(const XEvent& event) {
    Held& h = Holdings();
    if (!h.sync_available || event.type != h.sync_event_base + XSyncAlarmNotify) return false;
    const auto& notice = reinterpret_cast<const XSyncAlarmNotifyEvent&>(event);
    const auto it = h.alarms.find(notice.alarm);
    if (it != h.alarms.end() && notice.state != XSyncAlarmDestroyed) {
        EventTarget* target = it->second;
        Guarded([&] { target->AlarmWentOff(notice.alarm); });
    }
    return true;
}

}  // namespace

// Relative to the clock's value when the server takes the request in; with no step (delta
// 0) it goes off once and then rests.
unsigned long StartAlarm(std::uint32_t milliseconds, EventTarget& target) {
    const XSyncCounter clock = ServerTime();
    if (!clock) return 0;
    XSyncAlarmAttributes attributes{};
    attributes.trigger.counter = clock;
    attributes.trigger.value_type = XSyncRelative;
    XSyncIntToValue(&attributes.trigger.wait_value, int(milliseconds));
    attributes.trigger.test_type = XSyncPositiveComparison;
    XSyncIntToValue(&attributes.delta, 0);
    attributes.events = True;
    const XSyncAlarm alarm = XSyncCreateAlarm(
        Connection(), XSyncCACounter | XSyncCAValueType | XSyncCAValue | XSyncCATestType | XSyncCADelta | XSyncCAEvents,
        &attributes);
    if (alarm) Holdings().alarms[alarm] = &target;
    return alarm;
}

void StopAlarm(unsigned long alarm) {
    if (!alarm || !Holdings().alarms.erase(alarm)) return;
    XSyncDestroyAlarm(Connection(), alarm);
}

void Unregister(::Window window) {
    if (held) held->targets.erase(window);
}

const std::string& ResourceName() { return Holdings().resource_name; }
const std::string& ResourceClass() { return Holdings().resource_class; }

const std::vector<long>& Icon() {
    std::optional<std::vector<long>>& icon = Holdings().icon;
    if (!icon) icon = DecodeIcon();
    return *icon;
}

const std::string& HostName() {
    std::optional<std::string>& name = Holdings().host_name;
    if (!name) {
        char buffer[256] = {};
        name = gethostname(buffer, sizeof buffer - 1) == 0 ? std::string(buffer) : std::string();
    }
    return *name;
}

bool& SwayGaveUp() { return Holdings().sway_gave_up; }

bool SyncAvailable() { return Holdings().sync_available; }

const DesktopProfile& Profile() { return Holdings().profile; }

// A machine without a scalable font still gets text, in the built-in face, and the user is
// told once on standard error what to install.
drawn::TextService& Text() {
    std::unique_ptr<drawn::TextService>& service = Holdings().text;
    if (!service)
        service = text::CreateFontconfigTextService([](const std::string& line) { ShowError(ProgramName(), line); });
    return *service;
}

std::vector<long> GetLongs(::Window window, Atom property, Atom type, long most) {
    std::vector<long> values;
    ReadProperty(window, property, type, 32, most, [&](const unsigned char* data, unsigned long n) {
        const long* v = reinterpret_cast<const long*>(data);  // Xlib hands 32-bit items as longs
        values.assign(v, v + n);
    });
    return values;
}

void SendToWindowManager(::Window window, Atom type, std::array<long, 5> data) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    for (std::size_t i = 0; i < data.size(); ++i) e.xclient.data.l[i] = data[i];
    XSendEvent(Connection(), Root(), False, SubstructureNotifyMask | SubstructureRedirectMask, &e);
}

void SetCardinals(::Window window, Atom property, const long* values, int count) {
    if (count == 0) XDeleteProperty(Connection(), window, property);
    else XChangeProperty(Connection(), window, property, XA_CARDINAL, 32, PropModeReplace,
                         reinterpret_cast<const unsigned char*>(values), count);
}

void SetFrameHints(::Window window, const WindowStyle& style) {
    const MotifHints h = MotifHintsFor(style, Profile().minimise_button_is_function);
    const long motif[5] = {h.flags, h.functions, h.decorations, h.input_mode, h.status};
    const Atom type = GetAtoms().motif_wm_hints;
    XChangeProperty(Connection(), window, type, type, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(motif), 5);
}

void SetAtoms(::Window window, Atom property, const Atom* values, int count) {
    if (count == 0) XDeleteProperty(Connection(), window, property);
    else XChangeProperty(Connection(), window, property, XA_ATOM, 32, PropModeReplace,
                         reinterpret_cast<const unsigned char*>(values), count);
}

}  // namespace x11

using namespace x11;

void ReportException(const std::exception& e) { ShowError(ProgramName(), e.what()); }

namespace {

// The class the X resources give a program is its name with the first letter in capitals.
std::string ResourceClassOf(const std::string& name) {
    std::string cls = name;
    if (!cls.empty()) cls[0] = char(std::toupper(static_cast<unsigned char>(cls[0])));
    return cls;
}

Bounds ReadWorkArea() {
    Display* display = Connection();
    const Atoms& atoms = GetAtoms();
    const Bounds monitor = Primary();
    // sway's bar is no X client: the area it leaves is sway's to tell.
    if (SwayManages())
        if (const std::optional<Bounds> area = SwayWorkArea(monitor)) return *area;
    const ::Window root = DefaultRootWindow(display);
    const long desktop = CurrentDesktop(GetLongs(root, atoms.net_current_desktop, XA_CARDINAL, 2)).value_or(0);
    const std::string per_monitor_name = "_GTK_WORKAREAS_D" + std::to_string(desktop);
    const std::vector<Bounds> per_monitor = RectanglesFromValues(
        GetLongs(root, XInternAtom(display, per_monitor_name.c_str(), False), XA_CARDINAL, 4 * 64));
    const std::optional<Bounds> net_workarea =
        DesktopWorkArea(GetLongs(root, atoms.net_workarea, XA_CARDINAL, 4 * (desktop + 1)), desktop);
    // Where the window manager publishes no work area, its docks may not be in its list either.
    const bool published = !per_monitor.empty() || net_workarea.has_value();
    return MonitorWorkArea(monitor, per_monitor, net_workarea, DockStruts(!published), RootBounds());
}

}  // namespace

// X has no label or slider of its own: the toolkit draws them, with Text().
WindowSystemTraits Traits() {
    return {.application_window_in_taskbar = false, .frame_known_at_creation = false, .native_controls = nullptr};
}

// X11 has no window that stands for the application in a taskbar and nothing asks the
// group as a whole to close, so `close_requested` is never run.
void CreateApplicationWindow(const ApplicationIdentity& application, std::function<void()>) {
    if (held) throw Error("the X11 backend is open already");
    held = new Held;
    Held& h = *held;
    const std::string& title = application.title;
    std::snprintf(h.program_name, sizeof h.program_name, "%s", title.c_str());
    h.resource_name = title;
    h.resource_class = ResourceClassOf(title);
    const char* name = std::getenv("DISPLAY");
    h.display = XOpenDisplay(nullptr);
    if (!h.display) throw Error("cannot open display " + std::string(name && *name ? name : "(DISPLAY is not set)"));
    Display* display = h.display;
    XSetIOErrorHandler(OnIOError);
    XSetErrorHandler(OnError);
    CheckVisual(display);
    InternAtoms(h);
    int sync_event = 0, sync_error = 0, sync_major = 0, sync_minor = 0;
    h.sync_available = XSyncQueryExtension(display, &sync_event, &sync_error) &&
                       XSyncInitialize(display, &sync_major, &sync_minor);
    h.sync_event_base = sync_event;
    // The root's properties: the window manager and the desktop's resources (its density)
    // may change while we run.
    XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
    h.pixels_per_inch = DesktopDensity();
    h.profile = ReadDesktopProfile();
    // The group leader carries what the window manager shows for the application as a
    // whole; it is never mapped.
    {
        ErrorTrap trap;
        h.leader = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        trap.Check("cannot create the application's group leader window");
    }
    XClassHint class_hint{h.resource_name.data(), h.resource_class.data()};
    XSetClassHint(display, h.leader, &class_hint);
    XStoreName(display, h.leader, title.c_str());
}

// The forms' windows are gone by now; what is left goes back, the server's resources with
// the connection, and then the holdings, which the error handlers read until the display
// is closed.
void CloseApplicationWindow() {
    if (!held) return;
    if (Display* display = held->display) {
        CloseClipboard();
        if (held->leader) XDestroyWindow(display, held->leader);
        XCloseDisplay(display);
    }
    delete std::exchange(held, nullptr);
}

void RunMessageLoop(const std::function<void()>& after_each_event) {
    Display* d = Connection();
    bool settled = false;
    while (!Holdings().quit_requested) {
        if (XPending(d) == 0) {
            for (auto& [window, target] : std::map<::Window, EventTarget*>(Targets()))
                Guarded([&] { target->PaintIfNeeded(); });
            XFlush(d);
            // Once every window has been drawn, the fonts it needs are open: what finding
            // others takes, and what reading the configuration left free, go back.
            if (!std::exchange(settled, true)) {
                Guarded([] { Text().ReleaseLookups(); });
                malloc_trim(0);
            }
        }
        XEvent event;
        XNextEvent(d, &event);
        Holdings().readings = {};
        // The keyboard's mapping changed: told to every client, of no window in particular.
        if (event.type == MappingNotify) {
            XRefreshKeyboardMapping(&event.xmapping);
        } else if (event.type == PropertyNotify && event.xany.window == DefaultRootWindow(d)) {
            Guarded([&] { OnRootProperty(event.xproperty); });
        } else if (!HandAlarmNotice(event)) {
            const auto it = Targets().find(event.xany.window);
            if (it != Targets().end()) Guarded([&] { it->second->Handle(event); });
        }
        Guarded(after_each_event);
    }
}

void Quit() { Holdings().quit_requested = true; }

void ShowError(const std::string& title, const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
}

drawn::TextService* TextForDrawing() { return &Text(); }

// The primary monitor's size.
int ScreenWidth() { return Primary().width; }
int ScreenHeight() { return Primary().height; }

Bounds MonitorAt(int x, int y) {
    const Bounds root = RootBounds();  // first: it checks that there is a connection
    return MonitorShowing(RandRMonitors(), XineramaHeads(), root, x, y);
}

// The primary monitor's work area on the current desktop (the first, where the window
// manager names none that can be one), as last read (see Held::Readings).
Bounds WorkArea() {
    std::optional<Bounds>& area = Holdings().readings.work_area;
    if (!area) area = ReadWorkArea();
    return *area;
}

// Xft.dpi, as desktops set it for scaled screens, else 96; the same on every monitor.
int PixelsPerInchAt(int, int) { return Holdings().pixels_per_inch; }

// The classic Windows face and text colours, which the artwork and the layout are made for.
std::uint32_t SystemColor(SystemColorRole role) { return role == SystemColorRole::ButtonFace ? 0xF0F0F0 : 0x000000; }

// The name the program was started as (argv[0] without its folder), as Win32 takes the
// executable's file name.
std::string ExecutableTitle() { return program_invocation_short_name; }

std::string_view Resource(const std::string& name) {
    const EmbeddedResource* r = FindResource(name);
    return r ? std::string_view(reinterpret_cast<const char*>(r->data), r->size) : std::string_view{};
}

}  // namespace orv::backend
