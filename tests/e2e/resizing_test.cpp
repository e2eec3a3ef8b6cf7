// Resizing the measuring window, from outside with SetWindowPos and by dragging its
// frame with the mouse: the title always names the current outer size, tiny sizes
// are allowed, and a plain move leaves the title alone.
#include <gtest/gtest.h>

#include <string>

#include "driver/input.h"
#include "driver/options.h"
#include "driver/process.h"
#include "driver/program_test.h"
#include "driver/windows.h"

namespace orv::e2e {
namespace {

class Resizing : public ProgramTest {
protected:
    void TearDown() override { mouse_left_up(); }  // never leave a button held
};

std::string text(SIZE s) { return std::to_string(s.cx) + "x" + std::to_string(s.cy); }

TEST_F(Resizing, TitleFollowsEverySizeSetFromOutside) {
    // Sizes below the usual 112x27 minimum tracking size must be honoured too.
    const SIZE sizes[] = {{500, 400}, {1000, 700}, {112, 27}, {111, 26}, {40, 20},
                          {10, 10},   {5, 5},      {1, 1},    {333, 77}, {77, 333}};
    for (const SIZE& s : sizes) {
        SCOPED_TRACE(testing::Message() << "SetWindowPos to " << s.cx << "x" << s.cy);
        EXPECT_TRUE(resize_and_wait(form, s.cx, s.cy)) << "the window is " << text(outer_size(form));
        const TitleState state = wait_title_matches_size(form);
        EXPECT_TRUE(state.agree) << "title \"" << state.title << "\" for a window of "
                                 << text(state.size);
    }
}

TEST_F(Resizing, AMoveWithoutResizeLeavesTheTitleAlone) {
    ASSERT_TRUE(resize_and_wait(form, 300, 200));
    ASSERT_TRUE(wait_title_matches_size(form).agree);
    // A title the program would only replace if it rewrote the title on a move.
    const char* marker = "moved, not resized";
    SetWindowTextA(form, marker);
    ASSERT_EQ(window_text(form), marker);
    const POINT places[] = {{10, 10}, {400, 300}, {123, 45}};
    for (const POINT& p : places) {
        SCOPED_TRACE(testing::Message() << "moved to " << p.x << "," << p.y);
        ASSERT_TRUE(move_and_wait(form, p.x, p.y));
        settle(200);
        EXPECT_EQ(window_text(form), marker);
        EXPECT_EQ(outer_size(form).cx, 300);
        EXPECT_EQ(outer_size(form).cy, 200);
    }
    // Still listening: the next resize replaces the marker with the size.
    ASSERT_TRUE(resize_and_wait(form, 301, 201));
    EXPECT_TRUE(wait_title_matches_size(form).agree) << window_text(form);
}

enum class Grip { BottomRight, Right, Bottom };

// The point a user presses for a grip: two pixels inside the window's outer edge.
POINT grip_point(HWND h, Grip grip) {
    const RECT r = window_rect(h);
    switch (grip) {
        case Grip::BottomRight: return {r.right - 2, r.bottom - 2};
        case Grip::Right: return {r.right - 2, (r.top + r.bottom) / 2};
        case Grip::Bottom: return {(r.left + r.right) / 2, r.bottom - 2};
    }
    return {};
}

TEST_F(Resizing, DraggingTheFrameResizesAndTheTitleFollowsEachStep) {
    const struct {
        const char* what;
        Grip grip;
        int dx, dy;  // how far the pointer moves
        bool width_follows, height_follows;
    } drags[] = {
        {"bottom-right corner outwards", Grip::BottomRight, 150, 90, true, true},
        {"bottom-right corner below the usual minimum", Grip::BottomRight, -280, -185, true, true},
        {"right edge inwards", Grip::Right, -170, 60, true, false},
        {"bottom edge outwards", Grip::Bottom, 50, 130, false, true},
    };
    const int steps = 6;
    for (const auto& d : drags) {
        SCOPED_TRACE(d.what);
        ASSERT_TRUE(move_and_wait(form, 200, 150));
        ASSERT_TRUE(resize_and_wait(form, 300, 200));
        ASSERT_TRUE(wait_title_matches_size(form).agree);
        ASSERT_TRUE(bring_to_front(form));
        // The X window follows a SetWindowPos through the window manager a little later; a
        // press before it has moved would land on whatever was under the pointer before.
        settle(400);
        const POINT start = grip_point(form, d.grip);
        ASSERT_TRUE(mouse_move_to(start)) << "cannot move the pointer onto the frame";
        ASSERT_TRUE(mouse_left_down()) << "the X input tool did not run";
        // Wine hands the drag to the window manager, which starts following the pointer
        // only once it has taken the request; nothing the driver can see says when.
        settle(300);
        for (int i = 1; i <= steps; ++i) {
            SCOPED_TRACE(testing::Message() << "step " << i);
            const POINT p{start.x + d.dx * i / steps, start.y + d.dy * i / steps};
            EXPECT_TRUE(mouse_move_to(p));
            const SIZE want{300 + (d.width_follows ? d.dx * i / steps : 0),
                            200 + (d.height_follows ? d.dy * i / steps : 0)};
            EXPECT_TRUE(poll_until(
                [&] {
                    const SIZE s = outer_size(form);
                    return s.cx == want.cx && s.cy == want.cy;
                },
                2000))
                << "the window is " << text(outer_size(form)) << ", the pointer asks for "
                << text(want);
            const TitleState state = wait_title_matches_size(form);
            EXPECT_TRUE(state.agree) << "title \"" << state.title << "\" for a window of "
                                     << text(state.size);
        }
        EXPECT_TRUE(mouse_left_up());
        settle(200);
        // Released: moving the pointer further changes nothing.
        const SIZE released = outer_size(form);
        EXPECT_TRUE(mouse_move_to({start.x + d.dx + 20, start.y + d.dy + 20}));
        settle(200);
        EXPECT_EQ(outer_size(form).cx, released.cx);
        EXPECT_EQ(outer_size(form).cy, released.cy);
    }
}

}  // namespace
}  // namespace orv::e2e
