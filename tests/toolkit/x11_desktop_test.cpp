// The X11 backend's desktop arithmetic on tables of desktops (x11_desktop_cases.h), sane
// and hostile: the primary monitor from RandR, Xinerama or the root; the monitor under a
// point; the primary's work area from the window manager's per-monitor areas,
// _NET_WORKAREA and the docks' struts; the figures of those properties as read; the frame
// extents a window manager tells; Xft.dpi out of the server's resources; the frame asked
// for through _MOTIF_WM_HINTS.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <ostream>

#include "x11/x11_desktop.h"
#include "x11_desktop_cases.h"

namespace orv::backend {
void PrintTo(const Bounds& b, std::ostream* os) { *os << b.width << "x" << b.height << "+" << b.left << "+" << b.top; }
}  // namespace orv::backend

namespace orv::backend::x11 {
namespace {

using namespace cases;

TEST(PrimaryMonitor, IsRandRsPrimaryElseItsFirstElseXineramasFirstElseTheRoot) {
    for (const PrimaryCase& c : kPrimaryCases) EXPECT_EQ(PrimaryMonitor(c.randr, c.xinerama, kWide), c.want) << c.name;
}

TEST(PrimaryMonitor, IsClippedToTheRootAndNotBelievedWhollyOffIt) {
    for (const PrimaryCase& c : kHostilePrimaryCases)
        EXPECT_EQ(PrimaryMonitor(c.randr, c.xinerama, kWide), c.want) << c.name;
}

TEST(MonitorShowing, IsTheMonitorUnderThePointElseThePrimary) {
    const std::vector<Monitor> randr{{kLeft, false}, {kRight, true}, {{-32768, -32768, 100, 100}, false}};
    const struct {
        int x, y;
        Bounds want;
    } cases[] = {
        {100, 100, kLeft},          {1919, 1079, kLeft},   {1920, 0, kRight},  {3519, 899, kRight},
        {3000, 1000, kRight},       // below the right monitor, on no monitor: the primary
        {-32700, -32700, kRight},   // on a monitor that lies off the root
        {-5, 10, kRight},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MonitorShowing(randr, {}, kWide, c.x, c.y), c.want) << c.x << "," << c.y;
    EXPECT_EQ(MonitorShowing({}, {}, kWide, 5000, 5000), kWide) << "no monitors: the root";
}

TEST(MonitorWorkArea, FollowsThePerMonitorAreaElseTheWorkAreaClippedLessTheDocksOnTheMonitor) {
    for (const WorkAreaCase& c : kWorkAreaCases)
        EXPECT_EQ(MonitorWorkArea(c.monitor, c.per_monitor, c.net_workarea, c.struts, kWide), c.want) << c.name;
}

TEST(MonitorWorkArea, BelievesNothingThatOverflowsIsEmptyOrTakesTheWholeMonitor) {
    for (const WorkAreaCase& c : kHostileWorkAreaCases)
        EXPECT_EQ(MonitorWorkArea(c.monitor, c.per_monitor, c.net_workarea, c.struts, kWide), c.want) << c.name;
}

TEST(StrutFromValues, ReadsThePartialFormAndTheWholeEdgeFormAndNothingElse) {
    const std::optional<Strut> partial = StrutFromValues({0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 10, 1909}, kWide);
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->bottom, 40);
    EXPECT_EQ(partial->bottom_start_x, 10);
    EXPECT_EQ(partial->bottom_end_x, 1909);
    const std::optional<Strut> whole = StrutFromValues({30, 0, 0, 0}, kWide);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->left, 30);
    EXPECT_EQ(whole->left_start_y, 0);
    EXPECT_EQ(whole->left_end_y, 1079);
    const struct {
        const char* name;
        std::vector<long> values;
    } refused[] = {
        {"3 values", {1, 2, 3}},
        {"none", {}},
        {"13 values", {0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 10, 1909, 0}},
        {"a thickness below 0", {0, 0, 0, -40, 0, 0, 0, 0, 0, 0, 10, 1909}},
        {"a thickness past the end of int", {0, 0, 0, 4294967295L, 0, 0, 0, 0, 0, 0, 10, 1909}},
        {"a span past the end of int", {0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 10, 2147483648L}},
        {"the whole-edge form, a thickness below 0", {-30, 0, 0, 0}},
    };
    for (const auto& c : refused) EXPECT_FALSE(StrutFromValues(c.values, kWide)) << c.name;
}

