// The program's two windows on the fake window system, read from the definitions the
// program embeds: start-up geometry, the size readout, the opacity slider and the close
// chain. Each test starts the program afresh, so CTest runs each in a process of its own.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Unit1.h"
#include "Unit2.h"
#include "fake_backend.h"

namespace {

using orv::fake::desktop;
using orv::fake::FakeWindow;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts the program as its main program does, on a screen of w x h less a bottom taskbar.
void Start(int w, int h, int taskbar = 40) {
    desktop().screen_width = w, desktop().screen_height = h;
    desktop().work_area = {0, 0, w, h - taskbar};
    desktop().resources["TFORM1"] = ReadFile(ORV_FORMS_DIR "/Unit1.dfm");
    desktop().resources["TFORM2"] = ReadFile(ORV_FORMS_DIR "/Unit2.dfm");
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
}

FakeWindow& Measuring() { return *desktop().Find("TForm1"); }
FakeWindow& Panel() { return *desktop().Find("TForm2"); }
orv::fake::FakeLabel& PanelLabel() { return static_cast<orv::fake::FakeLabel&>(*Panel().children.at(0)); }
orv::fake::FakeTrackBar& Slider() { return *desktop().track_bars.at(0); }

TEST(Program, StartsHalfTheScreenCentredInTheWorkAreaWithThePanelBeneath) {
    Start(1920, 1080);
    EXPECT_EQ(Measuring().bounds, (orv::backend::Bounds{480, 250, 960, 540}));
    EXPECT_EQ(Measuring().caption, "Orvanthelix: 960/540 px");
    EXPECT_TRUE(Measuring().visible);
    EXPECT_EQ(Panel().bounds.left, 480);
    EXPECT_EQ(Panel().bounds.top, 790);
    int cw = 0, ch = 0;
    Panel().GetClientSize(cw, ch);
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
    EXPECT_EQ(Slider().settings.min, 10);
    EXPECT_EQ(Slider().settings.max, 255);
    EXPECT_EQ(Slider().settings.position, 150);
    EXPECT_EQ(Measuring().alpha, 150);
    EXPECT_EQ(Form1->Image1->Width, 960 - orv::fake::kSizeableFrameWidth);
}

TEST(Program, HalvesAreTruncated) {
    Start(1366, 768);
    EXPECT_EQ(Measuring().bounds, (orv::backend::Bounds{341, 172, 683, 384}));
    EXPECT_EQ(Measuring().caption, "Orvanthelix: 683/384 px");
}

TEST(Program, WindowStylesFollowTheDefinitions) {
    Start(1920, 1080);
    const orv::backend::WindowStyle& m = Measuring().style;
    EXPECT_EQ(m.frame, orv::backend::Frame::Sizeable);
    EXPECT_FALSE(m.system_menu);
    EXPECT_FALSE(m.minimize_box || m.maximize_box);
    EXPECT_TRUE(m.topmost && m.layered);
    const orv::backend::WindowStyle& p = Panel().style;
    EXPECT_EQ(p.frame, orv::backend::Frame::Dialog);
    EXPECT_TRUE(p.system_menu);
    EXPECT_FALSE(p.minimize_box || p.maximize_box);
    EXPECT_TRUE(p.topmost);
    EXPECT_FALSE(p.layered);
}

TEST(Program, EveryResizeUpdatesTitleAndLabelAndMovesChangeNothing) {
    Start(1920, 1080);
    const orv::backend::Bounds panel = Panel().bounds;
    for (auto [w, h] : {std::pair{500, 300}, {40, 20}, {7, 4}, {0, 0}, {1921, 1}}) {
        Measuring().SetBounds({100, 100, w, h});
        const std::string size = std::to_string(w) + "/" + std::to_string(h) + " px";
        EXPECT_EQ(Measuring().caption, "Orvanthelix: " + size);
        EXPECT_EQ(PanelLabel().text, size);
    }
    Measuring().SetBounds({300, 400, 1921, 1});
    EXPECT_EQ(Measuring().caption, "Orvanthelix: 1921/1 px");
    EXPECT_EQ(Panel().bounds, panel) << "the panel stays where it was placed";
}

TEST(Program, SliderSetsTheOpacity) {
    Start(1920, 1080);
    for (int position : {151, 10, 255, 149}) {
        Slider().UserMoves(position);
        EXPECT_EQ(Measuring().alpha, position);
    }
    Slider().UserMoves(3);
    EXPECT_EQ(Measuring().alpha, 10) << "the slider stops at 10";
}

TEST(Program, OnlyTheMinimumTrackingSizeIsLifted) {
    Start(1920, 1080);
    TMinMaxInfo info{{1, 2}, {3, 4}, {5, 6}, {112, 27}, {9, 10}};
    ASSERT_TRUE(Measuring().events.Message(WM_GETMINMAXINFO, &info)) << "the handler replaces the default handling";
    EXPECT_EQ(info.ptMinTrackSize.x, 0);
    EXPECT_EQ(info.ptMinTrackSize.y, 0);
    EXPECT_EQ(info.ptReserved.x, 1);
    EXPECT_EQ(info.ptMaxSize.y, 4);
    EXPECT_EQ(info.ptMaxPosition.x, 5);
    EXPECT_EQ(info.ptMaxTrackSize.y, 10);
}

TEST(Program, EscapeInTheMeasuringWindowEndsTheProgram) {
    Start(1920, 1080);
    Measuring().ReleaseKey('A');
    EXPECT_FALSE(desktop().quit);
    Measuring().ReleaseKey(VK_ESCAPE, orv::backend::kShift | orv::backend::kCtrl);
    EXPECT_TRUE(desktop().quit);
}

struct PanelClose {
    const char* how;
    void (*close)();
};

class ProgramClose : public testing::TestWithParam<PanelClose> {};

TEST_P(ProgramClose, ClosingThePanelEndsTheProgramAndHidesThePanel) {
    Start(1920, 1080);
    GetParam().close();
    EXPECT_TRUE(desktop().quit);
    EXPECT_FALSE(Panel().visible);
    EXPECT_TRUE(Measuring().visible) << "the measuring window goes at exit";
}

const PanelClose kPanelCloses[] = {
    {"EscOnTheSlider", [] { Panel().ReleaseKey(VK_ESCAPE, 0, true); }},
    {"EscWithAlt", [] { Panel().ReleaseKey(VK_ESCAPE, orv::backend::kAlt, true); }},
    {"CloseCommand", [] { Panel().PressClose(); }},
};
INSTANTIATE_TEST_SUITE_P(Panel, ProgramClose, testing::ValuesIn(kPanelCloses),
                         [](const testing::TestParamInfo<PanelClose>& i) { return std::string(i.param.how); });

}  // namespace
