// Long runs of the program: thousands of resizes from outside with slider changes in
// between, the working set before and after them, three copies side by side, and
// slider keys racing resizes. Everything is read back through the window system: the
// title and the panel's label must name the window's current outer size, and the
// measuring window's opacity must be the slider's position.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "driver/input.h"
#include "driver/options.h"
#include "driver/process.h"
#include "driver/windows.h"

namespace orv::e2e {
namespace {

std::string dims(SIZE s) { return std::to_string(s.cx) + "x" + std::to_string(s.cy); }

// The working set of process `pid` in bytes, or 0 if it cannot be read.
SIZE_T working_set(DWORD pid) {
    const HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    if (!process) return 0;
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    const BOOL ok = GetProcessMemoryInfo(process, &counters, sizeof counters);
    CloseHandle(process);
    return ok ? counters.WorkingSetSize : 0;
}

// The keys a user moves the slider with.
constexpr WORD kSliderKeys[] = {VK_RIGHT, VK_LEFT, VK_PRIOR, VK_NEXT, VK_HOME, VK_END};

// One running copy of the program and its windows.
struct Copy {
    Program program{options().program};
    HWND form = nullptr, panel = nullptr, label = nullptr, slider = nullptr;
    int line = 0, page = 0, min = 0, max = 0;
    int expected_position = 0;  // where the keys sent so far must have put the slider

    ::testing::AssertionResult find_windows() {
        form = wait_for_window(program.pid(), "TForm1");
        panel = wait_for_window(program.pid(), "TForm2");
        if (!form || !panel) return ::testing::AssertionFailure() << "no measuring window or no panel";
        label = FindWindowExA(panel, nullptr, "Static", nullptr);
        slider = FindWindowExA(panel, nullptr, "msctls_trackbar32", nullptr);
        if (!label || !slider) return ::testing::AssertionFailure() << "the panel has no label or no trackbar";
        // The key model below uses the control's own settings.
        line = int(SendMessageA(slider, TBM_GETLINESIZE, 0, 0));
        page = int(SendMessageA(slider, TBM_GETPAGESIZE, 0, 0));
        min = int(SendMessageA(slider, TBM_GETRANGEMIN, 0, 0));
        max = int(SendMessageA(slider, TBM_GETRANGEMAX, 0, 0));
        expected_position = position();
        if (line <= 0 || page <= 0 || min >= max)
            return ::testing::AssertionFailure() << "slider settings line " << line << " page " << page << " range "
                                                 << min << ".." << max;
        return ::testing::AssertionSuccess();
    }

    int position() const { return int(SendMessageA(slider, TBM_GETPOS, 0, 0)); }

    // Presses and releases `vk` in the panel, which must be the foreground window, and
    // records where the key moves the slider.
    void press(WORD vk) {
        key_down(vk);
        key_up(vk);
        keys_unconfirmed = true;
        int p = expected_position;
        switch (vk) {
            case VK_RIGHT: case VK_DOWN: p += line; break;
            case VK_LEFT: case VK_UP: p -= line; break;
            case VK_NEXT: p += page; break;
            case VK_PRIOR: p -= page; break;
            case VK_HOME: p = min; break;
            case VK_END: p = max; break;
            default: break;
        }
        expected_position = std::clamp(p, min, max);
    }

