// The X11 backend itself, in this process, on a private desktop (openbox): opened, used,
// closed and opened again, as a second program in one process (a test, a restart) does.
// Nothing the first connection asked for or was told may be where the second one starts.
// And while it is open, another window manager taking over is seen: the desktop profile is
// read again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

// The toolkit's headers before Xlib's, whose macros would clash with them.
#include "Backend.h"
#include "x11/x11_backend.h"
#include "x11/x11_sway.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace orv::backend::x11 {

// The backend's icon and forms come from the program's embedded data; this test has none.
const EmbeddedResource kEmbeddedResources[] = {{"", nullptr, 0}};
const std::size_t kEmbeddedResourceCount = 0;

}  // namespace orv::backend::x11

namespace {

using namespace orv::backend;

// Destroys a window id that was never created: the server refuses it with BadWindow, which
// the backend reports on standard error. Returns what it wrote there.
std::string ProvokeARefusal() {
    Display* d = x11::Connection();
    testing::internal::CaptureStderr();
    XDestroyWindow(d, XAllocID(d));
    XSync(d, False);
    return testing::internal::GetCapturedStderr();
}

// Asks sway for the work area, over the socket SWAYSOCK names (none where it names nothing).
// Returns what the backend wrote on standard error.
std::string AskSwayForTheWorkArea(const char* socket) {
    if (socket) setenv("SWAYSOCK", socket, 1);
    else unsetenv("SWAYSOCK");
    testing::internal::CaptureStderr();
    EXPECT_EQ(x11::SwayWorkArea(x11::RootBounds()), std::nullopt);
    return testing::internal::GetCapturedStderr();
}

// The loop of a fresh connection runs until asked to quit: one event sent to the group
// leader is handled, then the handler asks.
int EventsHandledUntilQuit() {
    Display* d = x11::Connection();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = x11::GroupLeader();
    event.xclient.message_type = x11::GetAtoms().wm_protocols;
    event.xclient.format = 32;
    XSendEvent(d, x11::GroupLeader(), False, NoEventMask, &event);
    int handled = 0;
    RunMessageLoop([&] {
        ++handled;
        Quit();
    });
    return handled;
}

// Makes the root name `check` as the window manager's window, as a window manager does
// when it starts.
void NameTheWindowManagersWindow(::Window check) {
    const long value = long(check);
    XChangeProperty(x11::Connection(), x11::Root(), x11::GetAtoms().net_supporting_wm_check, XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&value), 1);
}

// A window that names itself as a window manager does: its own _NET_SUPPORTING_WM_CHECK
// and a _NET_WM_NAME.
::Window AWindowManagersWindow(const std::string& name) {
    Display* d = x11::Connection();
    const x11::Atoms& a = x11::GetAtoms();
    const ::Window w = XCreateSimpleWindow(d, x11::Root(), 0, 0, 1, 1, 0, 0, 0);
    const long self = long(w);
    XChangeProperty(d, w, a.net_supporting_wm_check, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&self), 1);
    XChangeProperty(d, w, a.net_wm_name, a.utf8_string, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(name.data()), int(name.size()));
    return w;
}

// i3 takes over from openbox, and openbox back from i3, each seen by the loop (which runs
// once a connection) as it handles the root's notice.
TEST(X11Backend, TheDesktopProfileIsReadAgainWhenTheWindowManagerChanges) {
    CreateApplicationWindow({"profile", "TApplication"}, nullptr);
    Display* d = x11::Connection();
    const x11::DesktopProfile under_openbox = x11::Profile();
    EXPECT_EQ(under_openbox.window_manager, "Openbox");
    EXPECT_TRUE(under_openbox.sizes_by_request);
    EXPECT_FALSE(under_openbox.position_is_windows);
    const std::vector<long> openbox = x11::GetLongs(x11::Root(), x11::GetAtoms().net_supporting_wm_check, XA_WINDOW, 1);
    ASSERT_EQ(openbox.size(), 1u);

    const ::Window i3 = AWindowManagersWindow("i3");
    NameTheWindowManagersWindow(i3);
    XSync(d, False);
    std::vector<x11::DesktopProfile> seen;  // once the events that came are handled
    RunMessageLoop([&] {
        if (XPending(d) != 0) return;
        seen.push_back(x11::Profile());
        if (seen.size() == 2) return Quit();
        NameTheWindowManagersWindow(::Window(openbox[0]));
        XDestroyWindow(d, i3);
        XSync(d, False);
    });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].window_manager, "i3");
    EXPECT_FALSE(seen[0].sizes_by_request) << "i3 takes no sizes";
    EXPECT_TRUE(seen[0].moves_by_request) << "openbox's _NET_SUPPORTED is still on the root";
    EXPECT_TRUE(seen[0].position_is_windows);
    EXPECT_EQ(seen[1], under_openbox);
    CloseApplicationWindow();
}

TEST(X11Backend, AConnectionOpenedAfterACloseStartsFromNothing) {
    CreateApplicationWindow({"first", "TApplication"}, nullptr);
    EXPECT_EQ(EventsHandledUntilQuit(), 1);
    x11::UseDetectableAutoRepeat();
    EXPECT_NE(ProvokeARefusal(), "");
    EXPECT_EQ(ProvokeARefusal(), "") << "the same refusal is reported once";
    // sway's socket missing: said once, and sway is asked nothing more on this connection.
    EXPECT_NE(AskSwayForTheWorkArea("/nonexistent/sway-ipc.sock").find("cannot ask sway to place the windows"),
              std::string::npos);
    EXPECT_FALSE(x11::SwayAnswers());
    EXPECT_EQ(AskSwayForTheWorkArea(nullptr), "") << "a sway that failed once is not asked again";
    CloseApplicationWindow();
    EXPECT_THROW(x11::Connection(), Error);
    EXPECT_THROW(x11::GroupLeader(), Error) << "nothing of the closed connection is left to use";

    CreateApplicationWindow({"second", "TApplication"}, nullptr);
    Display* d = x11::Connection();
    XClassHint hint{};
    ASSERT_TRUE(XGetClassHint(d, x11::GroupLeader(), &hint)) << "the group leader is the new connection's";
    EXPECT_STREQ(hint.res_name, "second");
    EXPECT_STREQ(hint.res_class, "Second");
    XFree(hint.res_name);
    XFree(hint.res_class);
    EXPECT_EQ(EventsHandledUntilQuit(), 1) << "the first connection's quit does not end the second's loop";
    EXPECT_TRUE(x11::SwayAnswers()) << "the first connection's failed sway is not this one's";
    EXPECT_NE(AskSwayForTheWorkArea(nullptr).find("cannot ask sway to place the windows (SWAYSOCK names no socket)"),
              std::string::npos)
        << "sway is asked again, and its failure said again";
    x11::UseDetectableAutoRepeat();
    Bool supported = False;
    EXPECT_TRUE(XkbGetDetectableAutoRepeat(d, &supported)) << "detectable auto-repeat is asked for again";
    const std::string report = ProvokeARefusal();
    EXPECT_EQ(report.rfind("second: the X server refused request 4.0 (X_DestroyWindow): BadWindow", 0), 0u)
        << "a refusal reported on the first connection is reported again on the second:\n"
        << report;
    CloseApplicationWindow();
}

}  // namespace
