// X11 backend, process-wide parts: the display connection, the application's group
// leader (the program's class), its icon, the event loop, the screen, its work area and
// density, system colours, embedded resources and error reports. The loop blocks in
// XNextEvent and paints only once the queue is empty: no timers, no polling.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

// The toolkit's headers before Xlib's, whose macros would clash with them.
#include "Backend.h"
#include "png/png_decoder.h"
#include "text/fontconfig_text.h"
#include "x11/x11_backend.h"

#include <X11/Xatom.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>

namespace orv::backend {

namespace x11 {
namespace {

Display* display = nullptr;
Atoms atoms;
::Window leader = 0;
const char* program_name = "orvanthelix";  // for the error handlers, which may run at exit
// Never destroyed: the application object's forms close their windows at exit, after
// this file's statics may be gone.
std::map<::Window, EventTarget*>& Targets() {
    static auto* targets = new std::map<::Window, EventTarget*>;
    return *targets;
}
bool quit_requested = false;

// Losing the server is the end: say so and leave, never crash.
int OnIOError(Display*) {
    std::fprintf(stderr, "%s: lost the connection to the X server\n", program_name);
    std::_Exit(1);
}

// A refused request reaches the loop as a message on standard error; the program goes on.
int OnError(Display* d, XErrorEvent* e) {
    char text[256] = {};
    XGetErrorText(d, e->error_code, text, sizeof text);
    std::fprintf(stderr, "%s: the X server refused request %d.%d: %s\n", program_name, e->request_code,
                 e->minor_code, text);
    return 0;
}

void InternAtoms() {
    struct Name {
        Atom* atom;
        const char* name;
    } names[] = {
        {&atoms.wm_protocols, "WM_PROTOCOLS"},
        {&atoms.wm_delete_window, "WM_DELETE_WINDOW"},
        {&atoms.wm_state, "WM_STATE"},
        {&atoms.wm_change_state, "WM_CHANGE_STATE"},
        {&atoms.utf8_string, "UTF8_STRING"},
        {&atoms.net_wm_name, "_NET_WM_NAME"},
        {&atoms.net_wm_icon, "_NET_WM_ICON"},
        {&atoms.net_wm_state, "_NET_WM_STATE"},
        {&atoms.net_wm_state_above, "_NET_WM_STATE_ABOVE"},
        {&atoms.net_wm_state_skip_taskbar, "_NET_WM_STATE_SKIP_TASKBAR"},
        {&atoms.net_wm_state_skip_pager, "_NET_WM_STATE_SKIP_PAGER"},
        {&atoms.net_wm_window_opacity, "_NET_WM_WINDOW_OPACITY"},
        {&atoms.net_wm_moveresize, "_NET_WM_MOVERESIZE"},
        {&atoms.net_frame_extents, "_NET_FRAME_EXTENTS"},
        {&atoms.net_request_frame_extents, "_NET_REQUEST_FRAME_EXTENTS"},
        {&atoms.net_workarea, "_NET_WORKAREA"},
        {&atoms.net_active_window, "_NET_ACTIVE_WINDOW"},
        {&atoms.net_wm_pid, "_NET_WM_PID"},
        {&atoms.motif_wm_hints, "_MOTIF_WM_HINTS"},
    };
    std::vector<char*> strings;
    for (const Name& n : names) strings.push_back(const_cast<char*>(n.name));
    std::vector<Atom> interned(strings.size());
    if (!XInternAtoms(display, strings.data(), int(strings.size()), False, interned.data()))
        throw Error("cannot intern the X atoms the program needs");
    for (std::size_t i = 0; i < strings.size(); ++i) *names[i].atom = interned[i];
}

// The 24-bit true-colour layout the toolkit's pixel buffers have (0x00RRGGBB).
void CheckVisual() {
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

}  // namespace

Display* Connection() {
    if (!display) throw Error("there is no connection to an X server yet");
    return display;
}

const Atoms& GetAtoms() { return atoms; }
::Window Root() { return DefaultRootWindow(Connection()); }
::Window GroupLeader() { return leader; }

void Register(::Window window, EventTarget& target) { Targets()[window] = &target; }
void Unregister(::Window window) { Targets().erase(window); }

void GroupIconified(const EventTarget& from) {
    for (auto& [window, target] : std::map<::Window, EventTarget*>(Targets()))
        if (target != &from) target->FollowIconified();
}

void GroupRestored(const EventTarget& from) {
    for (auto& [window, target] : std::map<::Window, EventTarget*>(Targets()))
        if (target != &from) target->FollowRestored();
}

void ReportException(const std::exception& e) { ShowError(program_name, e.what()); }

const std::vector<long>& Icon() {
    static const std::vector<long> icon = DecodeIcon();
    return icon;
}

drawn::TextService& Text() {
    static const std::unique_ptr<drawn::TextService> service = text::CreateFontconfigTextService();
    return *service;
}

std::vector<long> GetLongs(::Window window, Atom property, Atom type, long most) {
    Atom got_type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(Connection(), window, property, 0, most, False, type, &got_type, &format, &count, &after,
                           &data) == Success &&
        got_type == type && format == 32) {
        const long* v = reinterpret_cast<const long*>(data);  // Xlib hands 32-bit items as longs
        values.assign(v, v + count);
    }
    if (data) XFree(data);
    return values;
}

void SetCardinals(::Window window, Atom property, const long* values, int count) {
    if (count == 0) XDeleteProperty(Connection(), window, property);
    else XChangeProperty(Connection(), window, property, XA_CARDINAL, 32, PropModeReplace,
                         reinterpret_cast<const unsigned char*>(values), count);
}

void SetAtoms(::Window window, Atom property, const Atom* values, int count) {
    if (count == 0) XDeleteProperty(Connection(), window, property);
    else XChangeProperty(Connection(), window, property, XA_ATOM, 32, PropModeReplace,
                         reinterpret_cast<const unsigned char*>(values), count);
}

}  // namespace x11

using namespace x11;

void CreateApplicationWindow(const std::string& title, std::function<void()>) {
    program_name = (new std::string(title))->c_str();  // kept for the life of the process
    const char* name = std::getenv("DISPLAY");
    display = XOpenDisplay(nullptr);
    if (!display) throw Error("cannot open display " + std::string(name && *name ? name : "(DISPLAY is not set)"));
    XSetIOErrorHandler(OnIOError);
    XSetErrorHandler(OnError);
    CheckVisual();
    InternAtoms();
    // The group leader carries what the window manager shows for the application as a
    // whole; it is never mapped.
    leader = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XClassHint class_hint{const_cast<char*>("orvanthelix"), const_cast<char*>("Orvanthelix")};
    XSetClassHint(display, leader, &class_hint);
    XStoreName(display, leader, title.c_str());
}

void RunMessageLoop(const std::function<void()>& after_each_event) {
    Display* d = Connection();
    bool settled = false;
    while (!quit_requested) {
        if (XPending(d) == 0) {
            for (auto& [window, target] : std::map<::Window, EventTarget*>(Targets())) target->PaintIfNeeded();
            XFlush(d);
            // Once every window has been drawn, the fonts it needs are open: what finding
            // others takes, and what reading the configuration left free, go back.
            if (!std::exchange(settled, true)) {
                Text().ReleaseLookups();
                malloc_trim(0);
            }
        }
        XEvent event;
        XNextEvent(d, &event);
        const auto it = Targets().find(event.xany.window);
        if (it != Targets().end()) Guarded([&] { it->second->Handle(event); });
        Guarded(after_each_event);
    }
}

void Quit() { quit_requested = true; }

void ShowError(const std::string& title, const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
}

int ScreenWidth() { return DisplayWidth(Connection(), DefaultScreen(Connection())); }
int ScreenHeight() { return DisplayHeight(Connection(), DefaultScreen(Connection())); }

// The first desktop's work area from the window manager, or the whole screen.
Bounds WorkArea() {
    const std::vector<long> v = GetLongs(Root(), atoms.net_workarea, XA_CARDINAL, 4);
    if (v.size() < 4) return {0, 0, ScreenWidth(), ScreenHeight()};
    return {int(v[0]), int(v[1]), int(v[2]), int(v[3])};
}

// Xft.dpi, as desktops set it for scaled screens, else 96.
int PixelsPerInchAt(int, int) {
    const char* resources = XResourceManagerString(Connection());
    if (!resources) return 96;
    XrmInitialize();
    const XrmDatabase db = XrmGetStringDatabase(resources);
    char* type = nullptr;
    XrmValue value{};
    int ppi = 96;
    if (db && XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
        const double dpi = std::atof(value.addr);
        if (dpi >= 48 && dpi <= 960) ppi = int(dpi + 0.5);
    }
    if (db) XrmDestroyDatabase(db);
    return ppi;
}

// The classic Windows face and text colours, which the artwork and the layout are made for.
std::uint32_t SystemColor(SystemColour colour) { return colour == SystemColour::ButtonFace ? 0xF0F0F0 : 0x000000; }

std::string ExecutableTitle() { return "orvanthelix"; }

std::string_view Resource(const std::string& name) {
    const EmbeddedResource* r = FindResource(name);
    return r ? std::string_view(reinterpret_cast<const char*>(r->data), r->size) : std::string_view{};
}

}  // namespace orv::backend
