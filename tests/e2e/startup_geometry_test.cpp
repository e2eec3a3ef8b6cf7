// Where the measuring window opens on desktops of different sizes and taskbar edges,
// what its title says, and that command-line arguments and a second copy change nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/input.h"
#include "driver/options.h"
#include "driver/process.h"
#include "driver/windows.h"

namespace orv::e2e {
namespace {

struct Geometry {
    int left, top, width, height;
    bool operator==(const Geometry&) const = default;
};

// Half the screen, centred in the work area, with truncating division throughout.
constexpr Geometry expected_geometry(int screen_w, int screen_h, RECT wa) {
    const int w = screen_w / 2, h = screen_h / 2;
    return {wa.left + (wa.right - wa.left - w) / 2, wa.top + (wa.bottom - wa.top - h) / 2, w, h};
}
static_assert(expected_geometry(1920, 1080, {0, 0, 1920, 1040}) == Geometry{480, 250, 960, 540});
static_assert(expected_geometry(1366, 768, {0, 0, 1366, 728}) == Geometry{341, 172, 683, 384});

Geometry geometry_of(HWND h) {
    const RECT r = window_rect(h);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void PrintTo(const Geometry& g, std::ostream* os) {
    *os << g.width << "x" << g.height << " at (" << g.left << "," << g.top << ")";
}

struct Desktop {
    const char* name;  // the CTest name's suffix
    int width, height;
    char edge;  // taskbar edge: 'b'ottom, 't'op, 'l'eft, 'r'ight, or 0 for none
    int thickness;
};

RECT expected_work_area(const Desktop& d) {
    RECT wa{0, 0, d.width, d.height};
    switch (d.edge) {
        case 'b': wa.bottom -= d.thickness; break;
        case 't': wa.top += d.thickness; break;
        case 'l': wa.left += d.thickness; break;
        case 'r': wa.right -= d.thickness; break;
    }
    return wa;
}

class StartupGeometry : public testing::TestWithParam<Desktop> {};

TEST_P(StartupGeometry, OpensAtHalfTheScreenCentredInTheWorkArea) {
    const Desktop& d = GetParam();
    // The desktop must be the one this case is about, or the numbers below mean nothing.
    const SIZE screen = screen_size();
    ASSERT_EQ(screen.cx, d.width);
    ASSERT_EQ(screen.cy, d.height);
    const RECT wa = work_area(), want_wa = expected_work_area(d);
    ASSERT_TRUE(EqualRect(&wa, &want_wa)) << "work area " << wa.left << "," << wa.top << "," << wa.right << ","
                                          << wa.bottom << " is not the one this desktop should have";

    Program program(options().program);
    HWND form = wait_for_window(program.pid(), "TForm1");
    ASSERT_NE(form, nullptr) << "no visible TForm1 window";
    const TitleState state = wait_title_matches_size(form);
    EXPECT_EQ(geometry_of(form), expected_geometry(d.width, d.height, wa));
    EXPECT_EQ(state.title, title_for(outer_size(form)));
}

const Desktop desktops[] = {
    {"1920x1080_bottom40", 1920, 1080, 'b', 40}, {"1366x768_bottom40", 1366, 768, 'b', 40},
    {"1920x1080_left60", 1920, 1080, 'l', 60},   {"1280x1024_top30", 1280, 1024, 't', 30},
    {"1025x769_right33", 1025, 769, 'r', 33},    {"800x600_none", 800, 600, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Desktops, StartupGeometry, testing::ValuesIn(desktops),
                         [](const testing::TestParamInfo<Desktop>& info) { return std::string(info.param.name); });

// What a copy of the program shows: its window's place, size and title.
struct Shown {
    Geometry geometry;
    std::string title;
};

Shown shown_by(const Program& program) {
    HWND form = wait_for_window(program.pid(), "TForm1");
    if (!form) return {};
    wait_title_matches_size(form);
    return {geometry_of(form), window_text(form)};
}

TEST(Startup, CommandLineArgumentsChangeNothing) {
    Program plain(options().program);
    const Shown reference = shown_by(plain);
    ASSERT_FALSE(reference.title.empty()) << "the program without arguments shows no measuring window";
    plain.terminate();

    // --help and --version too: only the native program answers them.
    const std::vector<std::vector<std::wstring>> argument_sets = {
        {L"-h"}, {L"/?", L"--size=100x100"}, {L"C:\\some file.txt", L"200", L"300"}, {L"--version"}, {L"--help"}};
    for (const auto& args : argument_sets) {
        SCOPED_TRACE(testing::Message() << args.size() << " arguments, first " << std::string(args[0].begin(), args[0].end()));
        Program program(options().program, args);
        const Shown shown = shown_by(program);
        EXPECT_EQ(shown.geometry, reference.geometry);
        EXPECT_EQ(shown.title, reference.title);
    }
}

TEST(Startup, TwoCopiesRunSideBySideIndependently) {
    Program first(options().program);
    Program second(options().program);
    HWND a = wait_for_window(first.pid(), "TForm1");
    HWND b = wait_for_window(second.pid(), "TForm1");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a, b);

    // Resizing one copy's window leaves the other's alone.
    const SIZE b_before = outer_size(b);
    ASSERT_TRUE(resize_and_wait(a, 321, 234));
    EXPECT_TRUE(wait_title_matches_size(a).agree);
    EXPECT_EQ(window_text(a), title_for({321, 234}));
    const SIZE b_after = outer_size(b);
    EXPECT_EQ(b_after.cx, b_before.cx);
    EXPECT_EQ(b_after.cy, b_before.cy);
    EXPECT_EQ(window_text(b), title_for(b_before));

    // Closing one copy with Esc, as a user does, leaves the other running with its window.
    ASSERT_TRUE(bring_to_front(a));
    key_down(VK_ESCAPE);
    key_up(VK_ESCAPE);
    EXPECT_EQ(first.wait_exit(5000), std::optional<DWORD>(0));
    settle(300);
    EXPECT_TRUE(second.running());
    EXPECT_TRUE(IsWindow(b) && IsWindowVisible(b));
    EXPECT_EQ(window_text(b), title_for(outer_size(b)));
}

}  // namespace
}  // namespace orv::e2e
