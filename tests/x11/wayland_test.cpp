// The native program under XWayland in a Wayland compositor's session (mutter's or KWin's,
// made by scripts/wayland-desktop.sh), as a GNOME or KDE user of such a session meets it:
// where it opens and what the compositor is told, its opacity and minimising as the
// compositor's own screenshots show them over a known desktop, resizing and moving it by
// its own frame (quick clicks included), its arrow keys and the clipboard as X and Wayland
// programs read it, and ending it by a key and by the panel's close button. Keys reach the program through XTEST; the compositor's frames, moves and resizes
// follow only the compositor's own pointer, driven through the session's pointer command.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "driver/clipboard.h"
#include "driver/compositor.h"
#include "driver/connection.h"
#include "driver/input.h"
#include "driver/process.h"
#include "driver/program.h"
#include "driver/screen.h"
#include "driver/windows.h"
#include "peer.h"

namespace orv::x11 {
namespace {

constexpr std::uint32_t kFace = 0xF0F0F0;      // the program's face colour
constexpr std::uint32_t kDesktop = 0x2878C8;   // the desktop beneath everything
// A compositor's screenshot can take a second or more: the screen is watched for longer.
constexpr Milliseconds kScreenTimeout = 15000ms;

bool has_state(Connection& x, Window w, const char* state) {
    const std::vector<std::string> states = net_wm_state(x, w);
    return std::find(states.begin(), states.end(), state) != states.end();
}

// The desktop beneath everything is made first, so that the program's windows open over it.
class InCompositorSession : public testing::Test, public ProgramOnDesktop {
protected:
    InCompositorSession()
        : ProgramOnDesktop({program_path()}, [](Connection& x) {
              return std::make_shared<SolidWindow>(x, screen_rect(x), kDesktop, SolidWindow::Kind::Desktop);
          }) {}

    // The ruler's face right of its picture, and the panel's label right of its text.
    Rect ruler_face() {
        const Rect g = geometry(x, ruler);
        return {g.x + g.width - 200, g.y + 60, 150, g.height - 100};
    }
    Rect panel_face() {
        const Rect g = geometry(x, panel);
        return {g.x + g.width - 30, g.y + 4, 20, 20};
    }

