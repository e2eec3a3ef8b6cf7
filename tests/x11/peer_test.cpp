// The driver and the private desktop, proven against the bare peer: where its windows
// start on several desktops, what the window manager and a compositor make of them, a
// resize by the driver and by a real drag, the ways it ends, input reaching a window,
// the driver's errors naming what failed, and a program's standard error handed on.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "driver/connection.h"
#include "driver/input.h"
#include "driver/process.h"
#include "driver/program.h"
#include "driver/screen.h"
#include "driver/windows.h"
#include "peer.h"

namespace orv::x11 {


namespace {

constexpr std::uint32_t opacity_150 = 0x96969696;  // 150/255 of the full 32-bit range

class PeerTest : public testing::Test, public ProgramOnDesktop {
protected:
    PeerTest() : ProgramOnDesktop({peer_program()}) {}

    // Waits until the ruler's title names its size and it is `w`x`h`; the last title seen.
    std::string wait_ruler_size(int w, int h) {
        std::string seen;
        wait_until(x, [&] {
            const Rect g = geometry(x, ruler);
            seen = wm_name(x, ruler).value_or("(no WM_NAME)");
            return g.width == w && g.height == h && seen == ruler_title(w, h);
        }, 3000ms);
        return seen;
    }
};

// Start-up geometry: the work area that the desktop's taskbar leaves, worked out here by
// hand, and the 960x540 window centred in it.
struct DesktopCase {
    const char* name;
    Rect screen, work, ruler;
};
const DesktopCase desktops[] = {
    {"1920x1080_bottom40", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, {480, 250, 960, 540}},
    {"1366x768_bottom40", {0, 0, 1366, 768}, {0, 0, 1366, 728}, {203, 94, 960, 540}},
    {"1280x1024_top30", {0, 0, 1280, 1024}, {0, 30, 1280, 994}, {160, 257, 960, 540}},
    {"1920x1080_left60", {0, 0, 1920, 1080}, {60, 0, 1860, 1080}, {510, 270, 960, 540}},
};

class StartupGeometry : public PeerTest, public testing::WithParamInterface<DesktopCase> {};

TEST_P(StartupGeometry, RulerAndPanelAreCentredInTheWorkArea) {
    const DesktopCase& d = GetParam();
    ASSERT_EQ(screen_rect(x), d.screen) << "the desktop is not the one this case is for";
    ASSERT_EQ(work_area(x), d.work);
    EXPECT_EQ(geometry(x, ruler), d.ruler);
    EXPECT_EQ(frame_extents(x, ruler), (FrameExtents{0, 0, 0, 0})) << "the ruler has a window manager frame";

    const std::optional<FrameExtents> panel_frame = frame_extents(x, panel);
    ASSERT_TRUE(panel_frame);
    EXPECT_GT(panel_frame->top, 0) << "the panel has no title bar from the window manager";
    // Inside the work area and centred across it.
    const Rect outer = outer_geometry(x, panel);
    EXPECT_GE(outer.y, d.work.y) << "panel " << to_string(outer);
    EXPECT_LE(outer.y + outer.height, d.work.y + d.work.height) << "panel " << to_string(outer);
    EXPECT_NEAR(outer.x + outer.width / 2, d.work.x + d.work.width / 2, 1) << "panel " << to_string(outer);
}

INSTANTIATE_TEST_SUITE_P(Desktops, StartupGeometry, testing::ValuesIn(desktops),
                         [](const testing::TestParamInfo<DesktopCase>& info) { return std::string(info.param.name); });

TEST_F(PeerTest, WindowsCarryTheirNamesClassStateAndOpacity) {
    const std::string title = ruler_title(960, 540);
    EXPECT_EQ(wm_name(x, ruler), title);
    EXPECT_EQ(net_wm_name(x, ruler), title);
    EXPECT_EQ(net_wm_name(x, panel), panel_title);
    for (Window w : {ruler, panel}) {
        EXPECT_EQ(wm_class(x, w), (WmClass{peer_instance, peer_class})) << hex(w);
        const std::vector<std::string> state = net_wm_state(x, w);
        EXPECT_NE(std::find(state.begin(), state.end(), "_NET_WM_STATE_ABOVE"), state.end()) << hex(w);
        EXPECT_EQ(client_pid(x, w), program.pid());
    }
    EXPECT_EQ(opacity(x, ruler), opacity_150);
    EXPECT_EQ(opacity(x, panel), std::nullopt) << "the panel is opaque";
    const std::optional<XSizeHints> hints = normal_hints(x, ruler);
    ASSERT_TRUE(hints);
    EXPECT_TRUE(hints->flags & (USPosition | PPosition)) << "the ruler does not ask for its own position";
}

TEST_F(PeerTest, TitleFollowsResizesAskedOfTheWindow) {
    const Rect start = geometry(x, ruler);
    for (const auto& [w, h] : {std::pair{500, 300}, {1300, 700}, {321, 123}, {960, 540}}) {
        move_resize(x, ruler, {start.x, start.y, w, h});
        EXPECT_EQ(wait_ruler_size(w, h), ruler_title(w, h));
    }
}

TEST_F(PeerTest, DraggingThePanelFrameCornerResizesAndRepaintsIt) {
    const Rect before = geometry(x, panel);
    const Rect frame = outer_geometry(x, panel);
    const int corner_x = frame.x + frame.width - 2, corner_y = frame.y + frame.height - 2;
    input.drag(corner_x, corner_y, corner_x + 120, corner_y + 60);
    ASSERT_TRUE(wait_until(x, [&] {
        const Rect now = geometry(x, panel);
        return now.width == before.width + 120 && now.height == before.height + 60;
    }, 3000ms)) << "panel is " << to_string(geometry(x, panel)) << ", was " << to_string(before);
    const Rect grown = geometry(x, panel);
    const Rect new_corner{grown.x + grown.width - 40, grown.y + grown.height - 20, 30, 10};
    EXPECT_TRUE(wait_until(x, [&] {
        const Image shot = screenshot(x, new_corner);
        return std::all_of(shot.pixels.begin(), shot.pixels.end(), [](std::uint32_t p) { return p == panel_fill; });
    }, 3000ms)) << "the grown part of the panel was not painted";
}

TEST_F(PeerTest, EscapeEndsItWhenReleased) {
    activate(x, ruler);
    input.press_key(XK_Escape);
    EXPECT_EQ(program.wait_exit(300ms), std::nullopt) << "it ended on the press";
    input.release_key(XK_Escape);
    EXPECT_EQ(program.wait_exit(3000ms), 0);
}

TEST_F(PeerTest, AltF4OnEitherWindowEndsIt) {
    // Each window in its own run of the peer.
    for (int run = 0; run < 2; ++run) {
        ProgramOnDesktop other({peer_program()});
        activate(x, run == 0 ? other.ruler : other.panel);
        input.tap({XK_Alt_L, XK_F4});
        EXPECT_EQ(other.program.wait_exit(3000ms), 0) << (run == 0 ? "ruler" : "panel");
    }
}

// The driver's input as a window of its own receives it, read on a second connection.
class DriverInput : public testing::Test {
protected:
    Connection x;
    Connection observer;
    Rect area{100, 100, 200, 150};
    Window target = make_target();