    void resize(SIZE s) const {
        SetWindowPos(form, nullptr, 0, 0, s.cx, s.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // Under openbox, Wine now and then gives the foreground to the measuring window while
    // it is resized from outside with SWP_NOACTIVATE (about once in 200 resizes; a bare
    // two-window Win32 program does the same, and without a window manager it never
    // happens). Keys not yet handled then reach that window instead of the slider. Where
    // that is tolerated, this waits until every key sent has been handled and takes the
    // slider's position as the new starting point: the opacity must still equal it.
    void forgive_lost_keys() {
        if (!tolerate_focus_loss || !keys_unconfirmed || GetForegroundWindow() == panel) return;
        note_loss();
        int seen = position();
        for (int i = 0; i < 10; ++i) {
            settle(300);
            const int now = position();
            if (now == seen) break;
            seen = now;
        }
        expected_position = seen;
        keys_unconfirmed = false;
    }

    // Makes the panel the foreground window before keys are sent to it.
    bool panel_to_front() {
        forgive_lost_keys();
        if (GetForegroundWindow() == panel) return true;
        note_loss();
        loss_noted = false;
        return bring_to_front(panel);
    }
    void note_loss() {
        if (!loss_noted) ++foreground_losses;
        loss_noted = true;
    }

    // Waits until the window has the size `want`. A late configure from the window manager
    // may put back an earlier size; the size is then asked for again, as a user would.
    ::testing::AssertionResult reaches(SIZE want) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (poll_until([&] {
                    const SIZE now = outer_size(form);
                    return now.cx == want.cx && now.cy == want.cy;
                }, 1000))
                return ::testing::AssertionSuccess();
            ++sizes_put_back;
            resize(want);
        }
        return ::testing::AssertionFailure() << "asked for " << dims(want) << " three times, the window is "
                                             << dims(outer_size(form));
    }

    // Polls until the title and the label both name the window's current outer size (which
    // must be `want` if given), and the opacity is the slider's position, where the keys
    // sent must have put it.
    ::testing::AssertionResult shows(std::optional<SIZE> want = std::nullopt, DWORD timeout_ms = 3000) {
        SIZE now{};
        std::string title, text;
        int pos = 0;
        std::optional<BYTE> alpha;
        const bool ok = poll_until(
            [&] {
                forgive_lost_keys();
                now = outer_size(form);
                title = window_text(form);
                text = window_text(label);
                pos = position();
                alpha = opacity(form);
                const SIZE after = outer_size(form);  // the size may change while the texts are read
                return (!want || (now.cx == want->cx && now.cy == want->cy)) && after.cx == now.cx &&
                       after.cy == now.cy && title == title_for(now) && text == size_text_for(now) &&
                       pos == expected_position && alpha == std::optional<BYTE>(BYTE(pos));
            },
            timeout_ms);
        if (ok) {
            keys_unconfirmed = false;
            return ::testing::AssertionSuccess();
        }
        auto failure = ::testing::AssertionFailure();
        if (want) failure << "asked for " << dims(*want) << ": ";
        return failure << "window " << dims(now) << ", title \"" << title << "\", label \"" << text << "\", slider "
                       << pos << " (expected " << expected_position << "), opacity " << (alpha ? int(*alpha) : -1);
    }