    // Waits until every pixel of `area` on the compositor's screen is within 3 of one colour,
    // that `wanted` accepts; says what was seen last.
    template <class Wanted>
    testing::AssertionResult screen_shows(const Rect& area, Wanted wanted, const std::string& what) {
        std::uint32_t seen = 0;
        bool uniform = false;
        const bool ok = wait_until(x, [&] {
            const Image shot = screenshot(x, area);
            seen = shot.at(shot.width / 2, shot.height / 2);
            uniform = std::all_of(shot.pixels.begin(), shot.pixels.end(),
                                  [&](std::uint32_t p) { return channel_distance(p, seen) <= 3; });
            return uniform && wanted(seen);
        }, kScreenTimeout, 200ms);
        if (ok) return testing::AssertionSuccess();
        return testing::AssertionFailure() << to_string(area) << " shows " << hex(seen)
                                           << (uniform ? "" : " among other colours") << ", not " << what;
    }
    testing::AssertionResult screen_shows(const Rect& area, std::uint32_t want) {
        return screen_shows(area, [&](std::uint32_t seen) { return channel_distance(seen, want) <= 3; }, hex(want));
    }
    // The one colour `area` shows once it is uniform and the same on two screenshots running,
    // so that no window's opening animation is taken for it.
    std::uint32_t colour_of(const Rect& area) {
        std::optional<std::uint32_t> last;
        std::uint32_t seen = 0;
        EXPECT_TRUE(screen_shows(area, [&](std::uint32_t c) {
            const bool settled = last && channel_distance(*last, c) <= 3;
            last = seen = c;
            return settled;
        }, "one settled colour"));
        return seen;
    }
};

TEST_F(InCompositorSession, OpensAtHalfTheScreenCentredTitledAndAboveWithThePanelBeneath) {
    // No panel of the desktop's takes room here: the work area is the whole screen.
    const Rect screen = screen_rect(x);
    const Rect want{screen.width / 4, screen.height / 4, screen.width / 2, screen.height / 2};
    EXPECT_EQ(to_string(geometry(x, ruler)), to_string(want));
    std::string title;
    EXPECT_TRUE(wait_until(x, [&] {
        title = wm_name(x, ruler).value_or("(no WM_NAME)");
        return title == ruler_title(want.width, want.height) && net_wm_name(x, ruler) == title;
    }, 3000ms)) << title;
    for (Window w : {ruler, panel}) EXPECT_TRUE(has_state(x, w, "_NET_WM_STATE_ABOVE")) << hex(w);
    // The panel's frame begins beneath the ruler, once the compositor has said how large the
    // frame is.
    Rect outer;
    EXPECT_TRUE(wait_until(x, [&] {
        outer = outer_geometry(x, panel);
        return outer.x == want.x && outer.y == want.y + want.height;
    }, 3000ms)) << "the panel's frame is at " << to_string(outer);
    EXPECT_EQ(geometry(x, panel).width, 341);
    EXPECT_EQ(geometry(x, panel).height, 65);
}

// What the compositor shows: the face at 150/255 over the desktop from the first
// appearance, then opaque and almost clear as the slider goes to its ends.
TEST_F(InCompositorSession, TheScreenShowsTheRulerBlendedWithTheDesktopAtEachOpacity) {
    EXPECT_TRUE(screen_shows(ruler_face(), blend(kFace, kDesktop, 150))) << "at 150, as it first appears";
    activate(x, panel);
    input.tap({XK_End});
    EXPECT_TRUE(screen_shows(ruler_face(), kFace)) << "at 255";
    input.tap({XK_Home});
    EXPECT_TRUE(screen_shows(ruler_face(), blend(kFace, kDesktop, 10))) << "at 10";
}

// Minimising the panel, the one taskbar entry, as a taskbar asks (WM_CHANGE_STATE); a
// taskbar restores it by activating it.
TEST_F(InCompositorSession, MinimisingThePanelTakesBothWindowsOffTheScreenAndRestoringBringsBothBack) {
    const Rect ruler_area = ruler_face(), panel_area = panel_face();
    const std::uint32_t ruler_shown = colour_of(ruler_area), panel_shown = colour_of(panel_area);
    ASSERT_GT(channel_distance(ruler_shown, kDesktop), 3) << "the ruler is not seen over the desktop to begin with";
    XIconifyWindow(x.display(), panel, DefaultScreen(x.display()));
    XFlush(x.display());
    EXPECT_TRUE(screen_shows(panel_area, kDesktop)) << "the panel is still on the screen";
    EXPECT_TRUE(screen_shows(ruler_area, kDesktop)) << "the ruler is still on the screen";
    activate(x, panel);
    EXPECT_TRUE(screen_shows(panel_area, panel_shown)) << "the panel did not come back";
    EXPECT_TRUE(screen_shows(ruler_area, ruler_shown)) << "the ruler did not come back as it was";
    EXPECT_TRUE(program.running());
}

// A hand's pause between two steps of a gesture, which a compositor may need.
void hand_pause() { std::this_thread::sleep_for(50ms); }

// The compositor's own pointer, where the session offers one; without it these tests skip.
class WithTheCompositorsPointer : public InCompositorSession {
protected:
    std::unique_ptr<CompositorPointer> pointer;

