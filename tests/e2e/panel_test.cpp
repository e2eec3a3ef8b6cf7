// The control panel as a user meets it: where it opens, what it shows, the slider by
// keyboard, mouse and wheel with the measuring window's opacity following (as a window
// attribute, and on a composited screen as pixels), the ways of closing it, and the
// taskbar button hiding and showing both windows.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "driver/input.h"
#include "driver/options.h"
#include "driver/process.h"
#include "driver/program_test.h"
#include "driver/screenshot.h"
#include "driver/windows.h"

namespace orv::e2e {
namespace {

class Panel : public ProgramWithPanelTest {
protected:
    void TearDown() override {
        for (WORD vk : {VK_ESCAPE, VK_MENU, VK_F4}) key_up(vk);
    }
    int position() const { return int(SendMessageA(slider, TBM_GETPOS, 0, 0)); }
    std::string label_text() const { return window_text(label); }
    // Presses and releases `vk` on the focused slider; the opacity must follow the position.
    void tap(WORD vk) {
        key_down(vk);
        key_up(vk);
        settle();
    }
    // Waits until the slider is at `want` and the measuring window's opacity with it.
    ::testing::AssertionResult slider_and_opacity_at(int want) {
        const bool ok = poll_until([&] { return position() == want && opacity(form) == BYTE(want); }, 3000);
        if (ok) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "slider at " << position() << ", opacity "
                                             << (opacity(form) ? int(*opacity(form)) : -1) << ", wanted " << want;
    }
    std::optional<DWORD> exit_code() { return program.wait_exit(5000); }
    // Brings the panel to the front and waits until its slider has the keyboard focus: Wine
    // makes a window the foreground one at once, and its program's thread gives the focus
    // to the slider only when it takes the activation in, later on a busy machine; keys
    // sent in between go to the panel or the measuring window.
    ::testing::AssertionResult slider_focused_in_front() {
        if (!bring_to_front(panel)) return ::testing::AssertionFailure() << "the panel never came to the front";
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        const DWORD thread = GetWindowThreadProcessId(panel, nullptr);
        if (poll_until([&] { return GetGUIThreadInfo(thread, &info) && info.hwndFocus == slider; }, 3000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the keyboard focus is on " << info.hwndFocus << ", not the slider "
                                             << slider << " (the foreground window " << GetForegroundWindow() << ")";
    }
};

TEST_F(Panel, OpensBeneathTheMeasuringWindowAsATopmostDialogOfTheApplication) {
    const RECT r = window_rect(panel);
    EXPECT_EQ(r.left, 480);
    EXPECT_EQ(r.top, 790);
    const SIZE client = client_size(panel);
    EXPECT_EQ(client.cx, 341);
    EXPECT_EQ(client.cy, 65);
    EXPECT_EQ(window_text(panel), "Orvanthelix");
    const HWND owner = GetWindow(panel, GW_OWNER);
    EXPECT_EQ(class_name(owner), "TApplication") << "owned by the application window";
    EXPECT_EQ(owner, GetWindow(form, GW_OWNER));
    const LONG style = GetWindowLongA(panel, GWL_STYLE), ex = GetWindowLongA(panel, GWL_EXSTYLE);
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU) << "the close button";
    EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) << "fixed, close button only";
    EXPECT_TRUE(ex & WS_EX_TOPMOST);
    EXPECT_TRUE(ex & WS_EX_DLGMODALFRAME) << "no icon in the caption";
    EXPECT_EQ(opacity(form), std::optional<BYTE>(150)) << "the measuring window is 150/255 opaque from the start";
    EXPECT_EQ(label_text(), "960/540 px");
}

TEST_F(Panel, SliderIsTheSystemTrackbarWithTheFixedSettings) {
    EXPECT_EQ(position(), 150);
    EXPECT_EQ(SendMessageA(slider, TBM_GETRANGEMIN, 0, 0), 10);
    EXPECT_EQ(SendMessageA(slider, TBM_GETRANGEMAX, 0, 0), 255);
    EXPECT_EQ(SendMessageA(slider, TBM_GETLINESIZE, 0, 0), 1);
    EXPECT_EQ(SendMessageA(slider, TBM_GETPAGESIZE, 0, 0), 2);
    EXPECT_EQ(SendMessageA(slider, TBM_GETTHUMBLENGTH, 0, 0), 20);
    EXPECT_EQ(SendMessageA(slider, TBM_GETNUMTICS, 0, 0), 246) << "a tick at every position";
    EXPECT_EQ(SendMessageA(slider, TBM_GETTOOLTIPS, 0, 0), 0) << "no position tooltip";
    EXPECT_EQ(SendMessageA(slider, TBM_GETSELSTART, 0, 0), SendMessageA(slider, TBM_GETSELEND, 0, 0));
    const LONG style = GetWindowLongA(slider, GWL_STYLE);
    EXPECT_FALSE(style & TBS_TOP) << "ticks along the bottom";
    EXPECT_TRUE(style & TBS_AUTOTICKS);
    EXPECT_TRUE(style & TBS_ENABLESELRANGE);
    EXPECT_FALSE(style & (TBS_VERT | TBS_TOOLTIPS));
    const RECT r = window_rect(slider), p = client_screen_rect(panel);
    EXPECT_EQ(r.top - p.top, 36);
    EXPECT_EQ(r.right - r.left, 341);
    EXPECT_EQ(r.bottom - r.top, 29);
}

TEST_F(Panel, LabelFollowsEveryResizeAndThePanelNeverMoves) {
    const RECT placed = window_rect(panel);
    for (const SIZE s : {SIZE{500, 300}, SIZE{40, 20}, SIZE{8, 5}, SIZE{1200, 700}}) {
        ASSERT_TRUE(resize_and_wait(form, s.cx, s.cy));
        const SIZE now = outer_size(form);
        const std::string want = size_text_for(now);
        EXPECT_TRUE(poll_until([&] { return label_text() == want; }, 3000)) << label_text() << " != " << want;
    }
    ASSERT_TRUE(move_and_wait(form, 30, 40));
    const RECT after = window_rect(panel);
    EXPECT_TRUE(EqualRect(&placed, &after)) << "moving or resizing the measuring window moved the panel";
}

TEST_F(Panel, KeysMoveTheSliderAndTheOpacityFollows) {
    ASSERT_TRUE(slider_focused_in_front());
    const struct {
        WORD vk;
        int want;
    } steps[] = {{VK_RIGHT, 151}, {VK_LEFT, 150}, {VK_PRIOR, 148}, {VK_NEXT, 150}, {VK_HOME, 10},
                 {VK_LEFT, 10},   {VK_END, 255},  {VK_RIGHT, 255}, {VK_PRIOR, 253}};
    for (const auto& s : steps) {
        tap(s.vk);
        EXPECT_TRUE(slider_and_opacity_at(s.want)) << "after key " << s.vk;
    }
}

TEST_F(Panel, MouseAndWheelMoveTheSlider) {
    ASSERT_TRUE(bring_to_front(panel));
    const RECT r = window_rect(slider);
    // A click in the channel right of the thumb pages toward the click.
    ASSERT_TRUE(mouse_move_to({r.right - 12, (r.top + r.bottom) / 2}));
    ASSERT_TRUE(mouse_left_down());
    ASSERT_TRUE(mouse_left_up());
    EXPECT_TRUE(slider_and_opacity_at(152));
    // The wheel over the slider: a notch towards the user moves it a line up the range,
    // two notches away two lines down.
    ASSERT_TRUE(mouse_wheel(-1));
    EXPECT_TRUE(slider_and_opacity_at(153));
    ASSERT_TRUE(mouse_wheel(2));
    EXPECT_TRUE(slider_and_opacity_at(151));
}

// Each way the user closes the panel ends the program, with exit code 0.
class PanelEndsTheProgram;

struct Ending {
    const char* how;
    void (PanelEndsTheProgram::*end)();
};

void PrintTo(const Ending& e, std::ostream* os) { *os << e.how; }

class PanelEndsTheProgram : public Panel, public testing::WithParamInterface<Ending> {
public:
    void esc_released() {
        ASSERT_TRUE(bring_to_front(panel));
        key_down(VK_ESCAPE);
        settle(300);
        EXPECT_TRUE(program.running()) << "Esc held down must do nothing until released";
        key_up(VK_ESCAPE);
    }
    // However the release reaches the focused slider, the panel sees it first and closes.
    void esc_sent_to_the_slider() { SendMessageA(slider, WM_KEYUP, VK_ESCAPE, esc_release()); }
    void esc_posted_to_the_slider() { PostMessageA(slider, WM_KEYUP, VK_ESCAPE, esc_release()); }
    void close_button() { PostMessageA(panel, WM_SYSCOMMAND, SC_CLOSE, 0); }
    void alt_f4() {
        ASSERT_TRUE(bring_to_front(panel));
        key_down(VK_MENU);
        key_down(VK_F4);
        key_up(VK_F4);
        key_up(VK_MENU);
    }

private:
    static LPARAM esc_release() { return LPARAM(0xC0000001u | (MapVirtualKeyA(VK_ESCAPE, MAPVK_VK_TO_VSC) << 16)); }
};

TEST_P(PanelEndsTheProgram, WithExitCodeZero) {
    (this->*GetParam().end)();
    if (HasFatalFailure()) return;
    EXPECT_EQ(exit_code(), std::optional<DWORD>(0));
}

const Ending kEndings[] = {
    {"EscReleasedInThePanel", &PanelEndsTheProgram::esc_released},
    {"EscSentToTheSlider", &PanelEndsTheProgram::esc_sent_to_the_slider},
    {"EscPostedToTheSlider", &PanelEndsTheProgram::esc_posted_to_the_slider},
    {"CloseButton", &PanelEndsTheProgram::close_button},
    {"AltF4", &PanelEndsTheProgram::alt_f4},
};
INSTANTIATE_TEST_SUITE_P(Ways, PanelEndsTheProgram, testing::ValuesIn(kEndings),
                         [](const testing::TestParamInfo<Ending>& i) { return std::string(i.param.how); });

TEST_F(Panel, TaskbarButtonMinimisesAndRestoresBothWindows) {
    const HWND application = GetWindow(form, GW_OWNER);
    ASSERT_EQ(class_name(application), "TApplication");
    PostMessageA(application, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(poll_until([&] { return !IsWindowVisible(form) && !IsWindowVisible(panel); }, 3000))
        << "minimising the application must hide both windows";
    PostMessageA(application, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(poll_until([&] { return IsWindowVisible(form) && IsWindowVisible(panel); }, 3000))
        << "restoring the application must show both windows";
    EXPECT_TRUE(program.running());
}

TEST_F(Panel, ScreenshotShowsTheReadoutInLargeBoldTypeAndTheSliderTicks) {
    ASSERT_TRUE(poll_until([&] { return label_text() == "960/540 px"; }, 3000));
    settle(500);
    const RECT c = client_screen_rect(panel);
    const std::vector<std::uint32_t> shot = grab_screen(c);
    const int w = c.right - c.left, h = c.bottom - c.top;
    ASSERT_EQ(int(shot.size()), w * h);
    // Dark text pixels in the label's 36 rows: their box is centred, 15 or more pixels high.
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = shot[y * w + x];
            if (((p >> 16) & 0xff) < 80 && ((p >> 8) & 0xff) < 80 && (p & 0xff) < 80) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
    ASSERT_GE(right, 0) << "no text in the label area";
    EXPECT_NEAR((left + right) / 2, w / 2, 6) << "the readout is centred";
    EXPECT_GE(bottom - top + 1, 14) << "large type";
    EXPECT_GE(right - left + 1, 90) << "the whole readout on one line";
    EXPECT_LT(top, 10) << "at the top of its area";
    // The slider's ticks: many short dark marks along its lower rows.
    int marks = 0;
    for (int y = 36 + 18; y < h; ++y)
        for (int x = 1; x < w; ++x) {
            const auto dark = [&](int xx) { return (shot[y * w + xx] & 0xff) < 160; };
            if (dark(x) && !dark(x - 1)) ++marks;
        }
    EXPECT_GE(marks, 20) << "no tick marks under the slider";
}

// A full-screen window of one solid colour behind everything else, painted by a thread of
// its own so that it stays painted while the test waits.
class Backdrop {
public:
    explicit Backdrop(COLORREF colour) : thread_([this, colour] { run(colour); }) {
        poll_until([&] { return window_.load() != nullptr; }, 3000);
    }
    ~Backdrop() {
        PostThreadMessageA(thread_id_.load(), WM_QUIT, 0, 0);
        thread_.join();
    }
    HWND window() const { return window_.load(); }

private:
    void run(COLORREF colour) {
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // gives the thread its queue
        thread_id_ = GetCurrentThreadId();
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hbrBackground = CreateSolidBrush(colour);
        wc.lpszClassName = "OrvBackdrop";
        RegisterClassA(&wc);
        const SIZE screen = screen_size();
        HWND h = CreateWindowExA(WS_EX_NOACTIVATE, wc.lpszClassName, "backdrop", WS_POPUP, 0, 0, screen.cx,
                                 screen.cy, nullptr, nullptr, wc.hInstance, nullptr);
        SetWindowPos(h, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        window_ = h;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
        DestroyWindow(h);
        UnregisterClassA(wc.lpszClassName, wc.hInstance);
        DeleteObject(wc.hbrBackground);
    }

    std::atomic<DWORD> thread_id_{0};
    std::atomic<HWND> window_{nullptr};
    std::thread thread_;
};

// On a desktop with a compositor (its test runs with one), over a known solid colour.
class OpacityOnScreen : public Panel {
protected:
    static constexpr std::uint32_t back = 0x2878C8;  // 0x00RRGGBB
    void SetUp() override {
        Panel::SetUp();
        if (HasFatalFailure()) return;
        backdrop.emplace(RGB(back >> 16, (back >> 8) & 255, back & 255));
        ASSERT_NE(backdrop->window(), nullptr) << "no backdrop window";
    }
    void TearDown() override {
        backdrop.reset();
        Panel::TearDown();
    }
    // The face colour seen through the measuring window at `alpha`, over the backdrop.
    static std::uint32_t blended(int alpha) {
        const std::uint32_t face = face_colour();
        std::uint32_t out = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const int f = (face >> shift) & 255, b = (back >> shift) & 255;
            out |= std::uint32_t((f * alpha + b * (255 - alpha) + 127) / 255) << shift;
        }
        return out;
    }
    // Waits until a block of the client area that the picture leaves uncovered (its right
    // part: the picture fills the square at the left) reads `want` within a few levels.
    ::testing::AssertionResult uncovered_face_reads(std::uint32_t want) {
        const RECT c = client_screen_rect(form);
        const RECT block{c.right - 200, c.top + 50, c.right - 40, c.bottom - 50};
        std::uint32_t seen = 0;
        const bool ok = poll_until(
            [&] {
                const std::vector<std::uint32_t> shot = grab_screen(block);
                if (shot.empty()) return false;
                seen = shot[shot.size() / 2];
                for (std::uint32_t p : shot)
                    if (channel_distance(p, want) > 3) return false;
                return true;
            },
            3000, 100);
        if (ok) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the uncovered face reads " << hex_colour(seen)
                                             << " (at its centre), expected " << hex_colour(want) << " within 3 levels";
    }
    static std::string hex_colour(std::uint32_t c) {
        char text[16];
        std::snprintf(text, sizeof text, "#%06X", unsigned(c));
        return text;
    }
    std::optional<Backdrop> backdrop;
};

TEST_F(OpacityOnScreen, TheMeasuringWindowBlendsWithWhatIsBehindIt) {
    ASSERT_TRUE(slider_and_opacity_at(150));
    EXPECT_TRUE(uncovered_face_reads(blended(150))) << "at opacity 150";
    ASSERT_TRUE(slider_focused_in_front());
    tap(VK_END);
    ASSERT_TRUE(slider_and_opacity_at(255));
    EXPECT_TRUE(uncovered_face_reads(face_colour())) << "at opacity 255, the face colour itself";
    tap(VK_HOME);
    ASSERT_TRUE(slider_and_opacity_at(10));
    EXPECT_TRUE(uncovered_face_reads(blended(10))) << "at opacity 10, almost the backdrop";
    EXPECT_LE(channel_distance(blended(10), back), 10);
}

}  // namespace
}  // namespace orv::e2e