    Window make_target() {
        XSetWindowAttributes a{};
        a.override_redirect = True;
        a.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask;
        Display* d = observer.display();
        const Window w = XCreateWindow(d, observer.root(), area.x, area.y, unsigned(area.width), unsigned(area.height),
                                       0, CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWEventMask, &a);
        XMapRaised(d, w);
        const bool focused = wait_until(observer, [&] {
            XSetInputFocus(d, w, RevertToParent, CurrentTime);
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(d, &focus, &revert);
            return focus == w;
        }, 3000ms);
        if (!focused) throw DriverError("the input window " + hex(w) + " did not get the keyboard focus");
        return w;
    }

    // The next input event of the target window, or nothing within a second.
    std::optional<XEvent> next_event() {
        Display* d = observer.display();
        const long mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask;
        for (int tries = 0; tries < 100; ++tries) {
            XEvent e;
            if (XCheckWindowEvent(d, target, mask, &e)) return e;
            pollfd fd{ConnectionNumber(d), POLLIN, 0};
            poll(&fd, 1, 10);
        }
        return std::nullopt;
    }
};

TEST_F(DriverInput, KeysArriveAsTheirKeysyms) {
    Input input(x);
    for (KeySym key : {XK_Escape, XK_Right, XK_Left, XK_Page_Up, XK_Home, XK_End}) {
        input.tap({key});
        for (int type : {KeyPress, KeyRelease}) {
            std::optional<XEvent> e = next_event();
            ASSERT_TRUE(e) << XKeysymToString(key) << " did not arrive";
            EXPECT_EQ(e->type, type) << XKeysymToString(key);
            EXPECT_EQ(XLookupKeysym(&e->xkey, 0), key) << XKeysymToString(key);
        }
    }
}

// A key another client holds (as a window manager holds its shortcuts) is told apart
// from one nobody holds, with or without Caps Lock and Num Lock, and asking takes nothing.
TEST_F(DriverInput, TellsAKeyAnotherClientHoldsFromAFreeOne) {
    Input input(x);
    Display* d = observer.display();
    const int f9 = XKeysymToKeycode(d, XK_F9);
    for (unsigned locks : {0u, unsigned(LockMask), unsigned(Mod2Mask), unsigned(LockMask | Mod2Mask)})
        XGrabKey(d, f9, Mod1Mask | locks, target, False, GrabModeAsync, GrabModeAsync);
    XSync(d, False);
    EXPECT_TRUE(input.grabbed_elsewhere(target, XK_F9, Mod1Mask));
    EXPECT_FALSE(input.grabbed_elsewhere(target, XK_F9, ShiftMask));
    EXPECT_FALSE(input.grabbed_elsewhere(x.root(), XK_F9, Mod1Mask)) << "a grab holds on its own window only";
    ErrorTrap trap(observer);
    XGrabKey(d, f9, ShiftMask, target, False, GrabModeAsync, GrabModeAsync);
    EXPECT_NO_THROW(trap.check("grabbing Shift+F9 after the driver asked for it")) << "asking left a grab behind";
}

TEST_F(DriverInput, PointerButtonsAndWheelArriveWherePointed) {
    Input input(x);
    input.move_pointer(area.x + 30, area.y + 40);
    Window root = 0, child = 0;
    int root_x = 0, root_y = 0, win_x = 0, win_y = 0;
    unsigned mask = 0;
    XQueryPointer(x.display(), x.root(), &root, &child, &root_x, &root_y, &win_x, &win_y, &mask);
    EXPECT_EQ(std::pair(root_x, root_y), std::pair(area.x + 30, area.y + 40));

    input.press_button(Button1);
    input.release_button(Button1);
    input.turn_wheel(2);
    input.turn_wheel(-1);
    for (unsigned button : {Button1, Button4, Button4, Button5}) {
        for (int type : {ButtonPress, ButtonRelease}) {
            std::optional<XEvent> e = next_event();
            ASSERT_TRUE(e) << "button " << button << " did not arrive";
            EXPECT_EQ(e->type, type);
            EXPECT_EQ(e->xbutton.button, button);
            EXPECT_EQ(std::pair(e->xbutton.x, e->xbutton.y), std::pair(30, 40));
        }
    }
}

// A window manager's click-to-focus grab as xfwm4 holds one on every client window: every
// button of `w` grabbed synchronously, so that the pointer freezes at each press until this
// client, `delay` later, lets the press through to the window. On a connection and a
// thread of its own, until destroyed.
class SlowClickToFocus {
public:
    SlowClickToFocus(Window w, Milliseconds delay) : delay_(delay) {
        XGrabButton(wm_.display(), AnyButton, AnyModifier, w, False, ButtonPressMask, GrabModeSync, GrabModeAsync,
                    None, None);
        XSync(wm_.display(), False);
        thread_ = std::thread([this] { answer_presses(); });
    }
    ~SlowClickToFocus() {
        stop_ = true;
        thread_.join();
    }

private:
    void answer_presses() {
        Display* d = wm_.display();
        while (!stop_) {
            pollfd fd{ConnectionNumber(d), POLLIN, 0};
            if (XPending(d) == 0) poll(&fd, 1, 10);
            while (XPending(d) > 0) {
                XEvent e;
                XNextEvent(d, &e);
                if (e.type != ButtonPress) continue;
                std::this_thread::sleep_for(delay_);
                XAllowEvents(d, ReplayPointer, CurrentTime);
                XFlush(d);
            }
        }
    }

