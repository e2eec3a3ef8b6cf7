// The desktop report (see x11_report.h). The frame extents are those the window manager
// tells for a window with a title, a border and a close button (the panel's frame), asked
// with _NET_REQUEST_FRAME_EXTENTS of a window that is never mapped: what the program places
// its panel by before the window manager has framed it, and nothing appears on the screen.
// A window manager that answers with estimates (mutter: zeros) shows them as they are.
#include "x11/x11_report.h"

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

// The toolkit's headers before Xlib's, whose macros would clash with them.
#include "Backend.h"
#include "x11/x11_backend.h"
#include "x11/x11_desktop.h"

#include <X11/Xatom.h>

namespace orv::backend::x11 {

namespace {

// How long the window manager may take to tell a window's frame extents.
constexpr auto kExtentsPatience = std::chrono::milliseconds(1000);

std::string Geometry(const Bounds& b) {
    return std::to_string(b.width) + "x" + std::to_string(b.height) + (b.left < 0 ? "" : "+") + std::to_string(b.left) +
           (b.top < 0 ? "" : "+") + std::to_string(b.top);
}

const char* YesNo(bool b) { return b ? "yes" : "no"; }

// Waits up to kExtentsPatience for _NET_FRAME_EXTENTS to be set on `window`.
bool FrameExtentsTold(::Window window) {
    Display* d = Connection();
    const auto deadline = std::chrono::steady_clock::now() + kExtentsPatience;
    for (;;) {
        XEvent e;
        while (XCheckTypedWindowEvent(d, window, PropertyNotify, &e))
            if (e.xproperty.atom == GetAtoms().net_frame_extents) return true;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return false;
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        if (poll(&p, 1, int(left)) < 0 && errno != EINTR) return false;
    }
}

// The extents the window manager gives a decorated window that asks for them before its
// first mapping; none where it tells none in time, or none that can be a frame.
std::optional<std::array<int, 4>> ExtentsForADecoratedWindow() {
    Display* d = Connection();
    const Atoms& a = GetAtoms();
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    const ::Window window =
        XCreateWindow(d, Root(), 0, 0, 200, 100, 0, CopyFromParent, InputOutput, CopyFromParent, CWEventMask, &attributes);
    WindowStyle style;
    style.resizable = false, style.close_button = true;
    SetFrameHints(window, style);
    SendToWindowManager(window, a.net_request_frame_extents, {});
    std::optional<std::array<int, 4>> extents;
    if (FrameExtentsTold(window))
        extents = FrameExtentsFromValues(GetLongs(window, a.net_frame_extents, XA_CARDINAL, 5), RootBounds());
    XDestroyWindow(d, window);
    return extents;
}

std::string Report() {
    const DesktopProfile& p = Profile();
    std::string text;
    const auto line = [&](const std::string& key, const std::string& value) { text += key + ": " + value + "\n"; };
    line("window manager", p.window_manager.empty() ? "(none names itself)" : p.window_manager);
    line("moves by request", YesNo(p.moves_by_request));
    line("sizes by request", YesNo(p.sizes_by_request));
    line("position is the window's own", YesNo(p.position_is_windows));
    line("minimise button is the function", YesNo(p.minimise_button_is_function));
    line("placed through an IPC", YesNo(p.placed_through_ipc));
    line("Xwayland", YesNo(p.xwayland));
    line("compositor", YesNo(p.compositor));
    line("screen", Geometry(RootBounds()));
    for (std::size_t i = 0; i < p.monitors.size(); ++i) {
        char scale[32];
        std::snprintf(scale, sizeof scale, "%g", p.monitors[i].scale);
        line("monitor " + std::to_string(i + 1), Geometry(p.monitors[i].monitor) + ", scale " + scale);
    }
    line("work area", Geometry(WorkArea()));
    const std::optional<std::array<int, 4>> e = ExtentsForADecoratedWindow();
    line("frame extents", e ? "left " + std::to_string((*e)[0]) + ", right " + std::to_string((*e)[1]) + ", top " +
                                  std::to_string((*e)[2]) + ", bottom " + std::to_string((*e)[3])
                            : std::string("none told"));
    return text;
}

}  // namespace

std::optional<std::string> DesktopReport() {
    std::optional<std::string> text;
    try {
        CreateApplicationWindow({ExecutableTitle(), "TApplication"}, nullptr);
        text = Report();
    } catch (const std::exception& e) {
        ReportException(e);
    }
    CloseApplicationWindow();
    return text;
}

}  // namespace orv::backend::x11
