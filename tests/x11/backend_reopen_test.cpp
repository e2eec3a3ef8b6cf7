// The X11 backend itself, in this process, on a private desktop: opened, used, closed and
// opened again, as a second program in one process (a test, a restart) does. Nothing the
// first connection asked for or was told may be where the second one starts.
#include <gtest/gtest.h>

#include <string>

// The toolkit's headers before Xlib's, whose macros would clash with them.
#include "Backend.h"
#include "x11/x11_backend.h"

#include <X11/XKBlib.h>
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

TEST(X11Backend, AConnectionOpenedAfterACloseStartsFromNothing) {
    CreateApplicationWindow({"first", "TApplication"}, nullptr);
    EXPECT_EQ(EventsHandledUntilQuit(), 1);
    x11::UseDetectableAutoRepeat();
    EXPECT_NE(ProvokeARefusal(), "");
    EXPECT_EQ(ProvokeARefusal(), "") << "the same refusal is reported once";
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