    bool tolerate_focus_loss = true;
    bool keys_unconfirmed = false;
    bool loss_noted = false;    // the current loss of the foreground has been counted
    int foreground_losses = 0;  // times the panel was found to have lost the foreground
    int sizes_put_back = 0;     // times a resize had to be asked for again
};

// Sizes from the tiny to the whole screen: every tenth one from a list of edge cases,
// some small, the rest anywhere up to the screen size; never the same twice running.
class SizeSource {
public:
    explicit SizeSource(unsigned seed) : random_(seed) {
        const SIZE screen = screen_size();
        screen_ = screen;
        special_ = {{3, 2},         {40, 20}, {1, 1},           {2, 3},   screen,        {screen.cx, 1},
                    {1, screen.cy}, {112, 27}, {111, 26},       {5, 5},   {screen.cx - 1, screen.cy - 1}};
    }
    SIZE next() {
        SIZE s;
        do {
            const unsigned kind = step_++ % 10;
            if (kind == 0) s = special_[random_() % special_.size()];
            else if (kind < 4) s = {int(1 + random_() % 64), int(1 + random_() % 64)};
            else s = {int(1 + random_() % screen_.cx), int(1 + random_() % screen_.cy)};
        } while (s.cx == last_.cx && s.cy == last_.cy);
        last_ = s;
        return s;
    }

private:
    std::mt19937 random_;
    SIZE screen_{};
    std::vector<SIZE> special_;
    unsigned step_ = 0;
    SIZE last_{0, 0};
};

class Soak : public testing::Test {
protected:
    // A copy ended by the test before may leave its windows behind for a moment, and its
    // process id may be given to a new copy: start only once they are gone.
    void SetUp() override {
        ASSERT_TRUE(poll_until([] { return !FindWindowA("TForm1", nullptr) && !FindWindowA("TForm2", nullptr); }, 5000))
            << "windows of an earlier copy are still there";
    }
    void TearDown() override {
        for (WORD vk : kSliderKeys) key_up(vk);
        key_up(VK_ESCAPE);
    }
};

// Puts `c` at a size every run reaches the same way, lets it repaint and settle, and
// reads its working set.
SIZE_T settled_working_set(Copy& c, SIZE reference) {
    c.resize(reference);
    EXPECT_TRUE(c.reaches(reference));
    EXPECT_TRUE(c.shows());
    settle(1000);
    return working_set(c.program.pid());
}

TEST_F(Soak, ThousandsOfResizesWithSliderChangesKeepEverythingRightAndMemoryFlat) {
    Copy c;
    ASSERT_TRUE(c.find_windows());
    // Top left, so that sizes up to the whole screen stay on it.
    ASSERT_TRUE(move_and_wait(c.form, 0, 0));
    ASSERT_TRUE(bring_to_front(c.panel));
    const SIZE reference = outer_size(c.form);

    SizeSource sizes(20240611u);
    std::mt19937 keys(7u);
    constexpr int kWarmUp = 300, kSoak = 3000, kCheckEvery = 100, kKeyEvery = 7;
    int step = 0;
    // Resizes `count` times, a slider key every few steps; checks every hundredth step and the last.
    auto run = [&](int count) {
        for (int i = 0; i < count; ++i, ++step) {
            const SIZE s = sizes.next();
            c.resize(s);
            c.forgive_lost_keys();
            if (step % kKeyEvery == 0) {
                ASSERT_TRUE(c.panel_to_front()) << "cannot bring the panel to the front at step " << step;
                c.press(kSliderKeys[keys() % std::size(kSliderKeys)]);
            }
            if (step % kCheckEvery == 0 || i == count - 1) {
                ASSERT_TRUE(c.reaches(s)) << "at step " << step;
                ASSERT_TRUE(c.shows()) << "at step " << step;
            }
        }
    };

    run(kWarmUp);
    ASSERT_FALSE(HasFatalFailure());
    const SIZE_T before = settled_working_set(c, reference);
    ASSERT_NE(before, 0u) << "cannot read the program's working set, error " << GetLastError();

    run(kSoak);
    ASSERT_FALSE(HasFatalFailure());
    const SIZE_T after = settled_working_set(c, reference);
    ASSERT_NE(after, 0u);

    const double mb = 1024.0 * 1024.0;
    std::printf("[   SOAK   ] working set after %d warm-up resizes: %zu bytes (%.2f MB)\n", kWarmUp, size_t(before),
                before / mb);
    std::printf("[   SOAK   ] working set after %d more resizes:    %zu bytes (%.2f MB), growth %+.2f MB\n", kSoak,
                size_t(after), after / mb, (double(after) - double(before)) / mb);
    std::printf("[   SOAK   ] panel lost the foreground %d times, resizes asked for again %d times\n",
                c.foreground_losses, c.sizes_put_back);
    RecordProperty("working_set_before", std::to_string(before));
    RecordProperty("working_set_after", std::to_string(after));
    // The repaint buffer is sized to the client area and replaced as it changes, so after
    // the warm-up (which reaches the largest sizes) nothing should accumulate: the growth
    // seen here is a few hundred KB of the allocator's and Wine's own bookkeeping. 2 MB
    // leaves room for that, while a copy of the program leaking 1 KB a resize grew by about
    // 5 MB over these resizes, and one leaking 64 KB a resize by about 200 MB.
    constexpr SIZE_T kAllowedGrowth = 2 * 1024 * 1024;
    EXPECT_LE(after, before + kAllowedGrowth)
        << "the working set grew by " << (double(after) - double(before)) / mb << " MB over " << kSoak
        << " resizes";
    EXPECT_TRUE(c.program.running());
}

TEST_F(Soak, ThreeCopiesEachKeepTheirOwnSizeAndOpacity) {
    std::vector<std::unique_ptr<Copy>> copies;
    for (int i = 0; i < 3; ++i) {
        copies.push_back(std::make_unique<Copy>());
        ASSERT_TRUE(copies.back()->find_windows()) << "copy " << i;
        // Here every key must reach the copy it was sent to.
        copies.back()->tolerate_focus_loss = false;
    }
    std::vector<SIZE> asked(copies.size());
    for (std::size_t i = 0; i < copies.size(); ++i) asked[i] = outer_size(copies[i]->form);

    // Each copy in turn gets slider keys and a size of its own; after every turn, every copy
    // must still show its own size and opacity. The keys are confirmed before the resize, so
    // that nothing the window manager does on a resize can take them elsewhere.
    const std::vector<std::vector<WORD>> turn_keys = {
        {VK_RIGHT, VK_RIGHT, VK_RIGHT}, {VK_PRIOR, VK_PRIOR}, {VK_END, VK_LEFT}};
    for (int round = 0; round < 3; ++round)
        for (std::size_t i = 0; i < copies.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", copy " << i << " changed");
            Copy& c = *copies[i];
            ASSERT_TRUE(bring_to_front(c.panel));
            for (WORD vk : turn_keys[i]) c.press(vk);
            ASSERT_TRUE(c.reaches(asked[i])) << "copy " << i << " before its keys";
            EXPECT_TRUE(c.shows(asked[i])) << "copy " << i << " after its keys";
            asked[i] = {int(200 + 97 * i + 31 * round), int(120 + 61 * i + 17 * round)};
            c.resize(asked[i]);
            ASSERT_TRUE(c.reaches(asked[i]));
            for (std::size_t j = 0; j < copies.size(); ++j)
                EXPECT_TRUE(copies[j]->shows(asked[j])) << "copy " << j;
        }