TEST(RectanglesFromValues, KeepsOnlyRectanglesThatFitAndAreNotEmpty) {
    const struct {
        const char* name;
        std::vector<long> values;
        std::vector<Bounds> want;
    } cases[] = {
        {"two rectangles", {0, 0, 1920, 1040, 1920, 32, 1600, 868}, {{0, 0, 1920, 1040}, {1920, 32, 1600, 868}}},
        {"an empty one between them", {0, 0, 10, 10, 5, 5, 0, 7, 1, 2, 3, 4}, {{0, 0, 10, 10}, {1, 2, 3, 4}}},
        {"a negative size", {0, 0, -10, 10, 0, 0, 10, -1}, {}},
        {"a figure past the end of int", {2147483648L, 0, 10, 10, 0, -2147483649L, 10, 10}, {}},
        {"the largest figures an int holds", {2147483647, -2147483648L, 2147483647, 2147483647},
         {{2147483647, -2147483647 - 1, 2147483647, 2147483647}}},
        {"not a whole number of rectangles", {0, 0, 1920, 1040, 0}, {}},
        {"none", {}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(RectanglesFromValues(c.values), c.want) << c.name;
}

TEST(DesktopWorkArea, IsTheCurrentDesktopsRectangleWhereThereIsOne) {
    const std::vector<long> two{0, 0, 1920, 1040, 0, 30, 1920, 1050};
    EXPECT_EQ(DesktopWorkArea(two, 0), (Bounds{0, 0, 1920, 1040}));
    EXPECT_EQ(DesktopWorkArea(two, 1), (Bounds{0, 30, 1920, 1050}));
    EXPECT_FALSE(DesktopWorkArea(two, 2)) << "no rectangle for the third desktop";
    EXPECT_FALSE(DesktopWorkArea(two, -1));
    EXPECT_FALSE(DesktopWorkArea({0, 0, 1920, 1040, 0, 30, 0, 1050}, 1)) << "an empty rectangle";
    EXPECT_FALSE(DesktopWorkArea({0, 0, 1920}, 0)) << "a rectangle cut short";

    EXPECT_EQ(CurrentDesktop({3}), 3);
    EXPECT_EQ(CurrentDesktop({0}), 0);
    for (const std::vector<long>& nonsense : std::vector<std::vector<long>>{
             {}, {-1}, {kMostDesktops}, {4294967295L}, {1, 2}})
        EXPECT_FALSE(CurrentDesktop(nonsense)) << nonsense.size() << " values, the first "
                                               << (nonsense.empty() ? 0 : nonsense[0]);
}

TEST(FrameExtentsFromValues, BelievesOnlyAFrameThatFitsTheScreen) {
    const Bounds screen{0, 0, 1920, 1080};
    const struct {
        const char* name;
        std::vector<long> values;
        std::optional<std::array<int, 4>> want;
    } cases[] = {
        {"openbox's frame", {1, 1, 20, 1}, std::array<int, 4>{1, 1, 20, 1}},
        {"none at all", {0, 0, 0, 0}, std::array<int, 4>{0, 0, 0, 0}},
        {"as wide as the screen", {960, 960, 0, 0}, std::array<int, 4>{960, 960, 0, 0}},
        {"the largest int on the left", {2147483647, 0, 0, 0}, std::nullopt},
        {"below 0", {-1, 0, 20, 0}, std::nullopt},
        {"sides wider than the screen", {1000, 921, 20, 1}, std::nullopt},
        {"a top taller than the screen", {1, 1, 1081, 0}, std::nullopt},
        {"past the end of int", {1, 1, 4294967316L, 1}, std::nullopt},
        {"three values", {1, 1, 20}, std::nullopt},
        {"five values", {1, 1, 20, 1, 0}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(FrameExtentsFromValues(c.values, screen), c.want) << c.name;
}

TEST(XftDpi, ReadsTheDensityOutOfTheResources) {
    const struct {
        const char* resources;
        std::optional<int> want;
    } cases[] = {
        {"Xft.dpi:\t144\n", 144},
        {"Xcursor.size:\t24\nXft.antialias:\t1\nXft.dpi:\t120\nXft.hinting:\t1\n", 120},
        {"Xft.dpi: 96", 96},              // no newline at the end
        {"Xft.dpi:\t143.6\n", 144},      // rounded
        {"  Xft.dpi  :  192  \n", 192},  // spaces around name and value
        {"Xft.dpi:\t96\nXft.dpi:\t168\n", 168},  // the later line wins
        {"Xft.dpi:\t96\nXft.dpi:\tlarge\n", std::nullopt},
        {"Xft.dpi:\t\n", std::nullopt},
        {"Xft.dpi:\t4000\n", std::nullopt},
        {"Xft.dpi:\t20\n", std::nullopt},
        {"Xft.dpi:\t144px\n", std::nullopt},
        {"Xft.dpix:\t144\nmy.Xft.dpi:\t144\n", std::nullopt},
        {"", std::nullopt},
        {"Xft.dpi", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(XftDpi(c.resources), c.want) << '"' << c.resources << '"';
}

TEST(MotifHintsFor, AsksForEachFrameWhatItsStyleNames) {
    WindowStyle ruler;
    ruler.frame_owner = FrameOwner::Toolkit, ruler.constant_opacity = ruler.kept_above = true;
    EXPECT_EQ(MotifHintsFor(ruler, false), (MotifHints{2, 0, 0, 0, 0})) << "no decorations at all: it draws its own";

    WindowStyle panel;  // a fixed frame with a close button
    panel.resizable = false, panel.close_button = true;
    // Functions move, minimise and close; title, border, no buttons but close.
    EXPECT_EQ(MotifHintsFor(panel, false), (MotifHints{3, 4 | 8 | 32, 2 | 8, 0, 0}));

    WindowStyle no_menu = panel;
    no_menu.close_button = false;
    EXPECT_EQ(MotifHintsFor(no_menu, false), (MotifHints{3, 4 | 8, 2 | 8, 0, 0})) << "nothing to close it by";

    WindowStyle sizeable;  // every button
    sizeable.window_menu = sizeable.close_button = sizeable.minimize_button = sizeable.maximize_button = true;
    EXPECT_EQ(MotifHintsFor(sizeable, false),
              (MotifHints{3, 2 | 4 | 8 | 16 | 32, 2 | 4 | 8 | 16 | 32 | 64, 0, 0}));
}

// Where the minimise button is the minimise function, a frame without the button asks for
// no such function; elsewhere the taskbar needs it. The decorations are the same either way.
// A window manager's notice of one move may be handled after the program has asked for the
// next; the server's word then still shows the window where the last report had it, which
// must not read as a refusal of that next request. Only a notice made before the request
// and telling nothing new is passed over; serials wrap round.
TEST(NoticeTellsNothingNew, OnlyWhenMadeBeforeTheNewestRequestAndNothingChanged) {
    const Bounds at{480, 250, 960, 540}, moved{481, 250, 960, 540};
    const struct {
        const char* name;
        unsigned long notice, asked;
        Bounds now;
        bool nothing_new;
    } cases[] = {
        {"made before the request, unchanged", 99, 100, at, true},
        {"made before the request, moved since", 99, 100, moved, false},
        {"made after the request: its answer or its refusal", 100, 100, at, false},
        {"made well after the request", 5000, 100, at, false},
        {"before a request whose serial has wrapped round", ULONG_MAX - 2, 3, at, true},
        {"after a request, the notice's serial wrapped round", 3, ULONG_MAX - 2, at, false},
    };
    for (const auto& c : cases) EXPECT_EQ(NoticeTellsNothingNew(c.notice, c.asked, c.now, at), c.nothing_new) << c.name;
}

TEST(MotifHintsFor, LeavesTheMinimiseFunctionOutOnlyWhereItIsTheButton) {
    WindowStyle panel;
    panel.resizable = false, panel.close_button = true;
    WindowStyle sizeable = panel;
    sizeable.resizable = sizeable.minimize_button = true;
    constexpr long kMinimise = 8;
    for (const bool button_is_the_function : {false, true}) {
        EXPECT_EQ((MotifHintsFor(panel, button_is_the_function).functions & kMinimise) == 0, button_is_the_function);
        EXPECT_NE(MotifHintsFor(sizeable, button_is_the_function).functions & kMinimise, 0)
            << "a minimise button is asked for";
        EXPECT_EQ(MotifHintsFor(panel, button_is_the_function).decorations, 2 | 8);
    }
}

}  // namespace
}  // namespace orv::backend::x11
