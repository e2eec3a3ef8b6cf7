// The measuring window by keyboard, with real keys: the arrows move it a pixel, with Shift
// ten, with Ctrl they size it from its top-left corner, a held arrow steps at every repeat,
// and the title and the panel's readout follow each size. Ctrl+C in either window puts the
// size on the clipboard, where Windows programs and X programs read it, also after the
// program has ended.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "driver/clipboard.h"
#include "driver/input.h"
#include "driver/program_test.h"
#include "driver/windows.h"

namespace orv::e2e {
namespace {

class Keyboard : public ProgramWithPanelTest {
protected:
    void SetUp() override {
        ProgramWithPanelTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(keep_in_front(form)) << "the measuring window does not stay the foreground window";
    }
    // Makes `h` the foreground window until it has stayed so for half a second: in a Wine
    // session's first program the window manager's focus for the panel, shown first, can
    // come after the measuring window was brought to the front.
    static bool keep_in_front(HWND h) {
        int steady = 0;
        return poll_until([&] {
            steady = bring_to_front(h, 1000) ? steady + 1 : 0;
            return steady >= 10;
        }, 5000, 50);
    }
    void TearDown() override {
        for (WORD vk : {VK_CONTROL, VK_SHIFT, VK_RIGHT, VK_DOWN}) key_up(vk);
    }
    // The modifiers held, `vk` pressed `presses` times and released, then the modifiers
    // released. Every press after the first is an auto-repeat, as a held key gives, at the
    // system's repeat rate: under Wine with a window manager, the window manager's answers
    // to moves come back through the X server after Windows has reported them, and presses
    // much faster than those answers meet a window put back where an earlier step had it.
    static void press(const std::vector<WORD>& modifiers, WORD vk, int presses = 1) {
        for (WORD m : modifiers) key_down(m);
        for (int i = 0; i < presses; ++i) {
            if (i > 0) Sleep(repeat_interval_ms());
            key_down(vk);
        }
        key_up(vk);
        for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m) key_up(*m);
    }
    // The keyboard's repeat rate setting, 0 (about 2.5 a second) to 31 (about 30).
    static DWORD repeat_interval_ms() {
        DWORD speed = 31;
        SystemParametersInfoW(SPI_GETKEYBOARDSPEED, 0, &speed, 0);
        return DWORD(1000.0 / (2.5 + 27.5 * double(std::min<DWORD>(speed, 31)) / 31.0));
    }
    ::testing::AssertionResult ruler_becomes(const RECT& want) {
        RECT seen{};
        const bool placed = poll_until([&] {
            seen = window_rect(form);
            return EqualRect(&seen, &want) != FALSE;
        }, 3000);
        const SIZE size{want.right - want.left, want.bottom - want.top};
        const bool titled = placed && poll_until([&] {
            return window_text(form) == title_for(size) && window_text(label) == size_text_for(size);
        }, 3000);
        if (titled) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the ruler is at " << seen.left << "," << seen.top << " "
                                             << seen.right - seen.left << "x" << seen.bottom - seen.top << ", titled \""
                                             << window_text(form) << "\", the readout \"" << window_text(label)
                                             << "\"; wanted " << want.left << "," << want.top << " " << size.cx << "x"
                                             << size.cy;
    }
    int slider_position() const { return int(SendMessageA(slider, TBM_GETPOS, 0, 0)); }
};

RECT moved(RECT r, int dx, int dy, int dw, int dh) { return {r.left + dx, r.top + dy, r.right + dx + dw, r.bottom + dy + dh}; }

TEST_F(Keyboard, TheArrowKeysMoveAndSizeTheRulerByTheirSteps) {
    const RECT start = window_rect(form);
    const struct {
        const char* name;
        std::vector<WORD> modifiers;
        WORD vk;
        int dx, dy, dw, dh;  // from the start
    } steps[] = {
        {"Right", {}, VK_RIGHT, 1, 0, 0, 0},
        {"Shift+Right", {VK_SHIFT}, VK_RIGHT, 11, 0, 0, 0},
        {"Down", {}, VK_DOWN, 11, 1, 0, 0},
        {"Shift+Down", {VK_SHIFT}, VK_DOWN, 11, 11, 0, 0},
        {"Left", {}, VK_LEFT, 10, 11, 0, 0},
        {"Shift+Left", {VK_SHIFT}, VK_LEFT, 0, 11, 0, 0},
        {"Up", {}, VK_UP, 0, 10, 0, 0},
        {"Shift+Up", {VK_SHIFT}, VK_UP, 0, 0, 0, 0},
        {"Ctrl+Right", {VK_CONTROL}, VK_RIGHT, 0, 0, 1, 0},
        {"Ctrl+Shift+Right", {VK_CONTROL, VK_SHIFT}, VK_RIGHT, 0, 0, 11, 0},
        {"Ctrl+Down", {VK_CONTROL}, VK_DOWN, 0, 0, 11, 1},
        {"Ctrl+Shift+Down", {VK_CONTROL, VK_SHIFT}, VK_DOWN, 0, 0, 11, 11},
        {"Ctrl+Left", {VK_CONTROL}, VK_LEFT, 0, 0, 10, 11},
        {"Ctrl+Shift+Left", {VK_CONTROL, VK_SHIFT}, VK_LEFT, 0, 0, 0, 11},
        {"Ctrl+Up", {VK_CONTROL}, VK_UP, 0, 0, 0, 10},
        {"Ctrl+Shift+Up", {VK_CONTROL, VK_SHIFT}, VK_UP, 0, 0, 0, 0},
        {"Ctrl+Shift+Up again", {VK_CONTROL, VK_SHIFT}, VK_UP, 0, 0, 0, -10},
    };
    for (const auto& step : steps) {
        press(step.modifiers, step.vk);
        EXPECT_TRUE(ruler_becomes(moved(start, step.dx, step.dy, step.dw, step.dh))) << step.name;
    }
    EXPECT_EQ(window_rect(panel).top, 790) << "the panel stays where it opened";
}

// A held arrow auto-repeats as further presses without a release: each one is a step.
TEST_F(Keyboard, AHeldArrowTakesAStepForEachRepeat) {
    const RECT start = window_rect(form);
    press({}, VK_RIGHT, 25);
    EXPECT_TRUE(ruler_becomes(moved(start, 25, 0, 0, 0)));
    press({VK_CONTROL}, VK_DOWN, 30);
    EXPECT_TRUE(ruler_becomes(moved(start, 25, 0, 0, 30)));
    press({VK_CONTROL, VK_SHIFT}, VK_LEFT, 4);
    EXPECT_TRUE(ruler_becomes(moved(start, 25, 0, -40, 30)));
}

// Shrunk by keys, the ruler stops at a pixel each way, its top-left corner where it was.
TEST_F(Keyboard, SizingByKeysStopsAtAPixel) {
    ASSERT_TRUE(resize_and_wait(form, 12, 3));
    const RECT small = window_rect(form);
    press({VK_CONTROL, VK_SHIFT}, VK_LEFT, 2);
    press({VK_CONTROL, VK_SHIFT}, VK_UP);
    EXPECT_TRUE(ruler_becomes({small.left, small.top, small.left + 1, small.top + 1}));
    press({VK_CONTROL}, VK_RIGHT);
    EXPECT_TRUE(ruler_becomes({small.left, small.top, small.left + 2, small.top + 1}));
}

class Clipboard : public Keyboard {
protected:
    // Waits until both a Windows program and an X program read `want` from the clipboard.
    ::testing::AssertionResult clipboard_reads(const std::string& want) {
        std::optional<std::string> windows, x;
        const bool ok = poll_until([&] {
            windows = windows_clipboard_text();
            x = x_clipboard_text("UTF8_STRING");
            return windows == want && x == want && x_clipboard_text("STRING") == want;
        }, 5000, 100);
        if (ok) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "Windows reads " << (windows ? "\"" + *windows + "\"" : "nothing")
                                             << ", X reads " << (x ? "\"" + *x + "\"" : "nothing") << "; wanted \""
                                             << want << "\"";
    }
};

TEST_F(Clipboard, CtrlCInEitherWindowCopiesTheSizeAsShown) {
    const RECT start = window_rect(form);
    press({VK_CONTROL}, VK_RIGHT);
    ASSERT_TRUE(ruler_becomes(moved(start, 0, 0, 1, 0)));
    press({VK_CONTROL}, 'C');
    EXPECT_TRUE(clipboard_reads("961/540 px"));

    ASSERT_TRUE(resize_and_wait(form, 517, 333));
    ASSERT_TRUE(keep_in_front(panel));
    const int position = slider_position();
    press({VK_CONTROL}, 'C');
    EXPECT_TRUE(clipboard_reads("517/333 px")) << "from the panel, its slider focused";
    EXPECT_EQ(slider_position(), position);
    press({}, VK_RIGHT);
    EXPECT_TRUE(poll_until([&] { return slider_position() == position + 1; }, 3000)) << "the slider takes the arrows";
}

TEST_F(Clipboard, TheCopiedSizeStaysOnTheClipboardAfterTheProgramEnds) {
    press({VK_CONTROL}, 'C');
    ASSERT_TRUE(clipboard_reads("960/540 px"));
    press({}, VK_ESCAPE);
    EXPECT_EQ(program.wait_exit(5000), std::optional<DWORD>(0));
    EXPECT_TRUE(clipboard_reads("960/540 px")) << "after the end";
}

}  // namespace
}  // namespace orv::e2e
