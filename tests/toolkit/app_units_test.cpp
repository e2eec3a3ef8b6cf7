// The program's two windows on the fake window system, read from the definitions the
// program embeds: start-up geometry, the size readout, the opacity slider and the close
// chain, and the order of the end. Each test runs the program afresh, acting while its
// message loop runs, and finds nothing an earlier test in the same process left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

#include "Unit1.h"
#include "Unit2.h"
#include "drawn/drawn_controls.h"
#include "fake_backend.h"
#include "program_forms.h"
#include "panel_layout.h"
#include "size_text.h"

namespace {

using orv::fake::desktop;
using orv::fake::FakeWindow;

// A screen of width x height less a bottom taskbar, at a density of `ppi` pixels per inch;
// or with the work area the window system reports, whatever it is.
struct ScreenSetting {
    int width, height, taskbar = 40, ppi = 96;
    std::optional<orv::backend::Bounds> work_area{};
};

// Runs the program as its main program does on that screen; `user` is what the user does
// while the message loop runs. When this returns, the program has ended.
void RunProgram(const ScreenSetting& screen, const std::function<void()>& user) {
    desktop().screen_width = screen.width, desktop().screen_height = screen.height;
    desktop().pixels_per_inch = screen.ppi;
    desktop().work_area = screen.work_area.value_or(orv::backend::Bounds{0, 0, screen.width, screen.height - screen.taskbar});
    orv::fake::EmbedProgramForms();
    desktop().session = user;
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
}

orv::backend::Bounds ClientOf(const FakeWindow& w) {
    orv::backend::Bounds client;
    w.GetContentSize(client.width, client.height);
    return client;
}

FakeWindow& Measuring() { return *desktop().Find("TForm1"); }
FakeWindow& Panel() { return *desktop().Find("TForm2"); }
orv::fake::FakeLabel& PanelLabel() { return static_cast<orv::fake::FakeLabel&>(*Panel().children.at(0)); }
orv::fake::FakeTrackBar& Slider() { return *desktop().track_bars.at(0); }

TEST(Program, StartsHalfTheScreenCentredInTheWorkAreaWithThePanelBeneath) {
    RunProgram({1920, 1080}, [&] {
        EXPECT_EQ(Measuring().bounds, (orv::backend::Bounds{480, 250, 960, 540}));
        EXPECT_EQ(Measuring().caption, "Orvanthelix: 960/540 px");
        EXPECT_TRUE(Measuring().visible);
        EXPECT_EQ(Panel().bounds.left, 480);
        EXPECT_EQ(Panel().bounds.top, 790);
        int cw = 0, ch = 0;
        Panel().GetContentSize(cw, ch);
        EXPECT_EQ(cw, 341);
        EXPECT_EQ(ch, 65);
        EXPECT_EQ(Panel().caption, "Orvanthelix");
        EXPECT_TRUE(Panel().visible);
        EXPECT_EQ(PanelLabel().text, "960/540 px");
        EXPECT_EQ(PanelLabel().bounds, (orv::backend::Bounds{0, 0, 341, 36}));
        EXPECT_EQ(PanelLabel().font.height, -21);
        EXPECT_TRUE(PanelLabel().font.bold);
        EXPECT_EQ(PanelLabel().font.name, "Tahoma");
        EXPECT_EQ(Slider().bounds, (orv::backend::Bounds{0, 36, 341, 29}));
        EXPECT_EQ(Slider().range, (orv::backend::SliderRange{10, 255, 150}));
        EXPECT_EQ(Measuring().alpha, 150);
        EXPECT_EQ(Form1->Image1->Width, 960 - orv::fake::kSizeableFrameWidth);
    });
}

TEST(Program, HalvesAreTruncated) {
    RunProgram({1366, 768}, [&] {
        EXPECT_EQ(Measuring().bounds, (orv::backend::Bounds{341, 172, 683, 384}));
        EXPECT_EQ(Measuring().caption, "Orvanthelix: 683/384 px");
    });
}

// Start positions worked out from a work area or a density that make no sense: each window
// lies wholly on the screen where it fits, and where it does not, as much of it as fits,
// from its top-left corner; the program's own arithmetic is left alone wherever it gives a
// sane place. The panel may then cover part of the ruler.
struct OutOfReach {
    const char* name;
    ScreenSetting screen;
    orv::backend::Bounds ruler;
    int panel_left, panel_top;
};
void PrintTo(const OutOfReach& c, std::ostream* os) { *os << c.name; }

class ProgramOutOfReach : public testing::TestWithParam<OutOfReach> {};

TEST_P(ProgramOutOfReach, KeepsEachWindowOnTheScreenAsFarAsItFits) {
    const OutOfReach& c = GetParam();
    RunProgram(c.screen, [&] {
        EXPECT_EQ(Measuring().bounds, c.ruler);
        EXPECT_EQ(Measuring().caption, "Orvanthelix: 960/540 px");
        EXPECT_EQ(Panel().bounds.left, c.panel_left);
        EXPECT_EQ(Panel().bounds.top, c.panel_top);
        EXPECT_EQ(Form2->Top, c.panel_top) << "read back as placed";
        // Once shown, the windows are where the user puts them; so is a place set from code.
        Form1->Left = -300;
        EXPECT_EQ(Measuring().bounds.left, -300);
    });
}

// The fake system's frames: the ruler's is 27 pixels high, the panel's 25.
const OutOfReach kOutOfReach[] = {
    {"TinyWorkAreaNearTheTopLeft", {1920, 1080, 40, 96, orv::backend::Bounds{100, 100, 1, 1}}, {0, 0, 960, 540}, 0,
     540},
    // The panel (65 pixels and its frame of 25) over the ruler's bottom edge.
    {"TinyWorkAreaNearTheBottomRight", {1920, 1080, 40, 96, orv::backend::Bounds{1900, 1060, 1, 1}},
     {960, 540, 960, 540}, 960, 1080 - 90},
    {"WorkAreaOffTheScreen", {1920, 1080, 40, 96, orv::backend::Bounds{5000, 5000, 100, 100}},
     {960, 540, 960, 540}, 960, 1080 - 90},
    // At 960 ppi the panel is 3,410 pixels wide and 675 high: its left edge at the screen's.
    {"PanelLargerThanTheScreenPlacedSanely", {1920, 1080, 40, 960}, {480, 250, 960, 540}, 0, 1080 - 675},
    {"PanelLargerThanTheScreenPlacedBelowIt", {1920, 1080, 40, 960, orv::backend::Bounds{1900, 1060, 1, 1}},
     {960, 540, 960, 540}, 0, 1080 - 675},
};
INSTANTIATE_TEST_SUITE_P(Program, ProgramOutOfReach, testing::ValuesIn(kOutOfReach),
                         [](const testing::TestParamInfo<OutOfReach>& i) { return std::string(i.param.name); });

// What each window asks for, on a window system with an application window in the taskbar
// and frames known at once (Win32) and on one without either (X11).
struct StylesOn {
    const char* system;
    orv::backend::WindowSystemTraits traits;
    orv::backend::FrameOwner ruler_frame;
    bool panel_in_taskbar;
};

class WindowStyles : public testing::TestWithParam<StylesOn> {};

TEST_P(WindowStyles, FollowTheDefinitions) {
    desktop().traits = GetParam().traits;
    RunProgram({1920, 1080}, [&] {
        const orv::backend::WindowStyle& m = Measuring().style;
        EXPECT_TRUE(m.resizable);
        EXPECT_EQ(m.frame_owner, GetParam().ruler_frame);
        EXPECT_FALSE(m.window_menu || m.close_button || m.minimize_button || m.maximize_button);
        EXPECT_TRUE(m.kept_above && m.constant_opacity);
        EXPECT_FALSE(m.taskbar_entry);
        EXPECT_FALSE(m.win32.dialog_frame);
        const orv::backend::WindowStyle& p = Panel().style;
        EXPECT_FALSE(p.resizable);
        EXPECT_EQ(p.frame_owner, orv::backend::FrameOwner::WindowSystem);
        EXPECT_TRUE(p.close_button);
        EXPECT_FALSE(p.window_menu || p.minimize_button || p.maximize_button);
        EXPECT_TRUE(p.kept_above);
        EXPECT_FALSE(p.constant_opacity);
        EXPECT_EQ(p.taskbar_entry, GetParam().panel_in_taskbar);
        EXPECT_TRUE(p.win32.dialog_frame);
    });
    EXPECT_EQ(desktop().application.title, "Orvanthelix");
    EXPECT_EQ(desktop().application.class_name, "TApplication");
}

const StylesOn kSystems[] = {
    {"ApplicationWindowInTaskbar", {true, true, &orv::fake::NativeControls()}, orv::backend::FrameOwner::WindowSystem, false},
    {"FormsInTaskbarFramesLate", {false, false}, orv::backend::FrameOwner::Toolkit, true},
};
INSTANTIATE_TEST_SUITE_P(Program, WindowStyles, testing::ValuesIn(kSystems),
                         [](const testing::TestParamInfo<StylesOn>& i) { return std::string(i.param.system); });

// The application minimises as one: the user minimises one window, the other follows, and
// both come back together.
TEST(Program, MinimisingOneWindowMinimisesBoth) {
    RunProgram({1920, 1080}, [&] {
        Panel().UserMinimises(true);
        EXPECT_TRUE(Measuring().minimized);
        Panel().UserMinimises(false);
        EXPECT_FALSE(Measuring().minimized);
        Measuring().UserMinimises(true);
        EXPECT_TRUE(Panel().minimized);
    });
}

// The slider takes the keyboard whenever the panel is activated; the measuring window has
// no control that could.
TEST(Program, TheSliderIsThePanelsFocusChild) {
    RunProgram({1920, 1080}, [&] {
        EXPECT_EQ(Panel().focus_child, &Slider());
        EXPECT_EQ(Measuring().focus_child, nullptr);
    });
}

TEST(Program, EveryResizeUpdatesTitleAndLabelAndMovesChangeNothing) {
    RunProgram({1920, 1080}, [&] {
        const orv::backend::Bounds panel = Panel().bounds;
        for (auto [w, h] : {std::pair{500, 300}, {40, 20}, {7, 4}, {0, 0}, {1921, 1}}) {
            Measuring().SetBounds({100, 100, w, h});
            const std::string size = std::to_string(w) + "/" + std::to_string(h) + " px";
            EXPECT_EQ(Measuring().caption, "Orvanthelix: " + size);
            EXPECT_EQ(PanelLabel().text, size);
        }
        Form1->Caption = "marker";  // a move that ran the resize handler would retitle the window
        Measuring().SetBounds({300, 400, 1921, 1});
        EXPECT_EQ(Measuring().caption, "marker");
        EXPECT_EQ(Panel().bounds, panel) << "the panel stays where it was placed";
    });
}

TEST(Program, SliderSetsTheOpacity) {
    RunProgram({1920, 1080}, [&] {
        for (int position : {151, 10, 255, 149}) {
            Slider().UserMoves(position);
            EXPECT_EQ(Measuring().alpha, position);
        }
        Slider().UserMoves(3);
        EXPECT_EQ(Measuring().alpha, 10) << "the slider stops at 10";
    });
}

TEST(Program, OnlyTheMinimumTrackingSizeIsLifted) {
    RunProgram({1920, 1080}, [&] {
        const orv::backend::SizeLimits system{{3, 4}, {5, 6}, {112, 27}, {9, 10}};
        orv::backend::SizeLimits limits = system;
        ASSERT_TRUE(Measuring().events.QuerySizeLimits(limits)) << "the handler replaces the default handling";
        EXPECT_EQ(limits.min_track, (orv::backend::SizeLimits::Point{0, 0}));
        limits.min_track = system.min_track;
        EXPECT_EQ(limits, system) << "nothing but the minimum tracking size may change";
        orv::backend::SizeLimits panel = system;
        EXPECT_FALSE(Panel().events.QuerySizeLimits(panel)) << "the panel leaves its limits to the system";
    });
}

// As an X server does: sizes are reported after the call that asked for them, and the
// window manager may change them.
TEST(Program, StartsRightWhenSizesAreReportedLate) {
    desktop().late_reports = true;
    RunProgram({1920, 1080}, [&] {
        desktop().DeliverReports();
        EXPECT_EQ(Measuring().bounds, (orv::backend::Bounds{480, 250, 960, 540}));
        EXPECT_EQ(Panel().bounds.left, 480);
        EXPECT_EQ(Panel().bounds.top, 790) << "placed from the size asked for, before any report";
        EXPECT_EQ(Measuring().caption, "Orvanthelix: 960/540 px");
        EXPECT_EQ(PanelLabel().text, "960/540 px");
    });
}

TEST(Program, AReportThatDiffersFromTheRequestIsTheTruth) {
    RunProgram({1920, 1080}, [&] {
        desktop().late_reports = true;
        desktop().manage = [](const orv::backend::Bounds& asked) {  // a window manager with a 150 x 60 minimum
            return orv::backend::Bounds{asked.left, asked.top, std::max(asked.width, 150), std::max(asked.height, 60)};
        };
        Form1->Width = 20;
        EXPECT_EQ(Form1->Width, 20) << "what was asked, until the window system answers";
        desktop().DeliverReports();
        EXPECT_EQ(Form1->Width, 150);
        EXPECT_EQ(Measuring().caption, "Orvanthelix: 150/540 px");
        EXPECT_EQ(PanelLabel().text, "150/540 px");
    });
}

// Windows 10 and 11 keep invisible resize borders inside the window rectangle: the
// program's figures are those of the frame the user sees.
struct InvisibleBorders {
    int ppi;
    orv::backend::FrameInsets sizeable, dialog;
};

void PrintTo(const InvisibleBorders& b, std::ostream* out) { *out << b.ppi << " ppi"; }

class ProgramWithInvisibleBorders : public testing::TestWithParam<InvisibleBorders> {
protected:
    void SetUp() override {
        desktop().sizeable_borders = GetParam().sizeable;
        desktop().dialog_borders = GetParam().dialog;
    }
    void Run(const std::function<void()>& user) { RunProgram({1920, 1080, 40, GetParam().ppi}, user); }
    orv::backend::Bounds VisibleMeasuring() { return orv::backend::VisibleBounds(Measuring().bounds, GetParam().sizeable); }
    orv::backend::Bounds VisiblePanel() { return orv::backend::VisibleBounds(Panel().bounds, GetParam().dialog); }
};

TEST_P(ProgramWithInvisibleBorders, StartsWithTheVisibleFrameCentredAndThePanelMeetingIt) {
    Run([&] {
        EXPECT_EQ(VisibleMeasuring(), (orv::backend::Bounds{480, 250, 960, 540}));
        EXPECT_EQ(Measuring().caption, "Orvanthelix: 960/540 px");
        EXPECT_EQ(PanelLabel().text, "960/540 px");
        EXPECT_EQ(VisiblePanel().left, 480) << "the panel's visible left is the measuring window's";
        EXPECT_EQ(VisiblePanel().top, 250 + 540) << "the panel's visible top meets the measuring window's visible bottom";
        EXPECT_EQ(Form2->Left, 480);
        EXPECT_EQ(Form2->Top, 790);
    });
}

TEST_P(ProgramWithInvisibleBorders, ALiveResizeReadsTheVisibleSize) {
    Run([&] {
        const orv::backend::FrameInsets& borders = GetParam().sizeable;
        Measuring().SetBounds(orv::backend::OuterBounds({100, 100, 500, 300}, borders));  // the user drags the frame
        EXPECT_EQ(Measuring().caption, "Orvanthelix: 500/300 px");
        EXPECT_EQ(PanelLabel().text, "500/300 px");
        EXPECT_EQ(Form1->Left, 100);
        Form1->Width = 700;  // set from code: the visible width
        EXPECT_EQ(VisibleMeasuring(), (orv::backend::Bounds{100, 100, 700, 300}));
        EXPECT_EQ(Measuring().caption, "Orvanthelix: 700/300 px");
    });
}

TEST_P(ProgramWithInvisibleBorders, MovingToAnotherDensityTakesTheSuggestedPlaceForTheVisibleFrame) {
    Run([&] {
        const orv::backend::FrameInsets& borders = GetParam().sizeable;
        Measuring().MoveToDensity(GetParam().ppi == 96 ? 144 : 96, orv::backend::OuterBounds({2000, 50, 1400, 800}, borders));
        EXPECT_EQ(VisibleMeasuring(), (orv::backend::Bounds{2000, 50, 960, 540})) << "the measurement is kept";
        EXPECT_EQ(Measuring().caption, "Orvanthelix: 960/540 px");
    });
}

const InvisibleBorders kInvisibleBorders[] = {
    {96, {7, 0, 7, 7}, {5, 0, 5, 5}},
    {144, {11, 0, 11, 11}, {8, 0, 8, 8}},
};
INSTANTIATE_TEST_SUITE_P(Windows10, ProgramWithInvisibleBorders, testing::ValuesIn(kInvisibleBorders),
                         [](const testing::TestParamInfo<InvisibleBorders>& i) { return "ppi" + std::to_string(i.param.ppi); });

TEST(Program, EscapeInTheMeasuringWindowEndsTheProgram) {
    RunProgram({1920, 1080}, [&] {
        Measuring().ReleaseKey('A');
        EXPECT_FALSE(desktop().quit);
        Measuring().ReleaseKey(VK_ESCAPE, {TShift::ssShift, TShift::ssCtrl});
        EXPECT_TRUE(desktop().quit);
    });
    EXPECT_EQ(desktop().log, (std::vector<std::string>{"open", "hide Orvanthelix: 960/540 px", "hide Orvanthelix",
                                                       "destroy Orvanthelix", "destroy Orvanthelix: 960/540 px",
                                                       "close"}))
        << "both windows hidden, then the panel destroyed before the measuring window that made it";
}

// The arrow keys in the measuring window, from its place at start-up (480,250 960x540):
// alone they move it, with Ctrl they size it from the top-left corner, Shift makes the step
// ten pixels; the title and the label follow every size and no move.
struct KeyStep {
    const char* name;
    std::uint16_t key;
    TShiftState shift;
    orv::backend::Bounds after;
};
void PrintTo(const KeyStep& k, std::ostream* os) { *os << k.name; }

class RulerKeys : public testing::TestWithParam<KeyStep> {};

TEST_P(RulerKeys, MoveOrSizeTheRulerByTheirStep) {
    RunProgram({1920, 1080}, [&] {
        const KeyStep& k = GetParam();
        const orv::backend::Bounds panel = Panel().bounds;
        Form1->Caption = "marker";  // a move must not run the resize handler
        Form2->Label1->Caption = "marker";
        EXPECT_EQ(Measuring().PressKey(k.key, k.shift), k.key) << "an arrow goes on to the system";
        Measuring().ReleaseKey(k.key, k.shift);  // does nothing more
        EXPECT_EQ(Measuring().bounds, k.after);
        const bool sized = k.after.width != 960 || k.after.height != 540;
        const std::string size = orv::size_text(k.after.width, k.after.height);
        EXPECT_EQ(Measuring().caption, sized ? "Orvanthelix: " + size : "marker");
        EXPECT_EQ(PanelLabel().text, sized ? size : "marker");
        EXPECT_EQ(Panel().bounds, panel) << "the panel stays where it was placed";
        EXPECT_TRUE(desktop().clipboard.empty());
    });
}

const KeyStep kKeySteps[] = {
    {"Right", VK_RIGHT, {}, {481, 250, 960, 540}},
    {"Left", VK_LEFT, {}, {479, 250, 960, 540}},
    {"Up", VK_UP, {}, {480, 249, 960, 540}},
    {"Down", VK_DOWN, {}, {480, 251, 960, 540}},
    {"ShiftRight", VK_RIGHT, {ssShift}, {490, 250, 960, 540}},
    {"ShiftLeft", VK_LEFT, {ssShift}, {470, 250, 960, 540}},
    {"ShiftUp", VK_UP, {ssShift}, {480, 240, 960, 540}},
    {"ShiftDown", VK_DOWN, {ssShift}, {480, 260, 960, 540}},
    {"CtrlRight", VK_RIGHT, {ssCtrl}, {480, 250, 961, 540}},
    {"CtrlLeft", VK_LEFT, {ssCtrl}, {480, 250, 959, 540}},
    {"CtrlUp", VK_UP, {ssCtrl}, {480, 250, 960, 539}},
    {"CtrlDown", VK_DOWN, {ssCtrl}, {480, 250, 960, 541}},
    {"CtrlShiftRight", VK_RIGHT, {ssCtrl, ssShift}, {480, 250, 970, 540}},
    {"CtrlShiftLeft", VK_LEFT, {ssCtrl, ssShift}, {480, 250, 950, 540}},
    {"CtrlShiftUp", VK_UP, {ssCtrl, ssShift}, {480, 250, 960, 530}},
    {"CtrlShiftDown", VK_DOWN, {ssCtrl, ssShift}, {480, 250, 960, 550}},
    {"AltRightIsTheSystems", VK_RIGHT, {ssAlt}, {480, 250, 960, 540}},
    {"CtrlAltRightIsTheSystems", VK_RIGHT, {ssCtrl, ssAlt}, {480, 250, 960, 540}},
    {"HomeDoesNothing", VK_HOME, {}, {480, 250, 960, 540}},
};
INSTANTIATE_TEST_SUITE_P(Program, RulerKeys, testing::ValuesIn(kKeySteps),
                         [](const testing::TestParamInfo<KeyStep>& i) { return std::string(i.param.name); });

// Shrinking by keys stops at a pixel each way, as the frame's own drags do, with the
// top-left corner where it was.
TEST(Program, SizingByKeysStopsAtAPixel) {
    RunProgram({1920, 1080}, [&] {
        Form1->Width = 12;
        Form1->Height = 3;
        Measuring().PressKey(VK_LEFT, {ssCtrl, ssShift});
        EXPECT_EQ(Measuring().bounds, (orv::backend::Bounds{480, 250, 2, 3}));
        Measuring().PressKey(VK_LEFT, {ssCtrl, ssShift});
        Measuring().PressKey(VK_UP, {ssCtrl, ssShift});
        EXPECT_EQ(Measuring().bounds, (orv::backend::Bounds{480, 250, 1, 1}));
        Measuring().PressKey(VK_UP, {ssCtrl});
        EXPECT_EQ(Measuring().bounds, (orv::backend::Bounds{480, 250, 1, 1}));
        EXPECT_EQ(Measuring().caption, "Orvanthelix: 1/1 px");
        Measuring().PressKey(VK_RIGHT, {ssCtrl});
        EXPECT_EQ(Measuring().bounds, (orv::backend::Bounds{480, 250, 2, 1}));
        EXPECT_EQ(PanelLabel().text, "2/1 px");
    });
}

// A key held for minutes reaches the 16 bits in which the window systems carry a window's
// place and size; there the ruler stops, and the title stays true, instead of wrapping
// round to the other side of the range.
TEST(Program, KeysStopAtTheWindowSystemsReach) {
    RunProgram({1920, 1080}, [&] {
        Form1->Width = 32760;
        Measuring().PressKey(VK_RIGHT, {ssCtrl, ssShift});
        Measuring().PressKey(VK_RIGHT, {ssCtrl, ssShift});
        EXPECT_EQ(Measuring().bounds.width, 32767);
        EXPECT_EQ(Measuring().caption, "Orvanthelix: 32767/540 px");
        Form1->Left = 32765;
        Measuring().PressKey(VK_RIGHT, {ssShift});
        EXPECT_EQ(Measuring().bounds.left, 32767);
        Form1->Top = -32760;
        Measuring().PressKey(VK_UP, {ssShift});
        EXPECT_EQ(Measuring().bounds.top, -32768);
        Measuring().PressKey(VK_DOWN, {});
        EXPECT_EQ(Measuring().bounds.top, -32767);
    });
}

// A held key repeats as presses that come faster than an X server reports the moves they
// ask for: each step starts from the last one asked for, not from an older report, so no
// step is lost, and the title ends on the size reached.
TEST(Program, EveryRepeatOfAHeldKeyIsAStepWhenReportsComeLate) {
    RunProgram({1920, 1080}, [&] {
        desktop().late_reports = true;
        FakeWindow& ruler = Measuring();
        ruler.PressKey(VK_RIGHT);
        ruler.PressKey(VK_RIGHT);
        ruler.DeliverOldestReport();  // the first step's, while the second is under way
        EXPECT_EQ(Form1->Left, 482);
        ruler.PressKey(VK_RIGHT);
        ruler.PressKey(VK_DOWN);
        desktop().DeliverReports();
        EXPECT_EQ(ruler.bounds, (orv::backend::Bounds{483, 251, 960, 540}));
        ruler.PressKey(VK_RIGHT, {ssCtrl});
        ruler.PressKey(VK_RIGHT, {ssCtrl});
        ruler.DeliverOldestReport();
        EXPECT_EQ(Form1->Width, 962);
        ruler.PressKey(VK_RIGHT, {ssCtrl});
        ruler.PressKey(VK_DOWN, {ssCtrl});
        desktop().DeliverReports();
        EXPECT_EQ(ruler.bounds, (orv::backend::Bounds{483, 251, 963, 541}));
        EXPECT_EQ(ruler.caption, "Orvanthelix: 963/541 px");
        EXPECT_EQ(PanelLabel().text, "963/541 px");
    });
}

// Window managers answer some requests with several reports of the same bounds (KWin: the
// server's, then synthetic ones): the same report again, with nothing asked since, is no
// answer to a later request. One that comes after a request is: a window manager that
// keeps the window on the screen answers a step past the edge with the bounds it had.
TEST(Program, ARepeatedReportIsNoAnswerButOneAfterARequestIs) {
    RunProgram({1920, 1080}, [&] {
        desktop().late_reports = true;
        desktop().manage = [](const orv::backend::Bounds& asked) {
            return orv::backend::Bounds{asked.left, std::max(asked.top, 0), asked.width, asked.height};
        };
        FakeWindow& ruler = Measuring();
        ruler.PressKey(VK_RIGHT);
        ruler.PressKey(VK_RIGHT);
        ruler.DeliverOldestReport();
        ruler.Report({481, 250, 960, 540});  // the same once more
        ruler.PressKey(VK_RIGHT);
        desktop().DeliverReports();
        EXPECT_EQ(ruler.bounds, (orv::backend::Bounds{483, 250, 960, 540}));

        Form1->Top = 0;
        desktop().DeliverReports();
        ruler.PressKey(VK_UP);  // held against the top edge
        ruler.PressKey(VK_UP);
        desktop().DeliverReports();
        EXPECT_EQ(Form1->Top, 0) << "the window manager's answer";
        ruler.PressKey(VK_DOWN);
        desktop().DeliverReports();
        EXPECT_EQ(ruler.bounds, (orv::backend::Bounds{483, 1, 960, 540})) << "the next step starts from the edge";
    });
}

// Ctrl+C in either window copies the size as the windows show it; in the panel the key is
// the panel's, and the slider never sees it, as it sees every other key.
TEST(Program, CtrlCInEitherWindowCopiesTheSize) {
    desktop().WithoutNativeControls();
    RunProgram({1920, 1080}, [&] {
        Measuring().PressKey('C', {ssCtrl});
        Measuring().PressKey(VK_RIGHT, {ssCtrl, ssShift});
        Measuring().PressKey('C', {ssCtrl, ssShift});
        EXPECT_EQ(Panel().PressKey('C', {ssCtrl}, true), 0) << "from the native slider, swallowed";
        Measuring().PressKey(VK_DOWN, {ssCtrl});
        EXPECT_EQ(Panel().PressKey('C', {ssCtrl}), 0) << "in the form, for the drawn slider";
        EXPECT_EQ(desktop().clipboard,
                  (std::vector<std::string>{"960/540 px", "970/540 px", "970/540 px", "970/541 px"}));
        for (TShiftState other : {TShiftState{}, TShiftState{ssCtrl, ssAlt}, TShiftState{ssShift}}) {
            Measuring().PressKey('C', other);
            EXPECT_EQ(Panel().PressKey('C', other), 'C');
        }
        EXPECT_EQ(desktop().clipboard.size(), 4u) << "only Ctrl+C copies";
        EXPECT_EQ(Form2->TrackBar1->Position, 150) << "no letter moves the slider";
        EXPECT_EQ(Panel().PressKey(VK_RIGHT), VK_RIGHT);
        EXPECT_EQ(Form2->TrackBar1->Position, 151) << "the slider's own keys reach it";
    });
}

// Once the program has ended, Form1 and Form2 name no form, and the program can run again
// in the same process: its handlers reach the new windows, never the old ones.
TEST(Program, NamesNoFormOnceEndedAndRunsAgainFromTheStart) {
    RunProgram({1920, 1080}, [] { Measuring().ReleaseKey(VK_ESCAPE); });
    EXPECT_EQ(Form1, nullptr);
    EXPECT_EQ(Form2, nullptr);
    RunProgram({1366, 768}, [] {
        EXPECT_EQ(Measuring().caption, "Orvanthelix: 683/384 px");
        EXPECT_EQ(PanelLabel().text, "683/384 px");
        Slider().UserMoves(200);
        EXPECT_EQ(Measuring().alpha, 200);
        Panel().PressClose();
        EXPECT_TRUE(desktop().quit);
    });
    EXPECT_EQ(Form1, nullptr);
    EXPECT_EQ(Form2, nullptr);
    EXPECT_TRUE(desktop().windows.empty());
}

// A panel the window system refuses to show fails the ruler's OnCreate: that is reported as
// the component library's default handler does, the ruler runs on alone, and once the
// program has ended neither name is left pointing at a form.
TEST(Program, APanelThatCannotBeShownIsReportedAndNoFormIsNamedAtTheEnd) {
    desktop().showing = [](FakeWindow& w) {
        if (w.style.class_name == "TForm2") throw orv::backend::Error("cannot show the panel");
    };
    bool ran = false;
    RunProgram({1920, 1080}, [&] {
        ran = true;
        EXPECT_EQ(desktop().errors, (std::vector<std::string>{"cannot show the panel"}));
        Measuring().ReleaseKey(VK_ESCAPE);
    });
    EXPECT_TRUE(ran) << "the message loop ran";
    EXPECT_TRUE(desktop().quit);
    EXPECT_EQ(Form1, nullptr);
    EXPECT_EQ(Form2, nullptr);
}

orv::backend::Bounds BoundsOf(const orv::test::Box& b) { return {b.left, b.top, b.width, b.height}; }

class ProgramAtDensity : public testing::TestWithParam<orv::test::PanelLayout> {};

TEST_P(ProgramAtDensity, ThePanelIsScaledAndTheMeasuringWindowIsNot) {
    const orv::test::PanelLayout& want = GetParam();
    RunProgram({1920, 1080, 40, want.ppi}, [&] {
        EXPECT_EQ(ClientOf(Panel()), (orv::backend::Bounds{0, 0, want.client_width, want.client_height}));
        EXPECT_EQ(PanelLabel().bounds, BoundsOf(want.label));
        EXPECT_EQ(PanelLabel().font.height, want.font_height);
        EXPECT_EQ(Slider().bounds, BoundsOf(want.slider));
        EXPECT_EQ(Slider().settings.thumb_length, want.thumb);
        EXPECT_EQ(Form2->PixelsPerInch, want.ppi);
        EXPECT_EQ(Measuring().bounds, (orv::backend::Bounds{480, 250, 960, 540})) << "device pixels, not scaled";
        EXPECT_EQ(Measuring().caption, "Orvanthelix: 960/540 px");
        EXPECT_EQ(Panel().bounds.left, 480);
        EXPECT_EQ(Panel().bounds.top, 790);
    });
}

INSTANTIATE_TEST_SUITE_P(Densities, ProgramAtDensity, testing::ValuesIn(orv::test::kPanelLayouts),
                         [](const testing::TestParamInfo<orv::test::PanelLayout>& i) {
                             return "ppi" + std::to_string(i.param.ppi);
                         });

TEST(Program, MovingToAnotherDensityRescalesThePanelInPlaceAndBack) {
    RunProgram({1920, 1080}, [&] {
        const orv::backend::Bounds placed = Panel().bounds;
        // From 120 to 144 the layout is the definition's at 144, not 120's scaled again.
        for (int ppi : {120, 144, 96}) {
            SCOPED_TRACE("at " + std::to_string(ppi) + " ppi");
            const orv::test::PanelLayout& want = *orv::test::PanelLayoutAt(ppi);
            Panel().MoveToDensity(ppi, {1000, 20, 999, 999});
            EXPECT_EQ(ClientOf(Panel()), (orv::backend::Bounds{0, 0, want.client_width, want.client_height}));
            EXPECT_EQ(Panel().bounds.left, placed.left) << "the panel keeps its top-left corner";
            EXPECT_EQ(Panel().bounds.top, placed.top);
            EXPECT_EQ(PanelLabel().bounds, BoundsOf(want.label));
            EXPECT_EQ(PanelLabel().font.height, want.font_height);
            EXPECT_EQ(Slider().bounds, BoundsOf(want.slider));
            EXPECT_EQ(Slider().settings.thumb_length, want.thumb);
        }
        EXPECT_EQ(Panel().bounds, placed);
    });
}

TEST(Program, MovingToAnotherDensityKeepsTheMeasurementAndTakesTheSuggestedPlace) {
    RunProgram({1920, 1080}, [&] {
        Measuring().SetBounds({100, 100, 700, 400});
        Form1->Caption = "marker";  // the resize handler must not run: the size is unchanged
        Measuring().MoveToDensity(144, {2000, 50, 1050, 600});
        EXPECT_EQ(Measuring().bounds, (orv::backend::Bounds{2000, 50, 700, 400}));
        EXPECT_EQ(Measuring().caption, "marker");
        EXPECT_EQ(Form1->Width, 700);
        EXPECT_EQ(Form1->Height, 400);
        EXPECT_EQ(PanelLabel().text, "700/400 px");
    });
}

// For controls the toolkit draws: the form hands them its keys, focus, pointer and wheel,
// and the opacity follows the slider.
TEST(Program, ThePanelRoutesInputToItsDrawnSlider) {
    desktop().WithoutNativeControls();
    RunProgram({1920, 1080}, [&] {
        orv::fake::FakeWindow& window = Panel();
        orv::backend::WindowEvents& panel = window.events;
        const orv::drawn::TrackBarGeometry g = orv::drawn::LayoutTrackBar({0, 36, 341, 29}, 10, 255, 20, true);
        const int mid = g.thumb_top + 10;
        // Whether the slider shows the focus: the dotted mark in its top-left corner.
        const auto focus_shown = [&] { return window.Paint().pixels[std::size_t(36) * 341] == 0x000000u; };
        struct Step {
            const char* what;
            std::function<void()> act;
            int position;
            bool focus_shown;
        };
        const Step steps[] = {
            {"the panel takes the keyboard", [&] { panel.FocusChanged(true); }, 150, true},
            {"a key in the form", [&] { std::uint16_t right = VK_RIGHT; panel.KeyDown(right, {}, false); }, 151, true},
            {"a key a native control had", [&] { std::uint16_t right = VK_RIGHT; panel.KeyDown(right, {}, true); }, 151, true},
            {"a press on the label", [&] { window.Press(5, 10), window.Release(5, 10); }, 151, true},
            {"a press beside the thumb", [&] { window.Press(g.TickX(151) - 40, mid), window.Release(g.TickX(151) - 40, mid); }, 149, true},
            {"the thumb dragged wherever the pointer goes", [&] { window.Press(g.TickX(149), mid), window.Move(400, -30); }, 255, true},
            {"and let go there", [&] { window.Release(400, -30); }, 255, true},
            {"a motion without the button", [&] { window.Move(g.TickX(100), mid); }, 255, true},
            {"the wheel over the label turns the focused slider", [&] { panel.Wheel(5, 10, 1); }, 254, true},
            {"another button", [&] { window.Press(g.TickX(200), mid, orv::backend::PointerButton::Other); }, 254, true},
            {"the panel loses the keyboard", [&] { panel.FocusChanged(false); }, 254, false},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            step.act();
            EXPECT_EQ(Form2->TrackBar1->Position, step.position);
            EXPECT_EQ(Measuring().alpha, step.position) << "the opacity follows";
            EXPECT_EQ(focus_shown(), step.focus_shown);
        }
    });
}

// A key handler that sets the key to 0 swallows it: the slider never sees it, and the
// backend is told (the key comes back 0), so that a native control does not either.
TEST(Program, AKeyHandlerThatZeroesTheKeySwallowsIt) {
    desktop().WithoutNativeControls();
    RunProgram({1920, 1080}, [&] {
        Form2->OnKeyDown = [](TObject*, Word& key, TShiftState) {
            if (key == VK_RIGHT) key = 0;
        };
        EXPECT_EQ(Panel().PressKey(VK_RIGHT), 0);
        EXPECT_EQ(Panel().PressKey(VK_RIGHT, {}, true), 0) << "previewed from a native control";
        EXPECT_EQ(Panel().PressKey(VK_LEFT), VK_LEFT);
        EXPECT_EQ(Form2->TrackBar1->Position, 149) << "only the key not swallowed moved the slider";
        Form2->KeyPreview = false;
        EXPECT_EQ(Panel().PressKey(VK_RIGHT, {}, true), VK_RIGHT) << "without preview the form does not see it";
    });
}

// Where the window system has no label of its own, the panel draws the readout of every
// size the ruler takes, in large bold type centred at the top of the label, and the slider
// at the ruler's opacity; the drawn controls are no native window to focus.
TEST(Program, WithoutNativeControlsThePanelDrawsTheReadoutOfEverySize) {
    desktop().WithoutNativeControls();
    RunProgram({1920, 1080}, [&] {
        EXPECT_EQ(Panel().focus_child, nullptr);
        const std::vector<orv::fake::FakeText::Drawn>& drawn = desktop().text.drawn;
        for (auto [w, h] : {std::pair{960, 540}, {500, 300}, {7, 4}, {1921, 1}}) {
            const std::string size = std::to_string(w) + "/" + std::to_string(h) + " px";
            SCOPED_TRACE(size);
            if (w != 960) Measuring().SetBounds({100, 100, w, h});
            const orv::raster::PixelBuffer picture = Panel().Paint();
            ASSERT_FALSE(drawn.empty());
            const orv::fake::FakeText::Drawn& readout = drawn.back();
            EXPECT_EQ(readout.text, size);
            EXPECT_EQ(readout.x, (341 - int(size.size()) * 7) / 2) << "centred";
            EXPECT_EQ(readout.baseline, 21) << "at the top";
            EXPECT_EQ(readout.clip, (orv::raster::Rect{0, 0, 341, 36}));
            EXPECT_EQ(readout.font.height, -21);
            EXPECT_TRUE(readout.font.bold);
            EXPECT_EQ(readout.rgb, 0x000000u);
            const orv::drawn::TrackBarGeometry g = orv::drawn::LayoutTrackBar({0, 36, 341, 29}, 10, 255, 20, true);
            EXPECT_EQ(picture.pixels[std::size_t(g.thumb_top + 1) * 341 + std::size_t(g.TickX(150))], 0x007ad9u)
                << "the thumb at the opacity";
        }
        const std::size_t drawn_before = drawn.size();
        Measuring().SetBounds({300, 300, 1921, 1});
        Panel().Paint();
        EXPECT_EQ(drawn.size(), drawn_before) << "a move changes no text and draws nothing again";
    });
}

struct PanelClose {
    const char* how;
    void (*close)();
};

class ProgramClose : public testing::TestWithParam<PanelClose> {};

TEST_P(ProgramClose, ClosingThePanelEndsTheProgramAndHidesThePanel) {
    RunProgram({1920, 1080}, [&] {
        GetParam().close();
        EXPECT_TRUE(desktop().quit);
        EXPECT_FALSE(Panel().visible);
        EXPECT_TRUE(Measuring().visible) << "the measuring window goes at exit";
    });
    EXPECT_TRUE(desktop().windows.empty());
    EXPECT_EQ(desktop().log.back(), "close");
}

const PanelClose kPanelCloses[] = {
    {"EscOnTheSlider", [] { Panel().ReleaseKey(VK_ESCAPE, {}, true); }},
    {"EscWithAlt", [] { Panel().ReleaseKey(VK_ESCAPE, {TShift::ssAlt}, true); }},
    {"CloseCommand", [] { Panel().PressClose(); }},
};
INSTANTIATE_TEST_SUITE_P(Panel, ProgramClose, testing::ValuesIn(kPanelCloses),
                         [](const testing::TestParamInfo<PanelClose>& i) { return std::string(i.param.how); });

}  // namespace