    Connection wm_;
    Milliseconds delay_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// While a window manager holds the pointer frozen, a release returns only once the server's
// pointer has taken it in: a second press of the same button sent before then would be lost
// with the release before it. Two quick notches reach the window as two.
TEST_F(DriverInput, AReleaseWaitsForAFrozenPointerToTakeItIn) {
    SlowClickToFocus wm(target, 100ms);
    Input input(x);
    input.move_pointer(area.x + 30, area.y + 40);
    for (int notch = 1; notch <= 2; ++notch) {
        input.press_button(Button5);
        input.release_button(Button5);
        Window root = 0, child = 0;
        int root_x = 0, root_y = 0, win_x = 0, win_y = 0;
        unsigned mask = 0;
        XQueryPointer(x.display(), x.root(), &root, &child, &root_x, &root_y, &win_x, &win_y, &mask);
        EXPECT_EQ(mask & Button5Mask, 0u) << "notch " << notch << ": the release was not taken in yet";
    }
    for (int notch = 1; notch <= 2; ++notch) {
        for (int type : {ButtonPress, ButtonRelease}) {
            std::optional<XEvent> e = next_event();
            ASSERT_TRUE(e) << "notch " << notch << " did not arrive";
            EXPECT_EQ(e->type, type);
            EXPECT_EQ(e->xbutton.button, unsigned(Button5));
        }
    }
}

// A press and its release while another client holds every button of the root grabbed
// synchronously and never lets a press through; the grab goes with that client.
void release_into_a_frozen_pointer(Connection& x) {
    Connection wm;
    XGrabButton(wm.display(), AnyButton, AnyModifier, wm.root(), False, ButtonPressMask, GrabModeSync, GrabModeAsync,
                None, None);
    XSync(wm.display(), False);
    Input input(x);
    input.press_button(Button1);
    input.release_button(Button1);
}

// Each failure throws a DriverError whose message names what failed.
TEST(DriverErrors, NameWhatFailed) {
    Connection x;
    Connection other;
    const Window gone = XCreateSimpleWindow(other.display(), other.root(), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(other.display(), gone);
    XSync(other.display(), False);
    Process dies_by_signal{{"sh", "-c", "kill -9 $$"}};

    const struct {
        const char* what;
        std::function<void()> call;
        std::string named;
    } cases[] = {
        {"a window that is gone", [&] { wm_name(x, gone); }, "WM_NAME of window " + hex(gone)},
        {"its geometry", [&] { geometry(x, gone); }, "geometry of window " + hex(gone)},
        {"no such window", [&] { wait_for_window(x, {.title = "no such title"}, 200ms); }, "no such title"},
        {"a missing program", [&] { Process p{{"/nonexistent/orv-program"}}; }, "/nonexistent/orv-program"},
        {"a signal", [&] { dies_by_signal.wait_exit(3000ms); }, "signal 9"},
        {"off the screen", [&] { screenshot(x, {1900, 1000, 100, 100}); }, "not inside the screen"},
        {"a key no key gives", [&] { Input(x).press_key(XK_braille_dot_1); }, "braille_dot_1"},
        {"a pointer that stays frozen", [&] { release_into_a_frozen_pointer(x); }, "button 1 is still held"},
        {"an empty size", [&] { move_resize(x, x.root(), {0, 0, 0, 10}); }, "sizes must be positive"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const DriverError& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

// What a process writes to its standard error reaches the tests' handler when it is
// destroyed, unless it was allowed; what it writes to its standard output does not.
TEST(DriverErrors, WordsOnAProgramsStandardErrorAreHandedOn) {
    std::vector<std::string> seen;
    const Process::StandardErrorHandler tests_handler = Process::on_standard_error(
        [&](const std::string& program, const std::string& text) { seen.push_back(program + ": " + text); });
    for (const auto& [command, allowed] : {std::pair{"echo oops >&2; echo and more >&2", false},
                                           {"echo fine", false}, {"echo diagnostic >&2", true}}) {
        Process p{{"sh", "-c", command}};
        if (allowed) p.allow_standard_error();
        EXPECT_EQ(p.wait_exit(3000ms), 0) << command;
    }
    Process::on_standard_error(tests_handler);
    EXPECT_EQ(seen, std::vector<std::string>{"sh: oops\nand more\n"});
}

// With a compositor, the ruler over a solid background shows the blend of the two at
// its opacity, and the background shows beside it.
TEST_F(PeerTest, OpacityOnScreen) {
    constexpr std::uint32_t background = 0xD03030;
    const SolidWindow behind(x, screen_rect(x), background);
    const Rect r = geometry(x, ruler);
    const std::uint32_t expected = blend(ruler_fill, background, 150);
    const Rect inside{r.x + r.width / 2 - 10, r.y + r.height / 2 - 10, 20, 20};
    const Rect beside{r.x - 30, r.y + 10, 20, 20};
    auto shows = [&](const Rect& area, std::uint32_t colour) {
        const Image shot = screenshot(x, area);
        return std::all_of(shot.pixels.begin(), shot.pixels.end(),
                           [&](std::uint32_t p) { return channel_distance(p, colour) <= 3; });
    };
    EXPECT_TRUE(wait_until(x, [&] { return shows(inside, expected) && shows(beside, background); }, 3000ms))
        << std::hex << "inside reads " << screenshot(x, inside).at(0, 0) << ", expected " << expected
        << "; beside reads " << screenshot(x, beside).at(0, 0);
}

}  // namespace
}  // namespace orv::x11
