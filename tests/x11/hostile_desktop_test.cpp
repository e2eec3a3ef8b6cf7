// The native program among clients that publish nonsense, read and driven through the X
// server: work areas past the end of int or a pixel wide, docks whose struts are taller
// than the screen or span the end of int, RandR monitors larger than the root or wholly
// off it, set before the program starts; frame extents on the panel that no frame can have
// and a ConfigureNotify sent by another client, while it runs. The program must start with
// both windows within reach (half the screen, the ruler's top-left corner on the screen, the
// panel beneath it with its title bar on the screen), keep its title true, say nothing on
// its standard error (the sanitized tree's program, nothing of UBSan) and keep running.
#include <gtest/gtest.h>  // before Xlib, whose None would clash with it

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "desktop_client.h"
#include "driver/clipboard.h"
#include "driver/connection.h"
#include "driver/input.h"
#include "driver/process.h"
#include "driver/program.h"
#include "driver/properties.h"
#include "driver/windows.h"
#include "peer.h"

namespace orv::x11 {
namespace {

// What another client set up before the program started, undone when dropped.
using Arrangement = std::shared_ptr<void>;

// A CARDINAL[] property of the root set for the test's life, then as it was.
class RootCardinals {
public:
    RootCardinals(Connection& x, const char* name, const std::vector<long>& values)
        : x_(x), name_(name), saved_(longs(x, x.root(), name)) {
        set_cardinals(x, x.root(), name, values);
    }
    ~RootCardinals() {
        if (saved_.empty()) XDeleteProperty(x_.display(), x_.root(), x_.atom(name_));
        else set_cardinals(x_, x_.root(), name_, saved_);
        XSync(x_.display(), False);
    }

private:
    Connection& x_;
    const char* name_;
    std::vector<long> saved_;
};

// Waits until the window manager publishes the work area it did before (after a dock or a
// monitor it took in is gone), so that the next test starts on the desktop as it was.
void wait_work_area_back(Connection& x, const std::vector<long>& before) {
    wait_until(x, [&] { return longs(x, x.root(), "_NET_WORKAREA") == before; }, 3000ms);
}

// A dock, as a panel is: a window of the dock type reserving an edge through
// _NET_WM_STRUT_PARTIAL, in place once the window manager lists it among its clients.
class Dock {
public:
    Dock(Connection& x, const std::vector<long>& strut) : x_(x), work_area_(longs(x, x.root(), "_NET_WORKAREA")) {
        window_ = XCreateSimpleWindow(x.display(), x.root(), 0, 0, 100, 10, 0, 0, 0x808080);
        const Atom dock = x.atom("_NET_WM_WINDOW_TYPE_DOCK");
        XChangeProperty(x.display(), window_, x.atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&dock), 1);
        set_cardinals(x, window_, "_NET_WM_STRUT_PARTIAL", strut);
        XMapWindow(x.display(), window_);
        const auto listed = [&] {
            const std::vector<Window> managed = managed_windows(x_);
            return std::find(managed.begin(), managed.end(), window_) != managed.end();
        };
        if (!wait_until(x, listed, 3000ms)) throw DriverError("the window manager never took the dock in");
        // Time for the window manager to publish the work area it makes of the strut, if any.
        wait_until(x, [&] { return longs(x, x.root(), "_NET_WORKAREA") != work_area_; }, 500ms);
    }
    ~Dock() {
        XDestroyWindow(x_.display(), window_);
        wait_work_area_back(x_, work_area_);
    }

private:
    Connection& x_;
    std::vector<long> work_area_;
    Window window_ = 0;
};

// A RandR monitor, the primary, as `xrandr --setmonitor` makes one (any client can).
class RandRPrimary {
public:
    RandRPrimary(Connection& x, const Rect& r) : x_(x), work_area_(longs(x, x.root(), "_NET_WORKAREA")) {
        XRRMonitorInfo* m = XRRAllocateMonitor(x.display(), 0);
        m->name = x.atom("ORV_HOSTILE");
        m->primary = True;
        m->x = r.x, m->y = r.y, m->width = r.width, m->height = r.height;
        m->mwidth = r.width / 4, m->mheight = r.height / 4;
        XRRSetMonitor(x.display(), x.root(), m);
        XFree(m);
        XSync(x.display(), False);
    }
    ~RandRPrimary() {
        XRRDeleteMonitor(x_.display(), x_.root(), x_.atom("ORV_HOSTILE"));
        XSync(x_.display(), False);
        wait_work_area_back(x_, work_area_);
    }

private:
    Connection& x_;
    std::vector<long> work_area_;
};

struct HostileDesktopCase {
    const char* name;
    std::function<Arrangement(Connection&)> arrange;
    // Where the ruler starts, with the panel beneath it; none where the window manager's
    // own work area decides, and it may move the panel into that area.
    std::optional<Rect> ruler;
};
void PrintTo(const HostileDesktopCase& c, std::ostream* os) { *os << c.name; }

class HostileDesktop : public testing::TestWithParam<HostileDesktopCase>, public ProgramOnDesktop {
protected:
    HostileDesktop() : ProgramOnDesktop({program_path()}, GetParam().arrange) {}
};

TEST_P(HostileDesktop, TheWindowsStartWithinReach) {
    const Rect screen = screen_rect(x);
    const auto beneath = [&] {
        const Rect r = geometry(x, ruler);
        const std::optional<FrameExtents> e = frame_extents(x, panel);
        const Rect p = geometry(x, panel);
        return e && p.x - e->left == r.x && p.y - e->top == r.y + r.height;
    };
    if (GetParam().ruler) {
        // The window manager may still be putting the panel's frame in place.
        wait_until(x, beneath, 3000ms);
        EXPECT_EQ(geometry(x, ruler), *GetParam().ruler);
        EXPECT_TRUE(beneath()) << "the panel at " << to_string(outer_geometry(x, panel)) << ", the ruler at "
                               << to_string(geometry(x, ruler));
    }
    const Rect r = geometry(x, ruler);
    EXPECT_EQ(r.width, screen.width / 2) << "half the screen";
    EXPECT_EQ(r.height, screen.height / 2);
    EXPECT_TRUE(screen.contains(r.x, r.y) && screen.contains(r.x + r.width - 1, r.y + r.height - 1))
        << "the ruler, wholly on the screen, at " << to_string(r);
    EXPECT_EQ(wm_name(x, ruler), ruler_title(r.width, r.height));
    const Rect p = outer_geometry(x, panel);
    const FrameExtents e = frame_extents(x, panel).value_or(FrameExtents{});
    EXPECT_TRUE(screen.contains(p.x, p.y) && screen.contains(p.x + p.width - 1, p.y + p.height - 1))
        << "the panel, wholly on the screen, at " << to_string(p) << " with a frame of " << e.top << " above";
    EXPECT_TRUE(program.running());
}

constexpr Rect kCentred{480, 250, 960, 540};  // on 1920x1080 with a 40-pixel taskbar at the bottom

const HostileDesktopCase kHostileDesktops[] = {
    {"NetWorkAreaPastTheEndOfInt",
     [](Connection& x) -> Arrangement {
         return std::make_shared<RootCardinals>(x, "_NET_WORKAREA", std::vector<long>{2147483000, 0, 1000, 1000});
     },
     kCentred},
    {"PerMonitorWorkAreaPastTheEndOfInt",
     [](Connection& x) -> Arrangement {
         return std::make_shared<RootCardinals>(x, "_GTK_WORKAREAS_D0", std::vector<long>{2147483000, 0, 1000, 1000});
     },
     kCentred},
    // Believed, as it lies on the screen; the windows are kept within reach instead.
    {"WorkAreaOfOnePixel",
     [](Connection& x) -> Arrangement {
         return std::make_shared<RootCardinals>(x, "_NET_WORKAREA", std::vector<long>{100, 100, 1, 1});
     },
     Rect{0, 0, 960, 540}},
    // Not believed; the window manager makes a work area of it (openbox: the top half).
    {"StrutTallerThanTheScreen",
     [](Connection& x) -> Arrangement {
         return std::make_shared<Dock>(x, std::vector<long>{0, 0, 0, 5000, 0, 0, 0, 0, 0, 0, 0, 1919});
     },
     std::nullopt},
    // Believed, as it lies on the screen: a work area one pixel wide at the right edge. The
    // ruler, centred on it, is moved left until it lies wholly on the screen.
    {"LeftStrutOfAllButOnePixel",
     [](Connection& x) -> Arrangement {
         return std::make_shared<Dock>(x, std::vector<long>{1919, 0, 0, 0, 0, 1079, 0, 0, 0, 0, 0, 0});
     },
     Rect{960, 250, 960, 540}},
    {"StrutSpanningTheEndOfInt",
     [](Connection& x) -> Arrangement {
         return std::make_shared<Dock>(x, std::vector<long>{10, 0, 0, 0, 2147483000, 2147483647, 0, 0, 0, 0, 0, 0});
     },
     kCentred},
    {"PrimaryMonitorLargerThanTheRoot",
     [](Connection& x) -> Arrangement { return std::make_shared<RandRPrimary>(x, Rect{0, 0, 8000, 8000}); },
     kCentred},
    {"PrimaryMonitorOffTheRoot",
     [](Connection& x) -> Arrangement { return std::make_shared<RandRPrimary>(x, Rect{-32768, -32768, 100, 100}); },
     kCentred},
};
INSTANTIATE_TEST_SUITE_P(Hostile, HostileDesktop, testing::ValuesIn(kHostileDesktops),
                         [](const testing::TestParamInfo<HostileDesktopCase>& i) { return std::string(i.param.name); });

// Another client at work while the program runs, on a sane desktop.
class HostileClient : public testing::Test, public ProgramOnDesktop {
protected:
    HostileClient() : ProgramOnDesktop({program_path()}) {}