    void SetUp() override {
        const std::optional<std::string> command = CompositorPointer::command();
        if (!command) GTEST_SKIP() << "this session offers no way to drive the compositor's pointer";
        pointer = std::make_unique<CompositorPointer>(*command);
    }
    void press_at(int px, int py) {
        pointer->move(px, py);
        hand_pause();
        pointer->press(Button1);
        hand_pause();  // the compositor takes the pointer over from the press
    }
    // Waits for the ruler to be `want`, titled for its size. With a button held at `resting`,
    // the hand there stays on the pointer: KWin drops every move of the pointer while it waits
    // for the program to draw the last size it gave (window.cpp, updateInteractiveMoveResize,
    // isWaitingForInteractiveResizeSync) and then draws that size, not the pointer's; a moving
    // hand's next move brings the rest, a hand at rest moves no more. So the pointer is put
    // where it rests again each quarter of a second, as the next move a hand would make.
    testing::AssertionResult ruler_becomes(const Rect& want, std::optional<std::pair<int, int>> resting = {}) {
        Rect seen;
        std::string title;
        auto next_move = std::chrono::steady_clock::now() + 250ms;
        if (wait_until(x, [&] {
                seen = geometry(x, ruler);
                title = wm_name(x, ruler).value_or("(no WM_NAME)");
                if (seen == want && title == ruler_title(want.width, want.height)) return true;
                if (resting && std::chrono::steady_clock::now() >= next_move) {
                    pointer->move(resting->first, resting->second);
                    next_move = std::chrono::steady_clock::now() + 250ms;
                }
                return false;
            }, 3000ms))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the ruler is " << to_string(seen) << ", titled \"" << title
                                           << "\", not " << to_string(want);
    }
};

// The frame's bottom-right corner, through sizes smaller than any usual minimum; the title
// follows, the panel stays where it was.
TEST_F(WithTheCompositorsPointer, TheTitleFollowsAResizeByTheFrameAndThePanelStays) {
    const Rect start = geometry(x, ruler), placed = outer_geometry(x, panel);
    press_at(start.x + start.width - 2, start.y + start.height - 2);
    int w0 = start.width, h0 = start.height;
    for (const auto& [w, h] : {std::pair{700, 400}, {300, 160}, {40, 20}}) {
        for (int step = 1; step <= 5; ++step) {  // as a hand moves, not in one leap
            pointer->move(start.x + w0 + (w - w0) * step / 5 - 2, start.y + h0 + (h - h0) * step / 5 - 2);
            hand_pause();
        }
        w0 = w;
        h0 = h;
        EXPECT_TRUE(ruler_becomes({start.x, start.y, w, h}, std::pair{start.x + w - 2, start.y + h - 2}))
            << "during the drag to " << w << "x" << h;
    }
    pointer->release(Button1);
    EXPECT_TRUE(ruler_becomes({start.x, start.y, 40, 20})) << "after the drag";
    EXPECT_EQ(outer_geometry(x, panel), placed) << "the panel never follows";
}

TEST_F(WithTheCompositorsPointer, DraggingTheTitleBarMovesTheRulerAndNotThePanel) {
    const Rect start = geometry(x, ruler), placed = outer_geometry(x, panel);
    press_at(start.x + 200, start.y + 12);
    for (int step = 1; step <= 5; ++step) {
        pointer->move(start.x + 200 - 30 * step, start.y + 12 - 20 * step);
        hand_pause();
    }
    pointer->release(Button1);
    EXPECT_TRUE(ruler_becomes({start.x - 150, start.y - 100, start.width, start.height}));
    EXPECT_EQ(outer_geometry(x, panel), placed);
}

// A press and release at once on the title bar or the frame starts nothing: the ruler does
// not follow the pointer afterwards with no button held.
struct QuickClick {
    const char* name;
    int (*x)(const Rect& ruler);
    int (*y)(const Rect& ruler);
};
void PrintTo(const QuickClick& q, std::ostream* os) { *os << q.name; }

class QuickClicks : public WithTheCompositorsPointer, public testing::WithParamInterface<QuickClick> {};

TEST_P(QuickClicks, LeaveTheRulerWhereAndAsItWas) {
    const Rect start = geometry(x, ruler);
    const int px = GetParam().x(start), py = GetParam().y(start);
    pointer->move(px, py);
    hand_pause();
    pointer->click(Button1);
    for (int step = 1; step <= 5; ++step) {
        pointer->move(px - 20 * step, py - 12 * step);
        hand_pause();
    }
    EXPECT_FALSE(wait_until(x, [&] { return geometry(x, ruler) != start; }, 1000ms))
        << "the ruler followed the pointer to " << to_string(geometry(x, ruler));
    pointer->click(Button1);  // ends any drag that did start
}

const QuickClick quick_clicks[] = {
    {"OnTheTitleBar", [](const Rect& r) { return r.x + 200; }, [](const Rect& r) { return r.y + 12; }},
    {"OnTheFramesCorner", [](const Rect& r) { return r.x + r.width - 2; },
     [](const Rect& r) { return r.y + r.height - 2; }},
};
INSTANTIATE_TEST_SUITE_P(Ways, QuickClicks, testing::ValuesIn(quick_clicks),
                         [](const testing::TestParamInfo<QuickClick>& i) { return std::string(i.param.name); });

// The arrow keys, one after another: the ruler moves and sizes as the compositor has it, the
// title following each size.
TEST_F(InCompositorSession, TheArrowKeysMoveAndSizeTheRuler) {
    activate(x, ruler);
    const Rect s = geometry(x, ruler);
    const struct {
        std::vector<KeySym> chord;
        Rect want;
    } steps[] = {
        {{XK_Right}, {s.x + 1, s.y, s.width, s.height}},
        {{XK_Shift_L, XK_Down}, {s.x + 1, s.y + 10, s.width, s.height}},
        {{XK_Control_L, XK_Right}, {s.x + 1, s.y + 10, s.width + 1, s.height}},
        {{XK_Control_L, XK_Shift_L, XK_Up}, {s.x + 1, s.y + 10, s.width + 1, s.height - 10}},
    };
    for (const auto& step : steps) {
        input.tap(step.chord);
        EXPECT_TRUE(wait_until(x, [&] { return geometry(x, ruler) == step.want; }, 3000ms))
            << XKeysymToString(step.chord.back()) << ": " << to_string(geometry(x, ruler)) << ", wanted "
            << to_string(step.want);
        const std::string title = ruler_title(step.want.width, step.want.height);
        EXPECT_TRUE(wait_until(x, [&] { return wm_name(x, ruler) == title; }, 3000ms)) << wm_name(x, ruler).value_or("");
    }
}

// The clipboard manager the session has: mutter keeps the clipboard itself; under KWin's
// session (no Klipper here) the test tree's small one runs on XWayland.
bool session_keeps_clipboard() {
    const char* compositor = std::getenv("ORV_COMPOSITOR_SESSION");
    return compositor && std::string(compositor) == "mutter";
}

// Ctrl+C in the ruler: X programs read the size from the program, and still read it once
// the program has ended, from the session's clipboard manager; mutter's once it has read
// the text, which it does of its own accord some time after the copy (driver/clipboard.h).
TEST_F(InCompositorSession, CtrlCPutsTheSizeOnTheClipboardWhichOutlivesTheProgram) {
    const std::unique_ptr<Process> manager =
        session_keeps_clipboard() ? nullptr : clipboard_manager_unless_one_runs(x, ORV_CLIPBOARD_MANAGER);
    const std::unique_ptr<WindowManagerReads> reads =
        session_keeps_clipboard() ? std::make_unique<WindowManagerReads>() : nullptr;
    const Rect g = geometry(x, ruler);
    const std::string want = std::to_string(g.width) + "/" + std::to_string(g.height) + " px";
    activate(x, ruler);
    input.tap({XK_Control_L, XK_c});
    EXPECT_EQ(wait_for_text(x, want, [] { return x_clipboard(); }), want);
    if (reads) {
        ASSERT_TRUE(reads->wait_for(2, 10000ms)) << "mutter never read the targets and the text";
    }
    input.tap({XK_Escape});
    EXPECT_EQ(program.wait_exit(5000ms), std::optional<int>(0));
    EXPECT_EQ(wait_for_text(x, want, [] { return x_clipboard(); }), want) << "after the end";
}

// Wayland programs read the X clipboard through the compositor, which passes it on: the
// size copied in the panel. wl-paste needs a seat with a keyboard, which mutter's headless
// session lacks (and mutter offers Wayland programs no other way to the clipboard): there
// the test says so and is skipped. Once the program has ended, KWin did not pass on the text
// that the test tree's manager (an X client without a window shown) kept: there it is for X
// programs alone, and a Plasma desktop's own clipboard manager is a Wayland program.
TEST_F(InCompositorSession, WaylandProgramsReadTheCopiedSize) {
    const WaylandPaste before = wayland_clipboard();
    if (!before.read && before.text.find("no keyboard") != std::string::npos)
        GTEST_SKIP() << "wl-paste: " << before.text;
    const Rect g = geometry(x, ruler);
    const std::string want = std::to_string(g.width) + "/" + std::to_string(g.height) + " px";
    activate(x, panel);
    input.tap({XK_Control_L, XK_c});
    // X programs first: the copy was made and is served, whatever the compositor then does.
    ASSERT_EQ(wait_for_text(x, want, [] { return x_clipboard(); }), want) << "X programs do not read it";
    const auto wayland_text = [] {
        const WaylandPaste paste = wayland_clipboard();
        return paste.read ? std::optional<std::string>(paste.text) : std::nullopt;
    };
    EXPECT_EQ(wait_for_text(x, want, wayland_text), want)
        << "wl-paste: " << wayland_clipboard().text << "; X programs read " << x_clipboard().value_or("nothing");
}

// Ending the program, one program each.
struct Ending {
    const char* name;
    void (*end)(InCompositorSession& t);
};
void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

class EndingInCompositorSession : public InCompositorSession, public testing::WithParamInterface<Ending> {
public:
    using InCompositorSession::input;
    using InCompositorSession::panel;
    using InCompositorSession::ruler;
    using InCompositorSession::x;
};

TEST_P(EndingInCompositorSession, EndsTheProgramWithExitCodeZero) {
    GetParam().end(*this);
    if (IsSkipped()) return;
    EXPECT_EQ(program.wait_exit(5000ms), std::optional<int>(0));
}

const Ending endings[] = {
    {"EscInTheRuler", [](InCompositorSession& t) {
         auto& e = static_cast<EndingInCompositorSession&>(t);
         activate(e.x, e.ruler);
         e.input.tap({XK_Escape});
     }},
    {"ThePanelsCloseButton", [](InCompositorSession& t) {
         auto& e = static_cast<EndingInCompositorSession&>(t);
         const std::optional<std::string> command = CompositorPointer::command();
         if (!command) GTEST_SKIP() << "this session offers no way to drive the compositor's pointer";
         CompositorPointer pointer(*command);
         const Rect frame = outer_geometry(e.x, e.panel);
         const FrameExtents ext = frame_extents(e.x, e.panel).value_or(FrameExtents{});
         // The close button ends the title bar on its right. The pointer comes to it from
         // the title and rests there before the press, as a hand's does: mutter does not
         // always take a press that follows the pointer's arrival at once as a press on it.
         const int button_x = frame.x + frame.width - 12, button_y = frame.y + int(ext.top) / 2;
         pointer.move(button_x - 40, button_y);
         hand_pause();
         pointer.move(button_x, button_y);
         std::this_thread::sleep_for(300ms);
         pointer.press(Button1);
         hand_pause();
         pointer.release(Button1);
     }},
};
INSTANTIATE_TEST_SUITE_P(Ways, EndingInCompositorSession, testing::ValuesIn(endings),
                         [](const testing::TestParamInfo<Ending>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace orv::x11