    // Esc released in each panel ends that copy alone.
    for (std::size_t i = 0; i < copies.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "closing copy " << i);
        ASSERT_TRUE(bring_to_front(copies[i]->panel));
        key_down(VK_ESCAPE);
        key_up(VK_ESCAPE);
        EXPECT_EQ(copies[i]->program.wait_exit(5000), std::optional<DWORD>(0));
        for (std::size_t j = i + 1; j < copies.size(); ++j) {
            EXPECT_TRUE(copies[j]->program.running()) << "copy " << j << " ended too";
            EXPECT_TRUE(copies[j]->shows(asked[j])) << "copy " << j;
        }
    }
}

TEST_F(Soak, SliderKeysRacingResizesEndInAgreement) {
    Copy c;
    ASSERT_TRUE(c.find_windows());
    ASSERT_TRUE(move_and_wait(c.form, 0, 0));
    ASSERT_TRUE(bring_to_front(c.panel));
    SizeSource sizes(4242u);
    std::mt19937 keys(99u);
    SIZE last{};
    // No waiting between the two: the key events queue up while each resize is handled.
    for (int round = 0; round < 400; ++round) {
        ASSERT_TRUE(c.panel_to_front()) << "in round " << round;
        c.press(kSliderKeys[keys() % std::size(kSliderKeys)]);
        last = sizes.next();
        c.resize(last);
    }
    c.forgive_lost_keys();
    ASSERT_TRUE(c.reaches(last));
    EXPECT_TRUE(c.shows(std::nullopt, 10000));
    std::printf("[   SOAK   ] panel lost the foreground %d times, resizes asked for again %d times\n",
                c.foreground_losses, c.sizes_put_back);

    // Still responsive: both windows answer at once, and the next change is still followed.
    for (HWND h : {c.form, c.panel}) {
        DWORD_PTR result = 0;
        EXPECT_NE(SendMessageTimeoutA(h, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, 5000, &result), 0)
            << class_name(h) << " does not answer";
    }
    ASSERT_TRUE(c.panel_to_front());
    c.press(c.expected_position > c.min ? VK_LEFT : VK_RIGHT);
    c.resize({321, 123});
    ASSERT_TRUE(c.reaches({321, 123}));
    EXPECT_TRUE(c.shows());
    EXPECT_TRUE(c.program.running());
}

}  // namespace
}  // namespace orv::e2e
