// The X11 backend's desktop arithmetic on tables of desktops: the primary monitor from
// RandR, Xinerama or the root; the primary's work area from the window manager's
// per-monitor areas, _NET_WORKAREA and the docks' struts; Xft.dpi out of the server's
// resources; the frame asked for through _MOTIF_WM_HINTS.
#include <gtest/gtest.h>

#include <ostream>

#include "x11/x11_desktop.h"

namespace orv::backend {
void PrintTo(const Bounds& b, std::ostream* os) { *os << b.width << "x" << b.height << "+" << b.left << "+" << b.top; }
}  // namespace orv::backend

namespace orv::backend::x11 {
namespace {

const Bounds kWide{0, 0, 3520, 1080};  // 1920x1080 and 1600x900 side by side
const Bounds kLeft{0, 0, 1920, 1080}, kRight{1920, 0, 1600, 900};

struct PrimaryCase {
    const char* name;
    std::vector<Monitor> randr;
    std::vector<Bounds> xinerama;
    Bounds want;
};

TEST(PrimaryMonitor, IsRandRsPrimaryElseItsFirstElseXineramasFirstElseTheRoot) {
    const PrimaryCase cases[] = {
        {"RandR flags the right one", {{kLeft, false}, {kRight, true}}, {kLeft, kRight}, kRight},
        {"RandR flags the left one", {{kLeft, true}, {kRight, false}}, {kRight, kLeft}, kLeft},
        {"RandR flags none: its first", {{kRight, false}, {kLeft, false}}, {kLeft}, kRight},
        {"no RandR monitors: Xinerama's first head", {}, {kRight, kLeft}, kRight},
        {"neither: the root", {}, {}, kWide},
    };
    for (const PrimaryCase& c : cases) EXPECT_EQ(PrimaryMonitor(c.randr, c.xinerama, kWide), c.want) << c.name;
}

Strut bottom_strut(long thickness, long from_x, long to_x) {
    Strut s;
    s.bottom = thickness, s.bottom_start_x = from_x, s.bottom_end_x = to_x;
    return s;
}
Strut left_strut(long thickness, long from_y, long to_y) {
    Strut s;
    s.left = thickness, s.left_start_y = from_y, s.left_end_y = to_y;
    return s;
}

struct WorkAreaCase {
    const char* name;
    Bounds monitor;
    std::vector<Bounds> per_monitor;
    std::optional<Bounds> net_workarea;
    std::vector<Strut> struts;
    Bounds want;
};

TEST(MonitorWorkArea, FollowsThePerMonitorAreaElseTheWorkAreaClippedLessTheDocksOnTheMonitor) {
    const WorkAreaCase cases[] = {
        {"one monitor, a 40-pixel taskbar", {0, 0, 1920, 1080}, {}, Bounds{0, 0, 1920, 1040},
         {bottom_strut(40, 0, 1919)}, {0, 0, 1920, 1040}},
        {"one rectangle over both monitors, clipped to the left one", kLeft, {}, Bounds{0, 0, 3520, 1040},
         {bottom_strut(40, 0, 3519)}, {0, 0, 1920, 1040}},
        {"the same for the right one, whose bottom edge is above the root's", kRight, {}, Bounds{0, 0, 3520, 1040},
         {bottom_strut(220, 1920, 3519)}, {1920, 0, 1600, 860}},
        {"a dock on the other monitor takes nothing off this one", kLeft, {}, Bounds{0, 0, 3520, 860},
         {bottom_strut(220, 1920, 3519)}, {0, 0, 1920, 860}},
        {"no _NET_WORKAREA (KWin without struts)", kRight, {}, std::nullopt, {}, kRight},
        {"no _NET_WORKAREA, a dock on the left edge of the left monitor", kLeft, {}, std::nullopt,
         {left_strut(60, 0, 1079)}, {60, 0, 1860, 1080}},
        {"the same dock leaves the right monitor alone", kRight, {}, std::nullopt, {left_strut(60, 0, 1079)}, kRight},
        {"the window manager's own per-monitor areas win", kRight, {{0, 0, 1920, 1040}, {1920, 32, 1600, 868}},
         Bounds{0, 0, 3520, 1040}, {bottom_strut(40, 0, 3519)}, {1920, 32, 1600, 868}},
        {"a per-monitor area is clipped to the monitor", kLeft, {{0, 27, 3520, 1053}}, std::nullopt, {},
         {0, 27, 1920, 1053}},
        {"a work area off the monitor is ignored", kRight, {}, Bounds{0, 0, 1920, 1040}, {}, kRight},
    };
    for (const WorkAreaCase& c : cases)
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
    EXPECT_FALSE(StrutFromValues({1, 2, 3}, kWide));
    EXPECT_FALSE(StrutFromValues({}, kWide));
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
    EXPECT_EQ(MotifHintsFor(ruler, "Openbox"), (MotifHints{2, 0, 0, 0, 0})) << "no decorations at all: it draws its own";

    WindowStyle panel;  // a fixed frame with a close button
    panel.resizable = false, panel.close_button = true;
    // Functions move, minimise and close; title, border, no buttons but close.
    EXPECT_EQ(MotifHintsFor(panel, "Openbox"), (MotifHints{3, 4 | 8 | 32, 2 | 8, 0, 0}));

    WindowStyle no_menu = panel;
    no_menu.close_button = false;
    EXPECT_EQ(MotifHintsFor(no_menu, "Openbox"), (MotifHints{3, 4 | 8, 2 | 8, 0, 0})) << "nothing to close it by";

    WindowStyle sizeable;  // every button
    sizeable.window_menu = sizeable.close_button = sizeable.minimize_button = sizeable.maximize_button = true;
    EXPECT_EQ(MotifHintsFor(sizeable, "Openbox"),
              (MotifHints{3, 2 | 4 | 8 | 16 | 32, 2 | 4 | 8 | 16 | 32 | 64, 0, 0}));
}

// Where the minimise button is the minimise function, a frame without the button asks for
// no such function; elsewhere (and where the name is unknown or missing) the taskbar needs it.
TEST(MotifHintsFor, LeavesTheMinimiseFunctionOutOnlyWhereItIsTheButton) {
    WindowStyle panel;
    panel.resizable = false, panel.close_button = true;
    WindowStyle sizeable = panel;
    sizeable.resizable = sizeable.minimize_button = true;
    const struct {
        const char* window_manager;
        bool button_is_the_function;
    } cases[] = {
        {"Metacity", true}, {"Metacity (Marco)", true}, {"Mutter (Muffin)", true}, {"Xfwm4", true},
        {"GNOME Shell", false}, {"Mutter", false}, {"KWin", false}, {"Openbox", false}, {"awesome", false},
        {"i3", false}, {"wlroots wm", false}, {"", false}, {"xfwm4", false}, {"Metacity (Marco) 2", false},
    };
    constexpr long kMinimise = 8;
    for (const auto& c : cases) {
        EXPECT_EQ((MotifHintsFor(panel, c.window_manager).functions & kMinimise) == 0, c.button_is_the_function)
            << '"' << c.window_manager << '"';
        EXPECT_NE(MotifHintsFor(sizeable, c.window_manager).functions & kMinimise, 0)
            << '"' << c.window_manager << "\": a minimise button is asked for";
        EXPECT_EQ(MotifHintsFor(panel, c.window_manager).decorations, 2 | 8) << '"' << c.window_manager << '"';
    }
}

}  // namespace
}  // namespace orv::backend::x11
