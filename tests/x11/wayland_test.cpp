// The native program under XWayland in a Wayland compositor's session (mutter's or KWin's,
// made by scripts/wayland-desktop.sh), as a GNOME or KDE user of such a session meets it:
// where it opens and what the compositor is told, its opacity and minimising as the
// compositor's own screenshots show them over a known desktop, and ending it by a key and
// by the panel's close button. Keys reach the program through XTEST; the compositor's frames
// follow only the compositor's own pointer, driven through the session's pointer command.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "driver/compositor.h"
#include "driver/connection.h"
#include "driver/input.h"
#include "driver/process.h"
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

class InCompositorSession : public testing::Test {
protected:
    Connection x;
    SolidWindow desktop{x, screen_rect(x), kDesktop, SolidWindow::Kind::Desktop};
    Input input{x};
    Process program{{program_path()}};
    Window ruler = wait_for_window(x, {.pid = program.pid(), .title_prefix = "Orvanthelix:", .viewable = true});
    Window panel = wait_for_window(x, {.pid = program.pid(), .title = panel_title, .viewable = true});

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
    // One colour read from the middle of `area` once it is uniform.
    std::uint32_t colour_of(const Rect& area) {
        std::uint32_t seen = 0;
        EXPECT_TRUE(screen_shows(area, [&](std::uint32_t c) { return seen = c, true; }, "one colour"));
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
    const Rect outer = outer_geometry(x, panel);
    EXPECT_EQ(outer.x, want.x);
    EXPECT_EQ(outer.y, want.y + want.height) << "the panel's frame begins beneath the ruler";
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
         // The close button ends the title bar on its right.
         pointer.move(frame.x + frame.width - 12, frame.y + int(ext.top) / 2);
         pointer.press(Button1);
         pointer.release(Button1);
     }},
};
INSTANTIATE_TEST_SUITE_P(Ways, EndingInCompositorSession, testing::ValuesIn(endings),
                         [](const testing::TestParamInfo<Ending>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace orv::x11
