// The frame the toolkit draws round a translucent form where the window system gives it none
// it can measure (X11): its metrics, hit test and drag arithmetic on tables, and the
// measuring window wearing it on the fake window system: its picture, and what presses,
// motions and releases on it ask of the window system.
#include <gtest/gtest.h>


#include "Unit1.h"
#include "Unit2.h"
#include "drawn/drawn_frame.h"
#include "fake_backend.h"
#include "program_forms.h"

namespace {

using orv::backend::Bounds;
using orv::backend::FrameGrip;
using orv::drawn::FrameMetrics;
using orv::fake::desktop;
using orv::fake::FakeWindow;

TEST(FrameMetrics, ScaleWithTheDensityFromTheirDesign) {
    struct Case {
        int ppi, border, caption, threshold, font_height;
    } cases[] = {{96, 4, 19, 4, -11}, {144, 6, 29, 6, -17}, {192, 8, 38, 8, -22}, {0, 4, 19, 4, -11}};
    for (const Case& c : cases) {
        const FrameMetrics m = FrameMetrics::At(c.ppi);
        EXPECT_EQ(m.border, c.border) << c.ppi;
        EXPECT_EQ(m.caption, c.caption) << c.ppi;
        EXPECT_EQ(m.drag_threshold, c.threshold) << c.ppi;
        EXPECT_EQ(m.font.height, c.font_height) << c.ppi;
    }
    // A window smaller than its frame has an empty client area at the client's corner.
    EXPECT_EQ(FrameMetrics::At(96).ClientRect(5, 3), (orv::raster::Rect{4, 23, 4, 23}));
    EXPECT_EQ(FrameMetrics::At(96).ClientRect(200, 100), (orv::raster::Rect{4, 23, 196, 96}));
}

TEST(FrameHitTest, FindsEachGripOfA200x100Window) {
    const FrameMetrics m = FrameMetrics::At(96);
    struct Case {
        int x, y;
        std::optional<FrameGrip> grip;
    } cases[] = {
        {0, 0, FrameGrip::TopLeft},       {100, 0, FrameGrip::Top},          {199, 0, FrameGrip::TopRight},
        {0, 50, FrameGrip::Left},         {199, 50, FrameGrip::Right},       {100, 99, FrameGrip::Bottom},
        {0, 99, FrameGrip::BottomLeft},   {199, 99, FrameGrip::BottomRight}, {2, 11, FrameGrip::TopLeft},
        {11, 2, FrameGrip::TopLeft},      {12, 2, FrameGrip::Top},           {196, 88, FrameGrip::BottomRight},
        {100, 4, FrameGrip::Move},        {100, 22, FrameGrip::Move},        {100, 23, std::nullopt},
        {4, 50, std::nullopt},            {195, 95, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(orv::drawn::HitTest(m, c.x, c.y, 200, 100), c.grip) << c.x << "," << c.y;
}

TEST(FrameDrag, MovesOrSizesFromTheGripWithinTheLimits) {
    const Bounds start{100, 200, 300, 150};
    const orv::backend::SizeLimits::Point min{1, 1}, max{1000, 400};
    struct Case {
        const char* what;
        FrameGrip grip;
        int dx, dy;
        Bounds want;
    } cases[] = {
        {"a move keeps the size", FrameGrip::Move, -150, 40, {-50, 240, 300, 150}},
        {"the right edge sizes alone", FrameGrip::Right, 25, 99, {100, 200, 325, 150}},
        {"the left edge keeps the right one", FrameGrip::Left, 50, 0, {150, 200, 250, 150}},
        {"the top-left corner keeps the bottom-right one", FrameGrip::TopLeft, -10, -20, {90, 180, 310, 170}},
        {"shrunk to a pixel and no smaller", FrameGrip::BottomRight, -5000, -5000, {100, 200, 1, 1}},
        {"from the left, the right edge stays at the smallest", FrameGrip::Left, 5000, 0, {399, 200, 1, 150}},
        {"grown to the largest and no larger", FrameGrip::Bottom, 0, 5000, {100, 200, 300, 400}},
        {"a move far off does not overflow", FrameGrip::Move, INT_MAX, INT_MAX, {INT_MAX, INT_MAX, 300, 150}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(orv::drawn::DraggedBounds(c.grip, start, c.dx, c.dy, min, max), c.want) << c.what;
}

// ---- The measuring window in it ----------------------------------------------------------

// The program on a 1920 x 1080 screen of a window system that frames windows only later
// (X11's model): the ruler draws its own frame. The ruler starts at 480,250 960 x 540.
void RunOnX11(orv::backend::SystemDrag window_manager, const std::function<void(FakeWindow& ruler)>& user) {
    desktop() = {};
    desktop().traits = {.application_window_in_taskbar = false, .frame_known_at_creation = false};
    desktop().system_drag = window_manager;
    orv::fake::EmbedProgramForms();
    desktop().session = [&] { user(*desktop().Find("TForm1")); };
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
}

// Requests other than the pointer's shapes, which follow wherever it goes.
std::vector<std::string> Asked(const FakeWindow& w) {
    std::vector<std::string> asked;
    for (const std::string& r : w.requests)
        if (r.rfind("shape", 0) != 0) asked.push_back(r);
    return asked;
}

TEST(RulerFrame, IsPaintedRoundTheClientAreaInTheWindowsOnePicture) {
    RunOnX11(orv::backend::SystemDrag::Started, [](FakeWindow& ruler) {
        EXPECT_EQ(ruler.bounds, (Bounds{480, 250, 960, 540}));
        EXPECT_EQ(Form1->ClientWidth, 960 - 8);
        EXPECT_EQ(Form1->ClientHeight, 540 - 27);
        const orv::raster::PixelBuffer p = ruler.Paint();
        ASSERT_EQ(p.width, 960);
        ASSERT_EQ(p.height, 540);
        const auto at = [&](int x, int y) { return p.pixels[std::size_t(y) * 960 + std::size_t(x)]; };
        EXPECT_EQ(at(0, 300), 0x808080u) << "the shadow line round the window";
        EXPECT_EQ(at(2, 300), 0xD4D0C8u) << "the border";
        EXPECT_EQ(at(500, 10), 0x808080u) << "the title bar";
        EXPECT_EQ(at(957, 537), 0xD4D0C8u) << "the bottom-right border";
        EXPECT_EQ(at(955, 530), 0xF0F0F0u) << "the face colour right of the picture, inside the client area";
    });
}

// Where only part of the window lies on the screen, only that part is painted, and it is
// that part of the whole picture: the frame and the picture anchored at the window's corner.
TEST(RulerFrame, APartOfTheWindowIsPaintedAsThatPartOfTheWhole) {
    RunOnX11(orv::backend::SystemDrag::Started, [](FakeWindow& ruler) {
        const orv::raster::PixelBuffer whole = ruler.Paint();
        const orv::raster::Rect parts[] = {
            {0, 0, 960, 540}, {300, 0, 960, 540}, {0, 200, 500, 540}, {100, 10, 101, 11}, {950, 530, 2000, 2000},
        };
        for (const orv::raster::Rect& part : parts) {
            const orv::raster::PixelBuffer p = ruler.Paint(part);
            const orv::raster::Rect in = orv::raster::intersect(part, {0, 0, 960, 540});
            ASSERT_EQ(p.width, in.width());
            ASSERT_EQ(p.height, in.height());
            int differ = 0;
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x)
                    differ += p.pixels[std::size_t(y) * std::size_t(p.width) + std::size_t(x)] !=
                              whole.pixels[std::size_t(y + in.top) * 960 + std::size_t(x + in.left)];
            EXPECT_EQ(differ, 0) << "pixels unlike the whole's in " << in.left << "," << in.top << " " << in.width()
                                 << "x" << in.height();
        }
        EXPECT_EQ(ruler.Paint({2000, 0, 2100, 100}).width, 0) << "nothing of the window there: nothing painted";
        // A window far larger than any screen costs only what is shown of it.
        ruler.SetBounds({0, 0, 32767, 32767});
        EXPECT_EQ(Form1->Caption(), "Orvanthelix: 32767/32767 px");
        const orv::raster::PixelBuffer shown = ruler.Paint({0, 0, 1920, 1080});
        EXPECT_EQ(shown.pixels.size(), std::size_t(1920) * 1080);
        EXPECT_EQ(shown.pixels[std::size_t(500) * 1920 + 2], 0xD4D0C8u) << "the left border, at the window's edge";
    });
}

TEST(RulerFrame, AClickOrASmallTremorMovesNothing) {
    RunOnX11(orv::backend::SystemDrag::Started, [](FakeWindow& ruler) {
        ruler.Press(300, 10);  // the title bar
        ruler.Release(300, 10);
        ruler.Press(300, 10);
        ruler.Move(303, 7);  // within the threshold of 4 pixels
        ruler.Release(303, 7);
        ruler.Press(957, 300);  // the right edge
        ruler.Move(954, 302);
        ruler.Release(954, 302);
        EXPECT_TRUE(Asked(ruler).empty()) << Asked(ruler).front();
        EXPECT_EQ(ruler.bounds, (Bounds{480, 250, 960, 540}));
    });
}

TEST(RulerFrame, PastTheThresholdTheWindowManagerMovesOrSizesFromThePress) {
    RunOnX11(orv::backend::SystemDrag::Started, [](FakeWindow& ruler) {
        ruler.Press(300, 10);
        ruler.Move(304, 10);  // screen 784,260 by now; the press was at 780,260
        ruler.Move(320, 10);  // the window manager has the pointer: nothing more is asked
        ruler.Release(320, 10);  // it never took it: the move is called off
        ruler.Press(958, 538);   // the bottom-right corner
        ruler.Move(958, 542);
        EXPECT_EQ(Asked(ruler), (std::vector<std::string>{"system drag 0 780,260", "cancel",
                                                           "system drag 8 1438,788"}));
    });
}

TEST(RulerFrame, WhereTheWindowManagerCannotYetItIsAskedAgainAtTheNextMotion) {
    RunOnX11(orv::backend::SystemDrag::NotYet, [](FakeWindow& ruler) {
        ruler.Press(300, 10);
        ruler.Move(305, 10);
        ruler.Move(306, 10);
        ruler.Release(306, 10);
        EXPECT_EQ(Asked(ruler), (std::vector<std::string>{"system drag 0 780,260", "system drag 0 780,260"}));
    });
}

TEST(RulerFrame, WithoutTheWindowManagersDragTheFrameMovesAndSizesItselfAndTheTitleFollows) {
    RunOnX11(orv::backend::SystemDrag::Unavailable, [](FakeWindow& ruler) {
        ruler.Press(300, 10);
        ruler.Move(300, 15);
        EXPECT_EQ(ruler.bounds, (Bounds{480, 255, 960, 540})) << "moved from the press at once";
        ruler.Move(150, -90);  // the window has moved under the pointer: screen 630,165
        ruler.Release(150, -90);
        EXPECT_EQ(ruler.bounds, (Bounds{330, 155, 960, 540}));
        EXPECT_EQ(Form1->Caption(), "Orvanthelix: 960/540 px") << "a move changes no text";
        // The bottom-right corner, dragged far up and left: below any usual minimum, to a pixel.
        ruler.Press(958, 538);
        ruler.Move(700, 400);
        EXPECT_EQ(ruler.bounds, (Bounds{330, 155, 702, 402}));
        EXPECT_EQ(Form1->Caption(), "Orvanthelix: 702/402 px");
        ruler.Move(-3000, -3000);
        ruler.Release(-3000, -3000);
        EXPECT_EQ(ruler.bounds, (Bounds{330, 155, 1, 1}));
        EXPECT_EQ(Form1->Caption(), "Orvanthelix: 1/1 px");
        EXPECT_EQ(Asked(ruler), (std::vector<std::string>{"system drag 0 780,260", "capture", "release",
                                                           "system drag 8 1288,693", "capture", "release"}));
    });
}

// The release went elsewhere (another client's grab took it): the first motion with the
// button up ends the press or the drag, lets the pointer go, and moves nothing after.
TEST(RulerFrame, AMotionWithTheButtonUpEndsThePressOrTheDrag) {
    RunOnX11(orv::backend::SystemDrag::Unavailable, [](FakeWindow& ruler) {
        ruler.Press(300, 10);
        ruler.Move(300, 40, false);  // past the threshold, but the button is up
        ruler.Move(300, 80);
        EXPECT_EQ(ruler.bounds, (Bounds{480, 250, 960, 540})) << "no drag started";
        ruler.Press(958, 538);
        ruler.Move(900, 500);
        EXPECT_EQ(ruler.bounds, (Bounds{480, 250, 902, 502}));
        ruler.Move(800, 400, false);
        ruler.Move(700, 300);
        EXPECT_EQ(ruler.bounds, (Bounds{480, 250, 902, 502})) << "the drag ended with the button up";
        EXPECT_EQ(Asked(ruler), (std::vector<std::string>{"system drag 8 1438,788", "capture", "release"}));
    });
}

// A window manager that lists the request and ignores it: once the backend reports the
// pointer still the window's, the frame calls the request off and drags from the press, so
// the window catches up with the pointer.
TEST(RulerFrame, WhereTheWindowManagerNeverTakesTheDragTheFrameDoesItFromThePress) {
    RunOnX11(orv::backend::SystemDrag::Started, [](FakeWindow& ruler) {
        ruler.Press(300, 10);  // screen 780,260
        ruler.Move(304, 10);
        ruler.Move(310, 14);   // nothing moves yet: the window manager was asked
        EXPECT_EQ(ruler.bounds, (Bounds{480, 250, 960, 540}));
        ruler.DragNotTaken(320, 30);  // screen 800,280
        EXPECT_EQ(ruler.bounds, (Bounds{500, 270, 960, 540})) << "caught up with the pointer from the press";
        ruler.Move(320, 30);  // the window has moved under the pointer: screen 820,300
        ruler.Release(320, 30);
        EXPECT_EQ(ruler.bounds, (Bounds{520, 290, 960, 540}));
        ruler.DragNotTaken(320, 30);  // a late report, with no drag asked for, changes nothing
        // The bottom-right corner, sized below any usual minimum; the title follows.
        ruler.Press(958, 538);  // screen 1478,828
        ruler.Move(954, 534);
        ruler.DragNotTaken(100, 50);
        EXPECT_EQ(ruler.bounds, (Bounds{520, 290, 102, 52}));
        EXPECT_EQ(Form1->Caption(), "Orvanthelix: 102/52 px");
        ruler.Release(100, 50);
        EXPECT_EQ(Asked(ruler), (std::vector<std::string>{"system drag 0 780,260", "capture", "cancel", "release",
                                                           "system drag 8 1478,828", "capture", "cancel", "release"}));
    });
}

// The report crossed the window manager's grab: the pointer cannot be taken, so the window
// manager has it and keeps the drag; the frame moves nothing and calls off nothing yet.
TEST(RulerFrame, WhereThePointerIsTakenMeanwhileTheWindowManagerKeepsTheDrag) {
    RunOnX11(orv::backend::SystemDrag::Started, [](FakeWindow& ruler) {
        orv::fake::desktop().pointer_capturable = false;
        ruler.Press(300, 10);
        ruler.Move(304, 10);
        ruler.DragNotTaken(320, 30);
        ruler.Move(330, 40);
        EXPECT_EQ(ruler.bounds, (Bounds{480, 250, 960, 540}));
        EXPECT_EQ(Asked(ruler), (std::vector<std::string>{"system drag 0 780,260", "capture"}));
    });
}

TEST(RulerFrame, ThePointerShowsWhatEachPartOfTheFrameDoes) {
    RunOnX11(orv::backend::SystemDrag::Started, [](FakeWindow& ruler) {
        ruler.Move(957, 300);  // the right edge
        ruler.Move(957, 301);  // the same shape: not set again
        ruler.Move(300, 10);   // the title bar
        ruler.Move(0, 0);      // the top-left corner
        const auto shape = [](orv::backend::PointerShape s) { return "shape " + std::to_string(int(s)); };
        EXPECT_EQ(ruler.requests, (std::vector<std::string>{shape(orv::backend::PointerShape::Right),
                                                             shape(orv::backend::PointerShape::Arrow),
                                                             shape(orv::backend::PointerShape::TopLeft)}));
    });
}

}  // namespace
