// The native program as a user meets it on an X desktop, read only through the X server,
// under whichever window manager the desktop runs (window_managers.h): where its windows
// open on several desktops, one monitor or two, and what the window manager is told of
// them, the title following a real drag of the frame, the panel staying put, the readout
// on the screen compared with the toolkit's own rendering of the text, the slider by
// keys, pointer and wheel with the opacity following, minimising both windows as one,
// and every way to end the program, with nothing on standard error.
#include <gtest/gtest.h>  // before Xlib, whose None would clash with it

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <poll.h>
#include <sys/wait.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "driver/clipboard.h"
#include "driver/connection.h"
#include "driver/input.h"
#include "driver/process.h"
#include "driver/program.h"
#include "driver/properties.h"
#include "driver/screen.h"
#include "driver/sway.h"
#include "desktop_client.h"
#include "driver/windows.h"
#include "peer.h"
#include "window_managers.h"

// The slider's layout as the toolkit has it, and the readout as the test sets it itself,
// through headers free of Xlib.
#include "expected_text.h"
#include "program_rendering.h"

namespace orv::x11 {
namespace {

constexpr std::uint32_t kFace = 0xF0F0F0;  // the face colour the program fills with
constexpr std::uint32_t kOpacity150 = 0x96969696;
// The panel's client area at 96 pixels per inch: the label above the slider.
constexpr Rect kLabel{0, 0, 341, 36}, kSlider{0, 36, 341, 29};

std::string size_text(int w, int h) { return std::to_string(w) + "/" + std::to_string(h) + " px"; }

std::string read_file(const std::string& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "r")) {
        char buffer[512];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

class ProgramTest : public testing::Test, public ProgramOnDesktop {
protected:
    ProgramTest() : ProgramOnDesktop({program_path()}) {}

    // A window manager may map a window before it has put it in its place (KWin maps the
    // ruler's frame at 0,0 and moves it after), and a compositing one shows it some time
    // after it is mapped (mutter, which takes no click on a frame it does not show yet):
    // each test starts once the panel's frame lies directly beneath the ruler and the
    // panel's face is on the screen, or after three seconds, for the tests to tell. With
    // no window manager, nothing frames the panel.
    void SetUp() override {
        const bool unframed = window_manager().name == "none";
        wait_until(x, [&] {
            const Rect r = framed_geometry(x, ruler), p = geometry(x, panel);
            const std::optional<FrameExtents> e = unframed ? FrameExtents{} : frame_extents(x, panel);
            if (!e || p.x - e->left != r.x || p.y - e->top != r.y + r.height) return false;
            const Image corner = screenshot(x, {p.x + 2, p.y + 2, 4, 4});
            return std::all_of(corner.pixels.begin(), corner.pixels.end(),
                               [](std::uint32_t px) { return channel_distance(px, kFace) <= 8; });
        }, 3000ms);
    }

    // Waits until the ruler's title and the panel's readout name the ruler's outer size
    // (with the frame a window manager may add round it all the same); the title last seen.
    std::string wait_title_matches_size() {
        std::string seen;
        wait_until(x, [&] {
            const Rect g = framed_geometry(x, ruler);
            seen = wm_name(x, ruler).value_or("(no WM_NAME)");
            return seen == ruler_title(g.width, g.height) && net_wm_name(x, ruler) == seen;
        }, 3000ms);
        return seen;
    }
    // Waits until the window manager has given the ruler a size asked of it.
    bool wait_size(int width, int height) {
        return wait_until(x, [&] { return geometry(x, ruler).width == width && geometry(x, ruler).height == height; },
                          3000ms);
    }
    // The slider is focused while the panel is active.
    void activate_panel() { activate(x, panel); }
    ::testing::AssertionResult opacity_becomes(std::optional<std::uint32_t> want) {
        std::optional<std::uint32_t> seen;
        if (wait_until(x, [&] { return (seen = opacity(x, ruler)) == want; }, 3000ms))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "opacity " << (seen ? hex(*seen) : "absent") << ", wanted "
                                             << (want ? hex(*want) : "absent");
    }
    // A point of the panel's client area in root coordinates.
    std::pair<int, int> in_panel(int cx, int cy) {
        const Rect g = geometry(x, panel);
        return {g.x + cx, g.y + cy};
    }
    std::optional<int> wait_exit() { return program.wait_exit(5000ms); }
    // Once the program has ended: nothing on standard error, so no warning of its own and
    // no report of a sanitizer (the x11-sanitize tree's program) either.
    void expect_silent_stderr() { EXPECT_EQ(program.standard_error(), "") << "the program's standard error"; }
    // A hand's pause between two steps of a gesture, which a window manager may need.
    static void pause() { std::this_thread::sleep_for(50ms); }
    // Presses the left button at (px, py) on the ruler's own frame and moves the pointer
    // a pixel at a time along (dx, dy) until the ruler's rectangle changes: the window
    // manager takes a drag some time after the program asks for it, and mutter only while
    // the pointer is still near the press. Returns whether the window followed.
    bool start_drag(int px, int py, int dx, int dy) {
        const Rect before = geometry(x, ruler);
        input.move_pointer(px, py);
        input.press_button(Button1);
        for (int step = 1; step <= 16; ++step) {
            input.move_pointer(px + dx * step, py + dy * step);
            if (wait_until(x, [&] { return geometry(x, ruler) != before; }, 300ms)) return true;
        }
        input.release_button(Button1);
        ADD_FAILURE() << "the window manager never took the drag from " << px << "," << py << ": the ruler is at "
                      << to_string(geometry(x, ruler)) << ", the active window "
                      << hex(active_window(x).value_or(None)) << " (the ruler " << hex(ruler) << ")";
        return false;
    }
    // Moves the pointer, held, to (px, py) until `reached`, at most three seconds: when
    // the window has not followed, the pointer goes a pixel aside and back at a hand's
    // pace, as a hand never quite stops (KWin can leave a lone motion unanswered while it
    // is busy, and xfwm4 drops a motion that comes while it waits for the program to draw
    // the size before).
    template <class F>
    bool drag_to(int px, int py, F reached) {
        input.move_pointer(px, py);
        for (int tries = 0; tries < 10; ++tries) {
            if (wait_until(x, reached, 300ms)) return true;
            input.move_pointer(px + 1, py);
            pause();
            input.move_pointer(px, py);
        }
        return reached();
    }
};

// Start-up geometry on desktops of several sizes and taskbar edges: half the screen,
// centred in the work area, with the panel's outer corner at its Left and Top + Height.
struct DesktopCase {
    const char* name;
    Rect screen, ruler;
};
void PrintTo(const DesktopCase& d, std::ostream* os) { *os << d.name; }

class ProgramStartup : public ProgramTest, public testing::WithParamInterface<DesktopCase> {};

TEST_P(ProgramStartup, OpensAtHalfTheScreenCentredInTheWorkAreaWithThePanelBeneath) {
    const DesktopCase& d = GetParam();
    ASSERT_EQ(screen_rect(x), d.screen) << "the desktop is not the one this case is for";
    EXPECT_EQ(framed_geometry(x, ruler), d.ruler) << "the ruler itself is " << to_string(geometry(x, ruler));
    if (!window_manager().frames_the_ruler) {
        // Window managers that put no frame around it publish no extents, or zeros.
        EXPECT_EQ(frame_extents(x, ruler).value_or(FrameExtents{}), FrameExtents{});
        EXPECT_EQ(geometry(x, ruler), d.ruler) << "the ruler's own rectangle is its outer rectangle";
        EXPECT_EQ(geometry(x, top_level(x, ruler)), d.ruler);
    }
    EXPECT_EQ(wait_title_matches_size(), ruler_title(d.ruler.width, d.ruler.height));
    const Rect outer = outer_geometry(x, panel);
    EXPECT_EQ(outer.x, d.ruler.x);
    EXPECT_EQ(outer.y, d.ruler.y + d.ruler.height);
    const Rect client = geometry(x, panel);
    EXPECT_EQ(client.width, 341);
    EXPECT_EQ(client.height, 65);
}

const DesktopCase desktops[] = {
    {"1920x1080_bottom40", {0, 0, 1920, 1080}, {480, 250, 960, 540}},
    {"1366x768_bottom40", {0, 0, 1366, 768}, {341, 172, 683, 384}},
    {"1280x1024_top30", {0, 0, 1280, 1024}, {320, 271, 640, 512}},
    {"1920x1080_left60", {0, 0, 1920, 1080}, {510, 270, 960, 540}},
    // Two monitors side by side, the first the primary with the taskbar on it: half the
    // primary monitor, centred in its work area.
    {"two_1920x1080_1600x900_bottom40", {0, 0, 3520, 1080}, {480, 250, 960, 540}},
    {"two_1600x900_1920x1080_bottom40", {0, 0, 3520, 1080}, {400, 205, 800, 450}},
    {"two_1600x900_1920x1080_top30", {0, 0, 3520, 1080}, {400, 240, 800, 450}},
};
INSTANTIATE_TEST_SUITE_P(Desktops, ProgramStartup, testing::ValuesIn(desktops),
                         [](const testing::TestParamInfo<DesktopCase>& i) { return std::string(i.param.name); });

TEST_F(ProgramTest, TellsTheWindowManagerWhatEachWindowIs) {
    const bool states_read_back = !window_manager().rewrites_window_states;
    const auto has_state = [&](Window w, const char* state) {
        const std::vector<std::string> s = net_wm_state(x, w);
        return std::find(s.begin(), s.end(), state) != s.end();
    };
    for (Window w : {ruler, panel}) {
        EXPECT_EQ(wm_class(x, w), (WmClass{"orvanthelix", "Orvanthelix"}));
        if (states_read_back) {
            EXPECT_TRUE(has_state(w, "_NET_WM_STATE_ABOVE")) << hex(w);
        }
        EXPECT_GT(longs(x, w, "_NET_WM_ICON").size(), 128u * 128 + 2) << "the icon, up to 128 pixels";
    }
    // One taskbar entry: the panel's.
    if (states_read_back) {
        EXPECT_TRUE(has_state(ruler, "_NET_WM_STATE_SKIP_TASKBAR"));
        EXPECT_FALSE(has_state(panel, "_NET_WM_STATE_SKIP_TASKBAR"));
    }
    EXPECT_EQ(opacity(x, ruler), kOpacity150) << "150/255 opaque from the first appearance";
    EXPECT_EQ(opacity(x, panel), std::nullopt);
    EXPECT_EQ(title(x, panel), "Orvanthelix");
    const std::optional<XSizeHints> fixed = normal_hints(x, panel);
    ASSERT_TRUE(fixed.has_value());
    EXPECT_TRUE((fixed->flags & PMinSize) && (fixed->flags & PMaxSize));
    EXPECT_EQ(fixed->min_width, 341);
    EXPECT_EQ(fixed->max_width, 341);
    EXPECT_EQ(fixed->min_height, 65);
    EXPECT_EQ(fixed->max_height, 65);
    const std::optional<XSizeHints> sizeable = normal_hints(x, ruler);
    ASSERT_TRUE(sizeable.has_value());
    EXPECT_EQ(sizeable->min_width, 1) << "no minimum but the window system's own";
    EXPECT_EQ(sizeable->min_height, 1);
    EXPECT_FALSE(sizeable->flags & PMaxSize);
    // Where each window is and how large, as a window manager placing it would read it
    // (i3 floats a window there): the frame's position and the window's own size.
    for (const auto& [w, hints] : {std::pair{ruler, *sizeable}, std::pair{panel, *fixed}}) {
        const Rect outer = framed_geometry(x, w), own = geometry(x, w);
        EXPECT_TRUE((hints.flags & USPosition) && (hints.flags & USSize)) << hex(w);
        EXPECT_EQ((Rect{hints.x, hints.y, hints.width, hints.height}), (Rect{outer.x, outer.y, own.width, own.height}))
            << hex(w) << ": the hints' position and size, against the frame's position and the window's size";
    }
}

// The frame's bottom-right corner dragged by a real pointer, through sizes smaller than
// any usual minimum; the title and the readout follow, the panel stays where it was.
// The right edge of the ruler's own frame dragged outwards: the pointer leaves the window at
// once, where a window manager that does not take the drag sends it nothing more, and the
// ruler still widens with the pointer and the title follows.
TEST_F(ProgramTest, DraggingTheRightEdgeOutwardsWidensTheRuler) {
    if (window_manager().resizes_by_outline) GTEST_SKIP() << "the window manager sizes by an outline";
    const Rect own = geometry(x, ruler), start = framed_geometry(x, ruler);
    const int edge_x = own.x + own.width - 2, edge_y = own.y + own.height / 2;
    ASSERT_TRUE(start_drag(edge_x, edge_y, 1, 0));
    const int wider = start.width + 200;
    EXPECT_TRUE(drag_to(edge_x + 200, edge_y, [&] {
        const Rect g = framed_geometry(x, ruler);
        return g.width == wider && g.height == start.height && wm_name(x, ruler) == ruler_title(wider, start.height);
    })) << "during the drag: " << to_string(framed_geometry(x, ruler)) << ", titled " << wm_name(x, ruler).value_or("?");
    input.release_button(Button1);
    EXPECT_EQ(wait_title_matches_size(), ruler_title(wider, start.height));
    EXPECT_EQ(framed_geometry(x, ruler).x, start.x) << "the left edge stays";
}

TEST_F(ProgramTest, TheTitleFollowsALiveResizeByTheFrameAndThePanelStays) {
    // The ruler's outer rectangle counts a frame the window manager adds anyway (awesome's);
    // the press is on the ruler's own frame, inside it.
    const Rect own = geometry(x, ruler), start = framed_geometry(x, ruler), placed = outer_geometry(x, panel);
    const int corner_x = own.x + own.width - 2, corner_y = own.y + own.height - 2;
    const auto pointer_for = [&](int w, int h) { return std::pair{corner_x + w - start.width, corner_y + h - start.height}; };
    // A window manager that drags an outline resizes the window once, on the release.
    const bool live = !window_manager().resizes_by_outline;
    if (live) {
        ASSERT_TRUE(start_drag(corner_x, corner_y, -1, -1));
    } else {
        input.move_pointer(corner_x, corner_y);
        input.press_button(Button1);
        pause();
    }
    // Down to sizes smaller than any usual minimum, as far as a frame the window manager
    // adds leaves the ruler a pixel of its own.
    std::pair<int, int> last{};
    for (const auto& [w, h] : {std::pair{700, 400}, {300, 160}, {90, 28}, {40, 20}}) {
        if (w - (start.width - own.width) < 1 || h - (start.height - own.height) < 1) continue;
        last = {w, h};
        const auto [px, py] = pointer_for(w, h);
        if (!live) {  // the outline follows at a hand's pace
            input.move_pointer(px, py);
            pause();
            continue;
        }
        EXPECT_TRUE(drag_to(px, py, [&] {
            const Rect g = framed_geometry(x, ruler);
            return g.width == w && g.height == h && wm_name(x, ruler) == ruler_title(w, h);
        })) << "during the drag to " << w << "x" << h << ": " << to_string(framed_geometry(x, ruler)) << ", titled "
                    << wm_name(x, ruler).value_or("?");
    }
    input.release_button(Button1);
    EXPECT_TRUE(wait_until(x, [&] {
        const Rect g = framed_geometry(x, ruler);
        return g.width == last.first && g.height == last.second;
    }, 3000ms)) << "after the release: " << to_string(framed_geometry(x, ruler));
    EXPECT_EQ(wait_title_matches_size(), ruler_title(last.first, last.second));
    EXPECT_EQ(framed_geometry(x, ruler).x, start.x) << "the top-left corner stays";
    EXPECT_EQ(outer_geometry(x, panel), placed) << "the panel never follows";
}

TEST_F(ProgramTest, DraggingTheTitleBarMovesTheRulerAndNotThePanel) {
    const Rect start = geometry(x, ruler), placed = outer_geometry(x, panel);
    const std::string title_before = wait_title_matches_size();
    ASSERT_TRUE(start_drag(start.x + 200, start.y + 12, -3, -2));
    for (int i = 1; i < 10; ++i) {  // on to 150 left and 100 up, as a hand goes
        input.move_pointer(start.x + 200 - 15 * i, start.y + 12 - 10 * i);
        pause();
    }
    const Rect moved{start.x - 150, start.y - 100, start.width, start.height};
    EXPECT_TRUE(drag_to(start.x + 50, start.y - 88, [&] { return geometry(x, ruler) == moved; }))
        << to_string(geometry(x, ruler));
    input.release_button(Button1);
    EXPECT_TRUE(wait_until(x, [&] { return geometry(x, ruler) == moved; }, 3000ms)) << to_string(geometry(x, ruler));
    EXPECT_EQ(wm_name(x, ruler), title_before);
    EXPECT_EQ(outer_geometry(x, panel), placed);
}

// The readout as another program reads it off the screen (OCR), at a size the window
// system gave the ruler: what a user reads there is the size, whatever the toolkit thinks
// it drew.
TEST_F(ProgramTest, TheReadoutOnTheScreenReadsAsTheSizeToAnotherProgram) {
    move_resize(x, ruler, {100, 100, 683, 384});
    ASSERT_TRUE(wait_size(683, 384)) << to_string(geometry(x, ruler));
    const Rect outer = framed_geometry(x, ruler);
    ASSERT_EQ(wait_title_matches_size(), ruler_title(outer.width, outer.height));
    const auto [left, top] = in_panel(kLabel.x, kLabel.y);
    const std::string want = size_text(outer.width, outer.height);
    std::string read;
    wait_until(x, [&] { return (read = read_text(screenshot(x, {left, top, kLabel.width, kLabel.height}))) == want; },
               5000ms);
    EXPECT_EQ(read, want);
}

// The readout as it is on the screen, against the expected text set by the test itself with
// FreeType (expected_text.h): bold "Tahoma" (whatever fontconfig gives for it) at 21
// pixels, centred at the top of the label, on the face colour. A wrong text, size, weight
// or face, or a clipped or misplaced readout, differs.
TEST_F(ProgramTest, TheReadoutOnTheScreenIsTheSizeInLargeBoldType) {
    move_resize(x, ruler, {100, 100, 517, 333});
    ASSERT_TRUE(wait_size(517, 333)) << to_string(geometry(x, ruler));
    // The outer size, with a frame the window manager may add round the ruler all the same.
    const Rect outer = framed_geometry(x, ruler);
    ASSERT_EQ(wait_title_matches_size(), ruler_title(outer.width, outer.height));
    const std::string text = size_text(outer.width, outer.height);
    const auto [left, top] = in_panel(kLabel.x, kLabel.y);
    std::string differences;
    wait_until(x, [&] {
        const Image shot = screenshot(x, {left, top, kLabel.width, kLabel.height});
        differences = label_differences(shot.pixels, shot.width, kFace, text, "Tahoma", 21);
        return differences.empty();
    }, 3000ms);
    EXPECT_EQ(differences, "") << "the label against \"" << text << "\"";
}

// Keys on the focused slider, then the pointer and the wheel, with the opacity following.
TEST_F(ProgramTest, TheSliderByKeysPointerAndWheelSetsTheOpacity) {
    activate_panel();
    // At 255 the window is opaque, which no opacity property at all says.
    const auto at = [](std::uint32_t position) {
        return position == 255 ? std::nullopt : std::optional<std::uint32_t>(0x01010101u * position);
    };
    const struct {
        KeySym key;
        std::uint32_t want;
    } keys[] = {{XK_Right, 151}, {XK_Left, 150}, {XK_Prior, 148}, {XK_Next, 150}, {XK_Home, 10},
                {XK_Left, 10},   {XK_End, 255},  {XK_Right, 255}, {XK_Prior, 253}, {XK_End, 255}};
    for (const auto& k : keys) {
        input.tap({k.key});
        EXPECT_TRUE(opacity_becomes(at(k.want))) << "after " << XKeysymToString(k.key);
    }

    // The thumb dragged to the far left of the channel, then the wheel over the slider.
    const auto [thumb_x, thumb_y] =
        in_panel(ThumbCentreX(255, kSlider.x, kSlider.y, kSlider.width, kSlider.height), kSlider.y + 10);
    const auto [far_left, unused] = in_panel(kSlider.x + 2, kSlider.y + 10);
    input.drag(thumb_x, thumb_y, far_left - 40, thumb_y);
    EXPECT_TRUE(opacity_becomes(0x01010101u * 10)) << "the thumb dragged to the left end";
    input.move_pointer(far_left + 100, thumb_y);
    input.turn_wheel(-2);  // towards the user: up the range
    EXPECT_TRUE(opacity_becomes(0x01010101u * 12));
    input.turn_wheel(1);
    EXPECT_TRUE(opacity_becomes(0x01010101u * 11));
    // A press in the channel right of the thumb pages towards it.
    const auto [right_x, right_y] = in_panel(kSlider.x + kSlider.width - 20, kSlider.y + 10);
    input.move_pointer(right_x, right_y);
    input.press_button(Button1);
    input.release_button(Button1);
    EXPECT_TRUE(opacity_becomes(0x01010101u * 13));
}

// Minimising the panel, the program's one taskbar entry, by a taskbar's request
// (WM_CHANGE_STATE) or by the window manager's own key, hides both windows, also where
// the window manager keeps minimised windows mapped; restoring it, as a taskbar does
// (_NET_ACTIVE_WINDOW) or by mapping it again (ICCCM), shows both: as the window manager
// says of each window (mapped or not, WM_STATE, _NET_WM_STATE_HIDDEN).
struct Minimising {
    const char* name;
    bool by_key;     // the window manager's key, else a taskbar's request
    bool by_mapping; // restored by mapping, else by activating
};
void PrintTo(const Minimising& m, std::ostream* os) { *os << m.name; }

class ProgramMinimising : public ProgramTest, public testing::WithParamInterface<Minimising> {
protected:
    // mutter keeps a minimised window mapped; WM_STATE and _NET_WM_STATE_HIDDEN say it.
    bool hidden(Window w) {
        const std::vector<std::string> s = net_wm_state(x, w);
        return !viewable(x, w) || wm_state(x, w) == IconicState ||
               std::find(s.begin(), s.end(), "_NET_WM_STATE_HIDDEN") != s.end();
    }
    bool shown(Window w) { return viewable(x, w) && !hidden(w); }
    std::string state_of(Window w) {
        std::string out = viewable(x, w) ? "viewable" : "unmapped";
        out += ", WM_STATE " + (wm_state(x, w) ? std::to_string(*wm_state(x, w)) : std::string("none"));
        for (const std::string& s : net_wm_state(x, w)) out += " " + s;
        return out;
    }
};

TEST_P(ProgramMinimising, HidesBothWindowsAndRestoringShowsBoth) {
    const Minimising& m = GetParam();
    const WindowManagerFacts& wm = window_manager();
    if (m.by_key && wm.minimise_key.empty()) GTEST_SKIP() << wm.name << " has no key the tests can minimise a window by";
    ASSERT_TRUE(wait_until(x, [&] { return shown(ruler) && shown(panel); }, 3000ms))
        << "before: the ruler " << state_of(ruler) << "; the panel " << state_of(panel);

    if (m.by_key) {
        activate_panel();
        input.tap(wm.minimise_key);
    } else {
        XIconifyWindow(x.display(), panel, DefaultScreen(x.display()));
        XFlush(x.display());
    }
    EXPECT_TRUE(wait_until(x, [&] { return hidden(panel) && hidden(ruler); }, 3000ms))
        << "minimised: the ruler " << state_of(ruler) << "; the panel " << state_of(panel);

    if (m.by_mapping) {
        if (viewable(x, panel)) GTEST_SKIP() << wm.name << " keeps minimised windows mapped: mapping one asks nothing";
        XMapWindow(x.display(), panel);
        XFlush(x.display());
    } else {
        request_activation(x, panel);  // which of the two is active then is the window manager's choice
    }
    EXPECT_TRUE(wait_until(x, [&] { return shown(panel) && shown(ruler); }, 3000ms))
        << "restored: the ruler " << state_of(ruler) << "; the panel " << state_of(panel);
    EXPECT_TRUE(program.running());
}

const Minimising minimisings[] = {
    {"ByTheTaskbarRestoredByActivating", false, false},
    {"ByTheTaskbarRestoredByMapping", false, true},
    {"ByTheWindowManagersKey", true, false},
};
INSTANTIATE_TEST_SUITE_P(Minimised, ProgramMinimising, testing::ValuesIn(minimisings),
                         [](const testing::TestParamInfo<Minimising>& i) { return std::string(i.param.name); });

// Every way to end the program, one program each.
struct Ending {
    const char* name;
    void (*end)(ProgramTest& t);
    KeySym key = 0;          // a key the program itself must be given, with
    unsigned modifiers = 0;  // these modifiers,
    bool in_ruler = false;   // in the ruler, else in the panel
};
void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

class ProgramEnding : public ProgramTest, public testing::WithParamInterface<Ending> {
public:
    using ProgramTest::activate_panel;
    using ProgramTest::input;
    using ProgramTest::panel;
    using ProgramTest::ruler;
    using ProgramTest::x;
    using ProgramTest::pause;
};

TEST_P(ProgramEnding, EndsTheProgramWithExitCodeZero) {
    const Ending& e = GetParam();
    if (e.key) {  // window managers may hold keys on the active window's frame only
        const Window w = e.in_ruler ? ruler : panel;
        activate(x, w);
        for (Window on : {x.root(), top_level(x, w), w})
            if (input.grabbed_elsewhere(on, e.key, e.modifiers))
                GTEST_SKIP() << window_manager().name << " takes " << XKeysymToString(e.key) << " with modifiers "
                             << e.modifiers << " for itself";
    }
    e.end(*this);
    EXPECT_EQ(wait_exit(), std::optional<int>(0));
    expect_silent_stderr();
}

void close_by_message(Connection& x, Window w) {
    send_wm_protocol(x, w, "WM_DELETE_WINDOW");
    XFlush(x.display());
}

// Another program's window comes, is made active and goes again, as a dialog of some other
// program would: afterwards some window managers (xfwm4) call the ruler active but leave
// the keyboard focus with themselves.
void another_window_comes_and_goes() {
    Connection other;
    const Window w = XCreateSimpleWindow(other.display(), other.root(), 300, 200, 320, 200, 0, 0, 0xffffff);
    XClassHint hint{const_cast<char*>("orv-other"), const_cast<char*>("Orv-other")};
    XSetClassHint(other.display(), w, &hint);
    XMapWindow(other.display(), w);
    XSync(other.display(), False);
    activate(other, w);
    XDestroyWindow(other.display(), w);
    XSync(other.display(), False);
}

const Ending endings[] = {
    {"EscInTheRuler", [](ProgramTest& t) {
         auto& e = static_cast<ProgramEnding&>(t);
         activate(e.x, e.ruler);
         e.input.tap({XK_Escape});
     }, XK_Escape, 0, true},
    {"EscInTheRulerClickedAfterAnotherWindowClosed", [](ProgramTest& t) {
         auto& e = static_cast<ProgramEnding&>(t);
         another_window_comes_and_goes();
         const Rect r = geometry(e.x, e.ruler);
         e.input.move_pointer(r.x + r.width / 2, r.y + r.height / 2);  // the ruler's face
         e.pause();
         e.input.press_button(Button1);
         e.input.release_button(Button1);
         e.pause();
         e.input.tap({XK_Escape});
     }, XK_Escape, 0, true},
    {"CtrlEscInTheRuler", [](ProgramTest& t) {
         auto& e = static_cast<ProgramEnding&>(t);
         activate(e.x, e.ruler);
         e.input.tap({XK_Control_L, XK_Escape});
     }, XK_Escape, ControlMask, true},
    {"ShiftEscInThePanel", [](ProgramTest& t) {
         auto& e = static_cast<ProgramEnding&>(t);
         e.activate_panel();
         e.input.tap({XK_Shift_L, XK_Escape});
     }, XK_Escape, ShiftMask},
    {"AltF4InThePanel", [](ProgramTest& t) {
         auto& e = static_cast<ProgramEnding&>(t);
         e.activate_panel();
         e.input.tap({XK_Alt_L, XK_F4});
     }},
    {"ThePanelsCloseButton", [](ProgramTest& t) {
         auto& e = static_cast<ProgramEnding&>(t);
         const Rect frame = outer_geometry(e.x, e.panel);
         const FrameExtents ext = frame_extents(e.x, e.panel).value_or(FrameExtents{});
         // Every window manager here draws the close button last in the title bar, at its
         // right end, about as wide as the title bar is high.
         const int bx = frame.x + frame.width - int(ext.right + ext.top / 2), by = frame.y + int(ext.top) / 2;
         // The pointer comes to it along the title bar and rests there before the press, as
         // a hand's does: mutter does not always take a press that follows the pointer's
         // arrival on the button at once as a press on it.
         e.input.move_pointer(bx - 40, by);
         e.pause();
         e.input.move_pointer(bx, by);
         std::this_thread::sleep_for(300ms);
         e.input.press_button(Button1);
         e.pause();
         e.input.release_button(Button1);
     }},
    {"DeleteWindowMessageToThePanel", [](ProgramTest& t) {
         auto& e = static_cast<ProgramEnding&>(t);
         close_by_message(e.x, e.panel);
     }},
    {"DeleteWindowMessageToTheRuler", [](ProgramTest& t) {
         auto& e = static_cast<ProgramEnding&>(t);
         close_by_message(e.x, e.ruler);
     }},
    // Over every part of the ruler's frame first, so that every pointer shape is made; the
    // moves and the message go on one connection, so the program has every move before it.
    {"DeleteWindowMessageAfterThePointerCrossedTheFrame", [](ProgramTest& t) {
         auto& e = static_cast<ProgramEnding&>(t);
         const Rect r = geometry(e.x, e.ruler);
         const int left = r.x + 2, right = r.x + r.width - 3, top = r.y + 2, bottom = r.y + r.height - 3;
         const int mid_x = r.x + r.width / 2, mid_y = r.y + r.height / 2;
         for (const auto& [px, py] : {std::pair{left, top}, {mid_x, top}, {right, top}, {right, mid_y},
                                      {right, bottom}, {mid_x, bottom}, {left, bottom}, {left, mid_y},
                                      {mid_x, r.y + 12}, {mid_x, mid_y}}) {
             e.input.move_pointer(px, py);
         }
         close_by_message(e.x, e.ruler);
     }},
};
INSTANTIATE_TEST_SUITE_P(Ways, ProgramEnding, testing::ValuesIn(endings),
                         [](const testing::TestParamInfo<Ending>& i) { return std::string(i.param.name); });

// While it lives, the server repeats a held key after 100 ms, every 10 ms; then as before.
class FastKeyRepeat {
public:
    explicit FastKeyRepeat(Connection& x) : x_(x) {
        XkbGetAutoRepeatRate(x_.display(), XkbUseCoreKbd, &delay_, &interval_);
        XkbSetAutoRepeatRate(x_.display(), XkbUseCoreKbd, 100, 10);
        XSync(x_.display(), False);
    }
    ~FastKeyRepeat() {
        XkbSetAutoRepeatRate(x_.display(), XkbUseCoreKbd, delay_, interval_);
        XSync(x_.display(), False);
    }

private:
    Connection& x_;
    unsigned delay_ = 660, interval_ = 40;
};

// A held key moves the slider again and again, as the server repeats it.
TEST_F(ProgramTest, AHeldKeyRepeatsOnTheSlider) {
    FastKeyRepeat repeat(x);
    activate_panel();
    input.press_key(XK_Right);
    std::optional<std::uint32_t> seen;
    EXPECT_TRUE(wait_until(x, [&] { return (seen = opacity(x, ruler)).value_or(0) >= 0x01010101u * 170; }, 3000ms))
        << "from 150, one press held: " << (seen ? hex(*seen) : "opaque");
    input.release_key(XK_Right);
}

// Esc ends the program when it is released: the releases of a held key's repeats are not
// the user's.
TEST_F(ProgramTest, HoldingEscDoesNothingUntilItIsReleased) {
    FastKeyRepeat repeat(x);
    activate(x, ruler);
    input.press_key(XK_Escape);
    EXPECT_FALSE(program.wait_exit(500ms).has_value()) << "the program ended while Esc was held";
    input.release_key(XK_Escape);
    EXPECT_EQ(wait_exit(), std::optional<int>(0));
    expect_silent_stderr();
}

// Waits until another X client reads `want` from the clipboard as `target`.
::testing::AssertionResult clipboard_becomes(Connection& x, const std::string& want,
                                             const std::string& target = "UTF8_STRING") {
    const std::optional<std::string> seen = wait_for_text(x, want, [&] { return x_clipboard(target); });
    if (seen == want) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the clipboard as " << target << " reads "
                                         << (seen ? "\"" + *seen + "\"" : "nothing") << ", wanted \"" << want << "\"";
}

// The arrow keys in the ruler, one after another from where it opened: alone they move it
// a pixel, with Shift ten; with Ctrl they size it from its top-left corner, Right and Down
// growing it. The title follows each size, and no move; the panel stays.
TEST_F(ProgramTest, TheArrowKeysMoveAndSizeTheRulerByTheirSteps) {
    activate(x, ruler);
    const Rect start = geometry(x, ruler), placed = outer_geometry(x, panel);
    const struct {
        std::vector<KeySym> chord;
        int dx, dy, dw, dh;  // from the start
    } steps[] = {
        {{XK_Right}, 1, 0, 0, 0},
        {{XK_Shift_L, XK_Right}, 11, 0, 0, 0},
        {{XK_Down}, 11, 1, 0, 0},
        {{XK_Shift_L, XK_Down}, 11, 11, 0, 0},
        {{XK_Left}, 10, 11, 0, 0},
        {{XK_Shift_L, XK_Left}, 0, 11, 0, 0},
        {{XK_Up}, 0, 10, 0, 0},
        {{XK_Shift_L, XK_Up}, 0, 0, 0, 0},
        {{XK_Control_L, XK_Right}, 0, 0, 1, 0},
        {{XK_Control_L, XK_Shift_L, XK_Right}, 0, 0, 11, 0},
        {{XK_Control_L, XK_Down}, 0, 0, 11, 1},
        {{XK_Control_L, XK_Shift_L, XK_Down}, 0, 0, 11, 11},
        {{XK_Control_L, XK_Left}, 0, 0, 10, 11},
        {{XK_Control_L, XK_Shift_L, XK_Left}, 0, 0, 0, 11},
        {{XK_Control_L, XK_Up}, 0, 0, 0, 10},
        {{XK_Control_L, XK_Shift_L, XK_Up}, 0, 0, 0, 0},
        {{XK_Control_L, XK_Shift_L, XK_Up}, 0, 0, 0, -10},
    };
    for (const auto& step : steps) {
        std::string name;
        for (KeySym k : step.chord) name += std::string(name.empty() ? "" : "+") + XKeysymToString(k);
        const Rect want{start.x + step.dx, start.y + step.dy, start.width + step.dw, start.height + step.dh};
        input.tap(step.chord);
        EXPECT_TRUE(wait_until(x, [&] { return geometry(x, ruler) == want; }, 3000ms))
            << name << ": " << to_string(geometry(x, ruler)) << ", wanted " << to_string(want);
        EXPECT_EQ(wait_title_matches_size(), ruler_title(want.width, want.height)) << name;
    }
    EXPECT_EQ(outer_geometry(x, panel), placed) << "the panel never follows";
}

// Sized by keys, the ruler shrinks to a pixel each way and no further, its top-left corner
// where it was.
TEST_F(ProgramTest, SizingByKeysStopsAtAPixel) {
    move_resize(x, ruler, {200, 150, 12, 3});
    ASSERT_TRUE(wait_size(12, 3)) << to_string(geometry(x, ruler));
    const Rect small = geometry(x, ruler);
    activate(x, ruler);
    for (const auto& [chord, w, h] : {std::tuple{std::vector<KeySym>{XK_Control_L, XK_Shift_L, XK_Left}, 2, 3},
                                      {{XK_Control_L, XK_Shift_L, XK_Left}, 1, 3},
                                      {{XK_Control_L, XK_Left}, 1, 3},
                                      {{XK_Control_L, XK_Up}, 1, 2},
                                      {{XK_Control_L, XK_Shift_L, XK_Up}, 1, 1},
                                      {{XK_Control_L, XK_Right}, 2, 1}}) {
        input.tap(chord);
        EXPECT_TRUE(wait_size(w, h)) << "wanted " << w << "x" << h << ": " << to_string(geometry(x, ruler));
        EXPECT_EQ(wait_title_matches_size(), ruler_title(w, h));
    }
    EXPECT_EQ(geometry(x, ruler).x, small.x);
    EXPECT_EQ(geometry(x, ruler).y, small.y);
}

// A held arrow repeats at the server's rate, and every repeat is a step: the ruler ends as
// many pixels on as the presses another client saw reach it, moved or sized, with the
// title true.
TEST_F(ProgramTest, AHeldArrowTakesAStepForEachRepeat) {
    FastKeyRepeat repeat(x);
    activate(x, ruler);
    Connection listener;  // hears the ruler's key presses, as any client may
    XSelectInput(listener.display(), ruler, KeyPressMask);
    XSync(listener.display(), False);
    for (const auto& [modifiers, key, sizing] : {std::tuple{std::vector<KeySym>{}, XK_Right, false},
                                                 {std::vector<KeySym>{XK_Control_L}, XK_Down, true}}) {
        const Rect before = geometry(x, ruler);
        for (KeySym m : modifiers) input.press_key(m);
        input.press_key(key);
        std::this_thread::sleep_for(400ms);
        input.release_key(key);
        for (KeySym m : modifiers) input.release_key(m);
        XSync(listener.display(), False);
        const unsigned keycode = XKeysymToKeycode(listener.display(), key);
        int presses = 0;
        while (XPending(listener.display()) > 0) {
            XEvent e;
            XNextEvent(listener.display(), &e);
            presses += e.type == KeyPress && e.xkey.keycode == keycode;
        }
        EXPECT_GT(presses, 5) << XKeysymToString(key) << ": the server repeated the key";
        const Rect want = sizing ? Rect{before.x, before.y, before.width, before.height + presses}
                                 : Rect{before.x + presses, before.y, before.width, before.height};
        EXPECT_TRUE(wait_until(x, [&] { return geometry(x, ruler) == want; }, 3000ms))
            << XKeysymToString(key) << " held for " << presses << " presses: " << to_string(geometry(x, ruler))
            << ", wanted " << to_string(want);
        EXPECT_EQ(wait_title_matches_size(), ruler_title(want.width, want.height));
    }
}

// Ctrl+C in the ruler, then in the panel, puts the size on the clipboard as the windows
// show it, which another client reads as text of every kind; the panel's slider takes no
// part.
TEST_F(ProgramTest, CtrlCInEitherWindowPutsTheSizeOnTheClipboard) {
    activate(x, ruler);
    input.tap({XK_Control_L, XK_Right});
    ASSERT_TRUE(wait_size(961, 540)) << to_string(geometry(x, ruler));
    input.tap({XK_Control_L, XK_c});
    EXPECT_TRUE(clipboard_becomes(x, "961/540 px"));
    EXPECT_TRUE(clipboard_becomes(x, "961/540 px", "STRING"));
    EXPECT_TRUE(clipboard_becomes(x, "961/540 px", "TEXT"));
    const std::string targets = x_clipboard("TARGETS").value_or("");
    for (const char* t : {"TARGETS", "MULTIPLE", "TIMESTAMP", "UTF8_STRING", "STRING", "TEXT"})
        EXPECT_NE(targets.find(std::string(t) + "\n"), std::string::npos) << t << " among the targets:\n" << targets;

    activate_panel();
    move_resize(x, ruler, {100, 100, 517, 333});
    ASSERT_TRUE(wait_size(517, 333)) << to_string(geometry(x, ruler));
    ASSERT_EQ(wait_title_matches_size(), ruler_title(517, 333));
    input.tap({XK_Control_L, XK_c});
    EXPECT_TRUE(clipboard_becomes(x, "517/333 px"));
    EXPECT_EQ(opacity(x, ruler), kOpacity150) << "the slider did not move";
    input.tap({XK_Right});
    EXPECT_TRUE(opacity_becomes(0x01010101u * 151)) << "the slider still takes the arrows";
}

// The text copied stays on the clipboard once the program has ended where a clipboard
// manager runs: the window manager itself (mutter), or else a small one of the protocol
// (clipboard_manager.cpp), which the program hands the text to as it ends. mutter copies a
// new owner's text of its own accord, some time after the owner took the clipboard (on a
// busy machine, long after): the program ends once mutter has read it, as a user's would.
TEST_F(ProgramTest, TheCopiedSizeOutlivesTheProgramWhereAClipboardManagerRuns) {
    const bool kept_by_window_manager = window_manager().keeps_clipboard;
    const std::unique_ptr<Process> manager =
        kept_by_window_manager ? nullptr : clipboard_manager_unless_one_runs(x, ORV_CLIPBOARD_MANAGER);
    const std::unique_ptr<WindowManagerReads> reads =
        kept_by_window_manager ? std::make_unique<WindowManagerReads>() : nullptr;
    activate(x, ruler);
    input.tap({XK_Control_L, XK_c});
    ASSERT_TRUE(clipboard_becomes(x, "960/540 px"));
    if (reads) {
        ASSERT_TRUE(reads->wait_for(2, 10000ms)) << "the window manager never read the targets and the text";
    }
    input.tap({XK_Escape});
    EXPECT_EQ(wait_exit(), std::optional<int>(0));
    expect_silent_stderr();
    EXPECT_TRUE(clipboard_becomes(x, "960/540 px")) << "after the end";
    // mutter keeps UTF-8 text alone; the protocol's manager keeps every target listed.
    if (manager) {
        EXPECT_TRUE(clipboard_becomes(x, "960/540 px", "STRING")) << "after the end";
    }
}

// A clipboard manager that takes the text and never answers, or has hung: the program still
// ends at once but for the short wait it gives a manager, with exit code 0.
TEST_F(ProgramTest, AClipboardManagerThatNeverAnswersHoldsUpTheEndOnlyBriefly) {
    Connection silent;
    const Window w = XCreateSimpleWindow(silent.display(), silent.root(), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(silent.display(), silent.atom("CLIPBOARD_MANAGER"), w, CurrentTime);
    XSync(silent.display(), False);
    ASSERT_EQ(XGetSelectionOwner(x.display(), x.atom("CLIPBOARD_MANAGER")), w);
    activate(x, ruler);
    input.tap({XK_Control_L, XK_c});
    ASSERT_TRUE(clipboard_becomes(x, "960/540 px"));
    const auto pressed = std::chrono::steady_clock::now();
    input.tap({XK_Escape});
    EXPECT_EQ(program.wait_exit(5000ms), std::optional<int>(0));
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, 4000ms);
    expect_silent_stderr();
}

// A requestor's window for the clipboard's answers, on a connection of its own, and what
// comes back to it.
class Requestor {
public:
    Requestor() { window_ = XCreateSimpleWindow(display(), x_.root(), 0, 0, 1, 1, 0, 0, 0); }
    ~Requestor() { XDestroyWindow(display(), window_); }
    Display* display() const { return x_.display(); }
    Window id() const { return window_; }
    Atom atom(const char* name) const { return x_.atom(name); }
    // Asks for CLIPBOARD as `target` into `property` (None for an obsolete client's
    // request); the property the answer names, None when refused, nothing when no answer
    // came within three seconds.
    std::optional<Atom> convert(Atom target, Atom property) {
        XConvertSelection(display(), atom("CLIPBOARD"), target, property, window_, CurrentTime);
        const auto until = std::chrono::steady_clock::now() + 3000ms;
        while (std::chrono::steady_clock::now() < until) {
            XEvent e;
            if (XCheckTypedWindowEvent(display(), window_, SelectionNotify, &e)) {
                if (e.xselection.target == target) return e.xselection.property;
                continue;
            }
            pollfd fd{ConnectionNumber(display()), POLLIN, 0};
            poll(&fd, 1, 20);
        }
        return std::nullopt;
    }
    Property property(Atom name) { return read_property(display(), window_, name).value_or(Property{}); }
    std::string text(Atom name) { return property(name).text(); }

private:
    Connection x_;
    Window window_ = 0;
};

// Requests for the clipboard as another client may make them, careless or hostile: for a
// window that is gone or never was, into a property that is no atom, for no target the
// program has, MULTIPLE without its list or with a list of the wrong kind, and an obsolete
// client's without a property. Each is answered or dropped at once; the program goes on
// serving the text, says nothing on its standard error, and ends as usual.
TEST_F(ProgramTest, ClipboardRequestsAreAnsweredHoweverMalformed) {
    activate(x, ruler);
    input.tap({XK_Control_L, XK_c});
    ASSERT_TRUE(clipboard_becomes(x, "960/540 px"));
    const Window owner = XGetSelectionOwner(x.display(), x.atom("CLIPBOARD"));
    ASSERT_EQ(client_pid(x, owner), program.pid()) << "the program's window owns the clipboard";

    Requestor r;
    const Atom utf8 = x.atom("UTF8_STRING"), multiple = x.atom("MULTIPLE"), answer = x.atom("ORV_ANSWER");
    const Atom no_atom = 0x1fffffff;  // far past any atom the server has made
    Window gone = XCreateSimpleWindow(x.display(), x.root(), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(x.display(), gone);
    const auto send_request = [&](Window requestor, Atom target, Atom property) {
        XEvent e{};
        e.xselectionrequest.type = SelectionRequest;
        e.xselectionrequest.owner = owner;
        e.xselectionrequest.requestor = requestor;
        e.xselectionrequest.selection = x.atom("CLIPBOARD");
        e.xselectionrequest.target = target;
        e.xselectionrequest.property = property;
        e.xselectionrequest.time = CurrentTime;
        XSendEvent(x.display(), owner, False, NoEventMask, &e);
    };
    send_request(gone, utf8, answer);
    send_request(0x1fffff00, multiple, answer);
    send_request(r.id(), utf8, no_atom);
    send_request(r.id(), no_atom, answer);
    XSync(x.display(), False);

    EXPECT_EQ(r.convert(multiple, x.atom("ORV_NO_LIST")), std::optional<Atom>(None)) << "MULTIPLE without its list";
    XChangeProperty(r.display(), r.id(), x.atom("ORV_TEXT_LIST"), XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>("pairs"), 5);
    EXPECT_EQ(r.convert(multiple, x.atom("ORV_TEXT_LIST")), std::optional<Atom>(None)) << "a list that is text";
    EXPECT_EQ(r.convert(x.atom("ORV_NO_SUCH_TARGET"), answer), std::optional<Atom>(None));

    // MULTIPLE as ICCCM has it: each pair answered, the one the program lacks with None.
    const Atom first = x.atom("ORV_FIRST"), second = x.atom("ORV_SECOND");
    const long pairs[] = {long(utf8), long(first), long(x.atom("ORV_NO_SUCH_TARGET")), long(second),
                          long(XA_STRING), long(None), long(multiple), long(second)};
    XChangeProperty(r.display(), r.id(), x.atom("ORV_PAIRS"), x.atom("ATOM_PAIR"), 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(pairs), 8);
    EXPECT_EQ(r.convert(multiple, x.atom("ORV_PAIRS")), std::optional<Atom>(x.atom("ORV_PAIRS")));
    EXPECT_EQ(r.property(x.atom("ORV_PAIRS")).longs(),
              (std::vector<long>{long(utf8), long(first), long(x.atom("ORV_NO_SUCH_TARGET")), long(None),
                                 long(XA_STRING), long(None), long(multiple), long(None)}))
        << "a pair without a property, and MULTIPLE within MULTIPLE, refused";
    EXPECT_EQ(r.text(first), "960/540 px");

    // An obsolete client names no property: the answer goes into one named as the target.
    EXPECT_EQ(r.convert(utf8, None), std::optional<Atom>(utf8));
    EXPECT_EQ(r.text(utf8), "960/540 px");

    EXPECT_TRUE(program.running());
    EXPECT_TRUE(clipboard_becomes(x, "960/540 px")) << "still served";
    activate(x, ruler);
    input.tap({XK_Escape});
    EXPECT_EQ(wait_exit(), std::optional<int>(0));
    expect_silent_stderr();
}

// Opacity as the user sees it, with a compositor, over a known solid colour.
TEST_F(ProgramTest, OnAComposedScreenTheRulerBlendsWithWhatIsBehindIt) {
    constexpr std::uint32_t back = 0x2878C8;
    // sway shows windows that no window manager handles above every other: there the
    // backdrop is a desktop window, which sway tiles beneath the floating ruler.
    SolidWindow backdrop(x, screen_rect(x), back, sway_runs() ? SolidWindow::Kind::Desktop : SolidWindow::Kind::Unmanaged);
    XLowerWindow(x.display(), backdrop.id());
    XFlush(x.display());
    const Rect g = geometry(x, ruler);
    const Rect uncovered{g.x + g.width - 200, g.y + 60, 150, g.height - 100};  // right of the picture
    const auto reads = [&](std::uint32_t want) {
        std::uint32_t seen = 0;
        const bool ok = wait_until(x, [&] {
            const Image shot = screenshot(x, uncovered);
            seen = shot.at(shot.width / 2, shot.height / 2);
            return std::all_of(shot.pixels.begin(), shot.pixels.end(),
                               [&](std::uint32_t p) { return channel_distance(p, want) <= 3; });
        }, 3000ms);
        return ok ? ::testing::AssertionSuccess()
                  : ::testing::AssertionFailure() << "reads " << hex(seen) << ", expected " << hex(want);
    };
    EXPECT_TRUE(reads(blend(kFace, back, 150))) << "at 150";
    activate_panel();
    input.tap({XK_End});
    EXPECT_TRUE(reads(kFace)) << "at 255";
    input.tap({XK_Home});
    EXPECT_TRUE(reads(blend(kFace, back, 10))) << "at 10, almost the backdrop";
}

// Without an X server to talk to, a plain message and exit code 1.
// With no window manager to publish a work area (or with one that keeps its docks out of the
// clients it lists, as i3 does), the program finds the docks' struts in the window tree
// itself: a 40-pixel bar along the bottom of a 1920 x 1080 screen leaves the ruler at 480,250.
TEST(ProgramWithoutAWorkArea, FindsTheDocksStrutsInTheWindowTree) {
    Connection x;
    const Window bar = XCreateSimpleWindow(x.display(), x.root(), 0, 1040, 1920, 40, 0, 0, 0x808080);
    set_cardinals(x, bar, "_NET_WM_STRUT_PARTIAL", {0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, 1919});
    XMapWindow(x.display(), bar);
    XSync(x.display(), False);
    Process program{{program_path()}};
    const Window ruler = wait_for_window(x, {.pid = program.pid(), .title_prefix = "Orvanthelix:", .viewable = true});
    EXPECT_EQ(geometry(x, ruler), (Rect{480, 250, 960, 540}));
    program.kill();
    XDestroyWindow(x.display(), bar);
}

TEST(ProgramWithoutDisplay, SaysSoAndExitsWithOne) {
    const std::string command = "env -u DISPLAY '" + program_path() + "' 2>&1";
    FILE* out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    char buffer[256] = {};
    const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, out);
    const int status = pclose(out);
    EXPECT_EQ(std::string(buffer, n), "orvanthelix: cannot open display (DISPLAY is not set)\n");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
}

// An X server of its own that goes away under the program: a message, exit code 1, no crash.
TEST(ProgramLosingTheServer, EndsWithAMessageAndExitCodeOne) {
    char folder[] = "/tmp/orv-lost-server-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder, display_file = dir + "/display", errors = dir + "/stderr";
    Process server({"/bin/sh", "-c", "exec Xvfb -displayfd 3 -nolisten tcp 3>'" + display_file + "' 2>/dev/null"});
    std::string number;
    for (int i = 0; i < 200 && (number = read_file(display_file)).find('\n') == std::string::npos; ++i)
        std::this_thread::sleep_for(20ms);
    ASSERT_NE(number.find('\n'), std::string::npos) << "the second X server did not start";
    std::string display = ":";
    display.append(number, 0, number.find('\n'));
    Process program({"/bin/sh", "-c", "DISPLAY=" + display + " exec '" + program_path() + "' 2>'" + errors + "'"});
    {
        Connection x(display);
        wait_for_window(x, {.pid = program.pid(), .title_prefix = "Orvanthelix:", .viewable = false});
    }
    server.kill();
    EXPECT_EQ(program.wait_exit(5000ms), std::optional<int>(1));
    EXPECT_EQ(read_file(errors), "orvanthelix: lost the connection to the X server\n");
    std::remove(display_file.c_str());
    std::remove(errors.c_str());
    rmdir(folder);
}

}  // namespace
}  // namespace orv::x11