    // Once the program answers a ping, it has handled what reached it before.
    void wait_handled(Window w) { ASSERT_TRUE(answers_ping(x, root, w, ++stamp)) << "no answer to a ping"; }

    RootListener root;
    long stamp = 9000;
};

// ICCCM's synthetic ConfigureNotify tells where a window is; one that another client sends
// claiming a size tells nothing of the size, which only the server's own notices give.
TEST_F(HostileClient, ASyntheticConfigureNotifyLeavesTheTitleTrue) {
    const Rect before = geometry(x, ruler);
    XEvent e{};
    e.xconfigure.type = ConfigureNotify;
    e.xconfigure.event = e.xconfigure.window = ruler;
    e.xconfigure.x = before.x, e.xconfigure.y = before.y;
    e.xconfigure.width = 12345, e.xconfigure.height = 1;
    XSendEvent(x.display(), ruler, False, StructureNotifyMask, &e);
    wait_handled(ruler);
    EXPECT_EQ(wm_name(x, ruler), ruler_title(before.width, before.height));
    EXPECT_EQ(geometry(x, ruler), before);
    // The server's own notice of a real resize is still followed.
    move_resize(x, ruler, {before.x, before.y, 517, 333});
    EXPECT_TRUE(wait_until(x, [&] { return wm_name(x, ruler) == ruler_title(517, 333); }, 3000ms))
        << wm_name(x, ruler).value_or("(no title)");
}

// A press, a motion and keys sent by another client are no one's input: nothing is dragged,
// the pointer is not taken, no move is asked of the window manager, no key steps the ruler.
TEST_F(HostileClient, SyntheticPointerAndKeyEventsStartNothing) {
    const Rect before = geometry(x, ruler);
    const auto send = [&](XEvent e, long mask) {
        e.xany.window = ruler;
        XSendEvent(x.display(), ruler, False, mask, &e);
    };
    XEvent press{};
    press.xbutton = {ButtonPress, 0, True, x.display(), ruler, x.root(), None, CurrentTime, 200, 12,
                     before.x + 200, before.y + 12, 0, Button1, True};
    send(press, ButtonPressMask);
    XEvent motion{};
    motion.xmotion = {MotionNotify, 0, True, x.display(), ruler, x.root(), None, CurrentTime, 260, 80,
                      before.x + 260, before.y + 80, Button1Mask, NotifyNormal, True};
    send(motion, PointerMotionMask | ButtonMotionMask);
    const KeyCode right = XKeysymToKeycode(x.display(), XK_Right);
    for (int type : {KeyPress, KeyRelease}) {
        XEvent key{};
        key.xkey = {type, 0, True, x.display(), ruler, x.root(), None, CurrentTime, 10, 10, 0, 0, 0, right, True};
        send(key, type == KeyPress ? KeyPressMask : KeyReleaseMask);
    }
    wait_handled(ruler);
    EXPECT_EQ(geometry(x, ruler), before);
    EXPECT_TRUE(root.heard("_NET_WM_MOVERESIZE", ruler).empty()) << "a move was asked of the window manager";
    // Nobody holds the pointer: this client can take it.
    EXPECT_EQ(XGrabPointer(x.display(), x.root(), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
                           CurrentTime),
              GrabSuccess);
    XUngrabPointer(x.display(), CurrentTime);
    XSync(x.display(), False);
    // The user's own drag still moves it.
    input.drag(before.x + 200, before.y + 12, before.x + 100, before.y + 2);
    EXPECT_TRUE(wait_until(x, [&] { return geometry(x, ruler).x == before.x - 100; }, 3000ms))
        << to_string(geometry(x, ruler));
}

// Ctrl+Right as fast as XTEST takes it in, a thousand times: each press one pixel wider,
// none lost or taken twice, the left edge where it was (Ctrl sizes from the top-left corner).
TEST_F(HostileClient, AThousandCtrlRightsAsFastAsTheyComeWidenByAThousand) {
    const Rect before{100, 100, 400, 300};  // room on the screen for a thousand more
    move_resize(x, ruler, before);
    ASSERT_TRUE(wait_until(x, [&] { return wm_name(x, ruler) == ruler_title(400, 300); }, 3000ms));
    activate(x, ruler);
    ASSERT_EQ(geometry(x, ruler), before);
    input.press_key(XK_Control_L);
    for (int i = 0; i < 1000; ++i) {
        input.press_key(XK_Right);
        input.release_key(XK_Right);
    }
    input.release_key(XK_Control_L);
    const Rect want{before.x, before.y, before.width + 1000, before.height};
    // However long a busy machine takes: what counts is where the ruler ends, and the title
    // the program gives it once it has heard of that size, which comes after the size itself.
    EXPECT_TRUE(wait_until(x, [&] { return geometry(x, ruler) == want; }, 20000ms))
        << to_string(geometry(x, ruler)) << ", wanted " << to_string(want);
    EXPECT_TRUE(wait_until(x, [&] { return wm_name(x, ruler) == ruler_title(want.width, want.height); }, 3000ms))
        << wm_name(x, ruler).value_or("(no title)");
}

// Another client destroys the window through which the program owns the clipboard: the
// next copy still reaches X programs, and the program still answers and ends on Esc.
TEST_F(HostileClient, TheClipboardsWindowDestroyedTheNextCopyStillWorks) {
    activate(x, ruler);
    input.tap({XK_Control_L, XK_c});
    const Rect before = geometry(x, ruler);
    const std::string first = std::to_string(before.width) + "/" + std::to_string(before.height) + " px";
    ASSERT_EQ(wait_for_text(x, first, [] { return x_clipboard(); }), first);
    const Window owner = XGetSelectionOwner(x.display(), XInternAtom(x.display(), "CLIPBOARD", False));
    ASSERT_NE(owner, Window(None));
    XDestroyWindow(x.display(), owner);
    XSync(x.display(), False);
    input.tap({XK_Control_L, XK_Right});
    input.tap({XK_Control_L, XK_c});
    const std::string second = std::to_string(before.width + 1) + "/" + std::to_string(before.height) + " px";
    EXPECT_EQ(wait_for_text(x, second, [] { return x_clipboard(); }), second);
    wait_handled(ruler);
    input.tap({XK_Escape});
    EXPECT_EQ(program.wait_exit(10000ms), std::optional<int>(0));
}

// Another client (or a window manager, or a maximise on a huge screen) sizes the ruler far
// beyond the screen, then back: the program paints only what lies on the screen, so what
// it holds grows by less than the screen's worth of pixels, and the title follows the last
// size at once. The ruler stays at the screen's top-left corner, the worst case: all of the
// screen is the window's, and the picture, anchored there, is drawn across all of it. Sizes
// alone are asked for, which keep the top-left corner where it is (a move with them is
// placed by the window manager as it sees fit). The drawing of the largest size is the
// program's, the peak its whole run's.
TEST_F(HostileClient, ASizeFarBeyondTheScreenCostsNoMoreThanTheScreen) {
    const Rect before = geometry(x, ruler), screen = screen_rect(x);
    const Rect corner{0, 0, before.width, before.height};
    move_resize(x, ruler, corner);
    ASSERT_TRUE(wait_until(x, [&] { return geometry(x, ruler) == corner; }, 3000ms)) << to_string(geometry(x, ruler));
    wait_handled(ruler);
    const long resident = program.status_kib("VmRSS");
    const auto resize = [&](int width, int height) { XResizeWindow(x.display(), ruler, unsigned(width), unsigned(height)); };
    resize(32767, 32767);
    EXPECT_TRUE(wait_until(x, [&] { return wm_name(x, ruler) == ruler_title(32767, 32767); }, 5000ms))
        << wm_name(x, ruler).value_or("(no title)") << " at " << to_string(geometry(x, ruler));
    EXPECT_EQ(geometry(x, ruler), (Rect{0, 0, 32767, 32767}));
    wait_handled(ruler);
    for (int w = 1000; w < 1010; ++w) resize(w, 30000);  // a storm
    resize(701, 401);
    EXPECT_TRUE(wait_until(x, [&] { return wm_name(x, ruler) == ruler_title(701, 401); }, 1000ms))
        << wm_name(x, ruler).value_or("(no title)");
    wait_handled(ruler);
    const long peak = program.status_kib("VmHWM"), screen_kb = long(screen.width) * screen.height * 4 / 1024;
    EXPECT_LT(peak - resident, screen_kb) << "kilobytes beyond the resident set before, against the screen's "
                                          << screen_kb;
    EXPECT_TRUE(program.running());
}

// A sync request another client sends asking for a value at the 64-bit counter's end, for
// the extended counter: not believed, and the resizes after it are drawn and told as ever
// (the frame counter's next even value overflowed from it).
TEST_F(HostileClient, ASyncRequestForTheCountersEndIsNotBelieved) {
    const Rect before = geometry(x, ruler);
    // The value's low half and its high half, the largest there is, for the extended counter.
    send_wm_protocol(x, ruler, "_NET_WM_SYNC_REQUEST", CurrentTime, long(0xFFFFFFFFu), 0x7FFFFFFF, 1);
    wait_handled(ruler);
    for (int w : {517, 518, 519}) {
        move_resize(x, ruler, {before.x, before.y, w, 333});
        EXPECT_TRUE(wait_until(x, [&] { return wm_name(x, ruler) == ruler_title(w, 333); }, 3000ms))
            << wm_name(x, ruler).value_or("(no title)");
    }
    EXPECT_TRUE(program.running());
}

// _NET_FRAME_EXTENTS set on the panel by another client: extents no frame on this screen
// can have are not believed. A density change then lays the panel out again from where
// the form has it, which extents believed would have moved (and whose arithmetic, with
// the largest int, overflowed).
struct ExtentsCase {
    const char* name;
    std::vector<long> extents;  // left, right, top, bottom
};
void PrintTo(const ExtentsCase& c, std::ostream* os) { *os << c.name; }

class HostileFrameExtents : public HostileClient, public testing::WithParamInterface<ExtentsCase> {};

TEST_P(HostileFrameExtents, OnThePanelAreNotBelieved) {
    const Rect before = geometry(x, panel);
    set_cardinals(x, panel, "_NET_FRAME_EXTENTS", GetParam().extents);
    wait_handled(panel);
    EXPECT_TRUE(program.running());
    set_resources(x, "Xft.dpi:\t144\n");
    const Rect want{before.x, before.y, 512, 98};  // the panel's client area at 144 ppi, where it was
    EXPECT_TRUE(wait_until(x, [&] { return geometry(x, panel) == want; }, 3000ms))
        << "the panel's client area is " << to_string(geometry(x, panel)) << ", not " << to_string(want);
    const Rect r = geometry(x, ruler);
    EXPECT_EQ(wm_name(x, ruler), ruler_title(r.width, r.height));
    // Back at the desktop's usual density for the tests after this one.
    set_resources(x, "Xft.dpi:\t96\n");
    wait_until(x, [&] { return geometry(x, panel).width == 341; }, 3000ms);
}

const ExtentsCase kHostileExtents[] = {
    {"LargestIntOnTheLeft", {2147483647, 0, 0, 0}},
    {"TallerThanTheScreen", {0, 0, 5000, 0}},
    {"BelowZero", {-1, 0, 20, 0}},
};
INSTANTIATE_TEST_SUITE_P(Hostile, HostileFrameExtents, testing::ValuesIn(kHostileExtents),
                         [](const testing::TestParamInfo<ExtentsCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace orv::x11
