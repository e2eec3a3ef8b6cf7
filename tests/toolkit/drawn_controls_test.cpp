// The controls the toolkit draws: the slider's behaviour and geometry, the label's layout,
// without a window system or real text, each with a stand-in for its component, which holds
// its text or range and takes the user's moves.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Messages.h"
#include "drawn/drawn_controls.h"

namespace {

using namespace orv;
using drawn::LayoutTrackBar;
using drawn::TrackBarGeometry;

// The panel's slider: 341 x 29 below a 36-pixel label, 10..255 from 150.
const backend::Bounds kSliderBounds{0, 36, 341, 29};

// The line step of 1 and the page step of 2 differ, so a case can tell which one was used: from
// 150 an arrow key gives 151 and a page key gives 152.
backend::TrackBarSettings PanelSettings() {
    backend::TrackBarSettings s;
    s.frequency = 1, s.line_size = 1, s.page_size = 2, s.thumb_length = 20;
    s.show_selection = true;
    return s;
}

// Lays out the same bounds and thumb length as the control in Slider, so pixel positions worked
// out here can be handed to that control as pointer positions. The 20 has to follow thumb_length
// in PanelSettings, and the default range has to follow the one Slider starts with, or presses
// meant for the thumb would miss it.
TrackBarGeometry PanelGeometry(int min = 10, int max = 255) { return LayoutTrackBar(kSliderBounds, min, max, 20, true); }

// The slider's component, as TTrackBar is: it holds the range the slider reads, takes the
// user's moves from what each input returns, and composes the slider again when it shows.
struct Slider {
    // The control is handed the range member itself, which later steps overwrite and expect the
    // control to follow. The range is declared before the control, so it is already filled in when
    // the control is built.
    explicit Slider(int position = 150, const backend::TrackBarSettings& s = PanelSettings())
        : range{10, 255, position}, control(kSliderBounds, s, range) {}
    // The redraw is counted before the early return, because an input can change the look without
    // moving anything, as taking hold of the thumb does. A position equal to the current one is
    // dropped, so End at 255 leaves changes empty.
    void Take(const drawn::SliderInput& input) {
        redraws += input.look_changed;
        if (input.position == range.position) return;
        range.position = input.position;
        changes.push_back(input.position);
    }
    // For calls that answer only whether the look changed and have no position to take; the bool
    // adds 0 or 1.
    void Redraw(bool look_changed) { redraws += look_changed; }
    // The buffer is 80 rows high although the slider ends at row 65, so anything drawn above or
    // below its bounds stays visible to the test. The control draws from its state at this moment,
    // so two pictures can be compared to see what a step changed.
    raster::PixelBuffer Picture() const {
        raster::PixelBuffer buffer;
        buffer.resize(341, 80);
        raster::fill(buffer, {0, 0, 341, 80}, 0xf0f0f0);
        control.Draw(buffer);
        return buffer;
    }
    backend::SliderRange range;
    drawn::TrackBar control;
    // Positions in the order they were taken. A test that writes to range directly leaves no entry
    // here, which is how the program's changes are told from the user's.
    std::vector<int> changes;
    int redraws = 0;
};

// ---- Geometry ---------------------------------------------------------------------------

TEST(DrawnTrackBarGeometry, ATickForEveryPositionAndTheThumbInsideTheChannel) {
    const TrackBarGeometry g = PanelGeometry();
    const std::vector<int> ticks = g.TickPositions(1);
    // Both ends count, so 10..255 gives 246 ticks.
    ASSERT_EQ(ticks.size(), std::size_t(255 - 10 + 1));
    EXPECT_EQ(ticks.front(), 10);
    EXPECT_EQ(ticks.back(), 255);
    // Each tick lies strictly right of the one before. If two positions shared a pixel, PositionAt
    // could not lead back from a tick to its own position.
    for (std::size_t i = 1; i < ticks.size(); ++i) EXPECT_LT(g.TickX(ticks[i - 1]), g.TickX(ticks[i]));

    // At either end it is the thumb's outer edge that meets the channel's edge, so the thumb never
    // sticks out of the channel.
    EXPECT_EQ(g.Thumb(10).left, g.channel.left);
    EXPECT_EQ(g.Thumb(255).right, g.channel.right);
    EXPECT_EQ(g.Thumb(400), g.Thumb(255)) << "positions are clamped";
    EXPECT_EQ(g.thumb_width, 11);
    EXPECT_EQ(g.Thumb(150).height(), 20);
    EXPECT_LE(g.tick_top + 4, kSliderBounds.top + kSliderBounds.height) << "the end ticks fit in the control";
    EXPECT_GE(g.channel.top, kSliderBounds.top);
    EXPECT_LE(g.channel.bottom, g.Thumb(150).bottom);
}

TEST(DrawnTrackBarGeometry, EachPositionIsFoundAtItsTickAndPointersBeyondTheEndsClamp) {
    const TrackBarGeometry g = PanelGeometry();
    // Every position must survive the way to a pixel and back; otherwise a drag to a tick would
    // land on a neighbour.
    for (int p = 10; p <= 255; ++p) ASSERT_EQ(g.PositionAt(g.TickX(p)), p);
    // The channel's own edges give the end positions just as far away pointers do, so a drag can
    // reach 10 or 255 without hitting the exact pixel of the last tick.
    EXPECT_EQ(g.PositionAt(-1000), 10);
    EXPECT_EQ(g.PositionAt(g.channel.left), 10);
    EXPECT_EQ(g.PositionAt(g.channel.right), 255);
    EXPECT_EQ(g.PositionAt(5000), 255);
}

TEST(DrawnTrackBarGeometry, HugeRangesAndEmptyOnesStayBounded) {
    // The span here is 4,000,000,000, more than a 32-bit int holds, so a plain max - min would
    // overflow. One tick for each position would also be billions of entries, hence the limit by
    // the channel's width, with the maximum still kept as the last tick.
    const TrackBarGeometry wide = LayoutTrackBar(kSliderBounds, -2000000000, 2000000000, 20, true);
    EXPECT_LE(wide.TickPositions(1).size(), std::size_t(wide.channel.width()));
    EXPECT_EQ(wide.TickPositions(1).back(), 2000000000);
    EXPECT_EQ(wide.PositionAt(wide.channel.right), 2000000000);
    // With equal ends the span is zero, so a layout that divides by it needs a case of its own.
    // Wherever the pointer is, the answer is the one position there is.
    const TrackBarGeometry single = LayoutTrackBar(kSliderBounds, 5, 5, 20, true);
    EXPECT_EQ(single.TickPositions(1), std::vector<int>{5});
    EXPECT_EQ(single.PositionAt(100), 5);
}

// ---- Behaviour --------------------------------------------------------------------------

struct KeyCase {
    std::uint16_t key;
    int start, expected;
};

TEST(DrawnTrackBar, KeysMoveAsTheSystemSliderDoes) {
    // The first two rows start in the middle and show the direction and size of each step. The
    // third starts at or near an end: a page from 254 would be 256 and stops at 255, a page back
    // from 11 would be 9 and stops at 10. Escape shows that a key without a meaning for the slider
    // leaves it alone.
    const KeyCase cases[] = {
        {vcl::VK_RIGHT, 150, 151}, {vcl::VK_DOWN, 150, 151}, {vcl::VK_LEFT, 150, 149}, {vcl::VK_UP, 150, 149},
        {vcl::VK_NEXT, 150, 152},  {vcl::VK_PRIOR, 150, 148}, {vcl::VK_HOME, 150, 10}, {vcl::VK_END, 150, 255},
        {vcl::VK_RIGHT, 255, 255}, {vcl::VK_NEXT, 254, 255},  {vcl::VK_PRIOR, 11, 10}, {vcl::VK_HOME, 10, 10},
        {vcl::VK_ESCAPE, 150, 150},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE("key " + std::to_string(c.key) + " from " + std::to_string(c.start));
        Slider slider(c.start);
        // Taken before the key, so that the pixels can be compared with those after it.
        const raster::PixelBuffer before = slider.Picture();
        slider.Take(slider.control.KeyDown(c.key));
        EXPECT_EQ(slider.range.position, c.expected);
        EXPECT_EQ(slider.changes, c.expected == c.start ? std::vector<int>{} : std::vector<int>{c.expected})
            << "a move only where there is one";
        EXPECT_EQ(slider.redraws > 0, c.expected != c.start);
        EXPECT_EQ(slider.Picture().pixels != before.pixels, c.expected != c.start) << "the thumb shows the move";
    }
}

// Where the pointer goes, in the panel's slider at 150.
struct PointerCase {
    const char* what;
    std::vector<int> changes;  // what the slider tells, in order
    int expected;
};

TEST(DrawnTrackBar, PressesDragsAndTheWheelMoveAsTheSystemSliderDoes) {
    // This must be the layout the control itself uses at 150, since the cases derive their pointer
    // positions from it.
    const TrackBarGeometry g = PanelGeometry();
    const backend::TrackBarSettings settings = PanelSettings();
    const raster::Rect thumb = g.Thumb(150);
    // A height at which a press meets the thumb, or the channel beside it, and not the ticks
    // below.
    const int mid = (thumb.top + thumb.bottom) / 2;
    struct Case {
        PointerCase expect;
        // The lambdas hold the geometry above by reference and run inside this test, while it
        // still exists.
        std::function<void(Slider&)> act;
    };
    // The comma operator runs each case's inputs from left to right. For the drag taken at the
    // thumb's left edge, the distance from there to the tick of 150 has to be kept: moving to the
    // same pixel changes nothing, and moving to the tick of 151 less that distance gives 151. A
    // notch moves one line against its sign, so 3 gives 147. After -1000 has reached 255, the
    // further -1 adds no second entry.
    const std::vector<Case> cases = {
        {{"press right of the thumb pages up the range", {152}, 152}, [&](auto& s) { s.Take(s.control.PointerDown(thumb.right + 20, mid)), s.Take(s.control.PointerUp()); }},
        {{"press left of the thumb pages down", {148}, 148}, [&](auto& s) { s.Take(s.control.PointerDown(thumb.left - 1, mid)), s.Take(s.control.PointerUp()); }},
        {{"press in the ticks below does nothing", {}, 150}, [&](auto& s) { s.Take(s.control.PointerDown(thumb.right + 20, g.tick_top + 1)); }},
        {{"press beyond the channel's end does nothing", {}, 150}, [&](auto& s) { s.Take(s.control.PointerDown(g.channel.right + 1, mid)); }},
        {{"drag to the channel's far left", {10}, 10}, [&](auto& s) { s.Take(s.control.PointerDown(g.TickX(150), mid)), s.Take(s.control.PointerMoved(g.channel.left)), s.Take(s.control.PointerUp()); }},
        {{"drag past the right end", {255}, 255}, [&](auto& s) { s.Take(s.control.PointerDown(g.TickX(150), mid)), s.Take(s.control.PointerMoved(1000)), s.Take(s.control.PointerUp()); }},
        {{"drag follows the pointer", {160, 155}, 155}, [&](auto& s) { s.Take(s.control.PointerDown(g.TickX(150), mid)), s.Take(s.control.PointerMoved(g.TickX(160))), s.Take(s.control.PointerMoved(g.TickX(155))), s.Take(s.control.PointerUp()); }},
        {{"drag keeps where the thumb was taken", {151}, 151}, [&](auto& s) { s.Take(s.control.PointerDown(thumb.left, mid)), s.Take(s.control.PointerMoved(thumb.left)), s.Take(s.control.PointerMoved(g.TickX(151) - (g.TickX(150) - thumb.left))), s.Take(s.control.PointerUp()); }},
        {{"press on the thumb alone changes nothing", {}, 150}, [&](auto& s) { s.Take(s.control.PointerDown(g.TickX(150), mid)), s.Take(s.control.PointerUp()); }},
        {{"moves without a press do nothing", {}, 150}, [&](auto& s) { s.Take(s.control.PointerMoved(g.channel.left)), s.Take(s.control.PointerUp()); }},
        {{"wheel towards the user goes up the range", {151}, 151}, [&](auto& s) { s.Take(s.control.Wheel(-1)); }},
        {{"wheel away from the user goes down", {149}, 149}, [&](auto& s) { s.Take(s.control.Wheel(1)); }},
        {{"three notches at once", {147}, 147}, [&](auto& s) { s.Take(s.control.Wheel(3)); }},
        {{"the wheel stops at the ends", {255}, 255}, [&](auto& s) { s.Take(s.control.Wheel(-1000)), s.Take(s.control.Wheel(-1)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expect.what);
        // Each case gets its own slider, so a press left unreleased by one case cannot turn the
        // next one's moves into a drag.
        Slider slider(150, settings);
        c.act(slider);
        EXPECT_EQ(slider.range.position, c.expect.expected);
        EXPECT_EQ(slider.changes, c.expect.changes);
    }
}

// One step of a control's life, and whether the user would see the control change by it.
struct LookStep {
    const char* what;
    // Acts on state shared by the whole list, so a step starts from what the steps before it left.
    std::function<void()> act;
    bool visible;
};

// Each step is drawn before and after: the control looks different exactly when the step
// should show.
template <class Look> void ExpectTheLookChangesExactlyWhenItShould(const std::vector<LookStep>& steps, const Look& look) {
    // The order of the steps matters: one named as "the same" is invisible only because an earlier
    // step already set that value.
    for (const LookStep& step : steps) {
        SCOPED_TRACE(step.what);
        // Has to be a copy of the pixels, not a reference to something the step may change.
        const auto before = look();
        step.act();
        EXPECT_EQ(look() != before, step.visible);
    }
}

// The same, for calls that say whether the look changed: each says so exactly when it shows,
// so that the component asks for a composition then and only then.
template <class Look, class Component>
void ExpectRedrawsExactlyWhenTheLookChanges(const std::vector<LookStep>& steps, const Look& look,
                                            const Component& component) {
    for (const LookStep& step : steps) {
        SCOPED_TRACE(step.what);
        const auto before = look();
        // The count so far, so that the comparison below is about this step alone. The component
        // is the live object, and its count must be raised inside act.
        const int asked = component.redraws;
        step.act();
        EXPECT_EQ(look() != before, step.visible);
        EXPECT_EQ(component.redraws > asked, step.visible) << "a redraw is asked for when, and only when, it shows";
    }
}

// The slider draws its component's range as it is now: the program's changes need no word
// to the control, and are never the user's moves.
TEST(DrawnTrackBar, FollowsTheComponentsRangeAndAsksForARedrawWhenItsOwnLookChanges) {
    Slider slider;
    const auto look = [&] { return slider.Picture().pixels; };
    // These steps write to the range without going through Take or Redraw, so only the picture is
    // checked and no redraw count.
    ExpectTheLookChangesExactlyWhenItShould(
        {
            {"a new position", [&] { slider.range = {10, 255, 200}; }, true},
            {"the end", [&] { slider.range = {10, 255, 255}; }, true},
            {"a range that moves the thumb", [&] { slider.range = {10, 100, 100}; }, true},
            {"a range with more positions", [&] { slider.range = {5, 100, 100}; }, true},
            {"the same range", [&] { slider.range = {5, 100, 100}; }, false},
        },
        look);
    // Continues from the range 5..100 at 100 that the first list left, which is why the press lays
    // the slider out with those ends and with the new thumb length of 24. End then moves nothing
    // because 100 is already the maximum, and Home moves to 5.
    ExpectRedrawsExactlyWhenTheLookChanges(
        {
            {"a longer thumb", [&] { slider.Redraw(slider.control.SetThumbLength(24)); }, true},
            {"the same thumb", [&] { slider.Redraw(slider.control.SetThumbLength(24)); }, false},
            {"the focus", [&] { slider.Redraw(slider.control.SetFocused(true)); }, true},
            {"the focus it has", [&] { slider.Redraw(slider.control.SetFocused(true)); }, false},
            {"the thumb taken", [&] { slider.Take(slider.control.PointerDown(LayoutTrackBar(kSliderBounds, 5, 100, 24, true).TickX(100), 45)); }, true},
            {"and let go", [&] { slider.Take(slider.control.PointerUp()); }, true},
            {"let go again", [&] { slider.Take(slider.control.PointerUp()); }, false},
            {"a key that moves nothing", [&] { slider.Take(slider.control.KeyDown(vcl::VK_END)); }, false},
            {"a key that moves it", [&] { slider.Take(slider.control.KeyDown(vcl::VK_HOME)); }, true},
        },
        look, slider);
    EXPECT_EQ(slider.changes, std::vector<int>{5}) << "only the user's moves are taken";
}

// The user's moves start from the component's range and position as they are now, however
// the program changed them since the control was made.
TEST(DrawnTrackBar, TheUsersMovesStartFromTheComponentsRangeAsItIsNow) {
    Slider slider;
    // Written directly, as a program would, so it must not show up in changes. From here Right
    // gives 61, End gives 100, and the page after it stays at 100 and adds nothing.
    slider.range = {10, 100, 60};
    slider.Take(slider.control.KeyDown(vcl::VK_RIGHT));
    slider.Take(slider.control.KeyDown(vcl::VK_END));
    slider.Take(slider.control.KeyDown(vcl::VK_NEXT));
    EXPECT_EQ(slider.changes, (std::vector<int>{61, 100})) << "the new maximum is the end";
    // Pointer positions must come from the range in force. With 10..100 the thumb at 100 is at the
    // right end; with 10..255 it would be only 90/245 of the way along, and the press below would
    // land beside it and page instead of starting a drag.
    const TrackBarGeometry narrow = PanelGeometry(10, 100);
    const raster::Rect thumb = narrow.Thumb(100);
    const int mid = (thumb.top + thumb.bottom) / 2;
    slider.Take(slider.control.PointerDown(narrow.TickX(100), mid));
    slider.Take(slider.control.PointerMoved(narrow.TickX(40)));
    slider.Take(slider.control.PointerUp());
    EXPECT_EQ(slider.range.position, 40) << "the thumb is taken where the new range puts it";
}

// Draws only inside its bounds, and shows the focus.
TEST(DrawnTrackBar, DrawsInsideItsBoundsAndMarksTheFocus) {
    Slider slider;
    // The same colour Picture fills with, so a pixel that differs from it was drawn by the
    // control.
    constexpr std::uint32_t kFace = 0xf0f0f0;
    const raster::PixelBuffer plain = slider.Picture();
    // Rows are 341 pixels apart because that is the width of the buffer Picture makes.
    const auto at = [](const raster::PixelBuffer& b, int x, int y) { return b.pixels[std::size_t(y) * 341 + x]; };
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 341; ++x)
            if (y < 36 || y >= 65) {
                // The slider covers rows 36 to 64. The assertion ends the test at the first stray
                // pixel instead of reporting thousands of them.
                ASSERT_EQ(at(plain, x, y), kFace) << x << "," << y;
            }
    const TrackBarGeometry g = PanelGeometry();
    const raster::Rect thumb = g.Thumb(150);
    EXPECT_NE(at(plain, g.TickX(150), thumb.top + 3), kFace) << "the thumb";
    EXPECT_NE(at(plain, g.TickX(10), g.tick_top), kFace) << "a tick";
    EXPECT_EQ(at(plain, 0, 36), kFace) << "no focus mark";

    // The answer about the look is not needed here, since the next line draws the control anyway.
    slider.control.SetFocused(true);
    const raster::PixelBuffer focused = slider.Picture();
    EXPECT_NE(at(focused, 0, 36), kFace) << "a focus mark in the corner";
    // The row just above the bounds: the focus mark must not spill over the edge it follows.
    EXPECT_EQ(at(focused, 0, 35), kFace);
}

// ---- Label ------------------------------------------------------------------------------

// Text of 7 pixels a character, 20 above the baseline and 5 below, recording what it draws.
struct FakeText : drawn::TextService {
    struct Drawn {
        std::string text;
        raster::Rect clip;
        int x, baseline;
        std::uint32_t rgb;
        int height;
    };
    // Counts bytes, so the width is 7 for each character only while the tests use ASCII. "960/540
    // px" has 10 and measures 70.
    drawn::TextMetrics Measure(const backend::FontSpec&, std::string_view utf8) override {
        return {int(utf8.size()) * 7, 20, 5};
    }
    // Leaves the surface untouched, so the pixels in a label test show the label's background
    // alone. The text is copied because a string_view need not outlive the call.
    void Draw(const raster::Surface&, const raster::Rect& clip, const backend::FontSpec& font, std::string_view utf8,
              int x, int baseline, std::uint32_t rgb) override {
        drawn.push_back({std::string(utf8), clip, x, baseline, rgb, font.height});
    }
    std::vector<Drawn> drawn;
};

TEST(DrawnLabel, OneLineAlignedAtTheTopOfItsAreaOnItsBackColour) {
    const backend::Bounds bounds{0, 0, 341, 36};
    const backend::FontSpec font{"Tahoma", -21, true};
    // With a text 70 wide, the centred x is 271 / 2, rounded down to 135, and the right-aligned x
    // is 271.
    for (auto [alignment, x] : {std::pair{backend::TextAlignment::Center, (341 - 70) / 2},
                                {backend::TextAlignment::Left, 0}, {backend::TextAlignment::Right, 341 - 70}}) {
        FakeText text;
        drawn::Label label(bounds, alignment, text);
        label.SetLook(font, 0x000000, 0xf0f0f0);
        raster::PixelBuffer buffer;
        // Taller than the label and filled with a colour the label does not use, so both a gap in
        // its background and a spill below it would show.
        buffer.resize(341, 65);
        raster::fill(buffer, {0, 0, 341, 65}, 0x123456);
        label.Draw(buffer, "960/540 px");
        // Stops here when nothing was drawn, since the lines below index the first entry.
        ASSERT_EQ(text.drawn.size(), 1u);
        EXPECT_EQ(text.drawn[0].text, "960/540 px");
        EXPECT_EQ(text.drawn[0].x, x);
        EXPECT_EQ(text.drawn[0].baseline, 20) << "the text cell at the top";
        EXPECT_EQ(text.drawn[0].clip, (raster::Rect{0, 0, 341, 36}));
        EXPECT_EQ(text.drawn[0].rgb, 0x000000u);
        EXPECT_EQ(text.drawn[0].height, -21);
        EXPECT_EQ(buffer.pixels[0], 0xf0f0f0u);
        // The last pixel of the bottom row, 35; the next check looks at the first pixel of the row
        // below it.
        EXPECT_EQ(buffer.pixels[35 * 341 + 340], 0xf0f0f0u) << "the whole area in the back colour";
        EXPECT_EQ(buffer.pixels[36 * 341], 0x123456u) << "nothing outside it";
    }
}

TEST(DrawnLabel, AsksForARedrawWhenItsLookChangesAndShowsEachTextAndArea) {
    FakeText text;
    drawn::Label label({0, 0, 100, 20}, backend::TextAlignment::Center, text);
    std::string caption;  // the component's
    // Carries just the one member the redraw helper reads from a component.
    struct {
        int redraws = 0;
    } component;
    const backend::FontSpec font{"Tahoma", -11};
    // What the label puts on the screen: the text it draws where, and the pixels around it.
    const auto look = [&] {
        // Entries from earlier looks would otherwise pile up and make every look differ from the
        // last.
        text.drawn.clear();
        raster::PixelBuffer buffer;
        buffer.resize(120, 30);
        raster::fill(buffer, {0, 0, 120, 30}, 0x123456);
        label.Draw(buffer, caption);
        std::string seen;
        for (const FakeText::Drawn& d : text.drawn)
            seen += d.text + "@" + std::to_string(d.x) + "," + std::to_string(d.baseline) + " in " +
                    std::to_string(d.clip.right) + "x" + std::to_string(d.clip.bottom) + " rgb " +
                    std::to_string(d.rgb) + " height " + std::to_string(d.height) + ";";
        // Both halves are needed: the fake text paints no pixels, so a new caption shows only in
        // the string, while a new back colour shows only in the pixels.
        return std::pair(seen, buffer.pixels);
    };
    const auto set_look = [&](const backend::FontSpec& f, std::uint32_t back) {
        component.redraws += label.SetLook(f, 0, back);
    };
    // The caption is passed in at each draw, so changing it needs no call to the label. One more
    // row of height shows twice: in the clip's bottom and in the row now filled.
    ExpectTheLookChangesExactlyWhenItShould(
        {
            {"a text", [&] { caption = "a"; }, true},
            {"the same bounds", [&] { label.SetBounds({0, 0, 100, 20}); }, false},
            {"a taller area", [&] { label.SetBounds({0, 0, 100, 21}); }, true},
        },
        look);
    // The top byte of a colour must count neither in the comparison nor in the drawn pixels, so
    // 0xfff0f0f0 is the same look as 0xf0f0f0. The larger font shows only through the recorded
    // height, since the fake measures every font alike. The last colour differs by a single bit,
    // and even that has to be noticed.
    ExpectRedrawsExactlyWhenTheLookChanges(
        {
            {"a look", [&] { set_look(font, 0xf0f0f0); }, true},
            {"the same look", [&] { set_look(font, 0xf0f0f0); }, false},
            {"the same look in another alpha byte", [&] { set_look(font, 0xfff0f0f0); }, false},
            {"a larger font", [&] { set_look({"Tahoma", -12}, 0xf0f0f0); }, true},
            {"another back colour", [&] { set_look({"Tahoma", -12}, 0xf0f0f1); }, true},
        },
        look, component);
}

}  // namespace
