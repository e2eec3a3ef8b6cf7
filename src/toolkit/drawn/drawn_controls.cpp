// The drawn label and slider: plain integer rectangles in the system's tones.
#include "drawn_controls.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "Messages.h"

namespace orv::drawn {

namespace {

using backend::Bounds;
using raster::Rect;

using raster::intersect;

// Paints a label and a slider into a raster surface and turns key, pointer and wheel input into
// slider positions. The slider's input methods return the wanted position without storing it in
// the range; at most they change the drag state. Painting and hit testing both take their layout
// from LayoutTrackBar, so a press is judged against the same rectangles that are drawn. Within
// that layout, Thumb maps a position to a column and PositionAt maps a column back.
int Clamp(long long v, int lo, int hi) { return int(std::clamp<long long>(v, lo, hi)); }

void FillClipped(const raster::Surface& target, const Rect& clip, const Rect& area, std::uint32_t rgb) {
    const Rect r = intersect(clip, area);
    if (!r.empty()) raster::fill(target, r, rgb);
}

// Checks the surface's own clip as well as the caller's, because the pixel is written straight to
// memory with no further bounds check.
void PutPixel(const raster::Surface& target, const Rect& clip, int x, int y, std::uint32_t rgb) {
    const Rect& c = target.clip;
    if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) return;
    if (x < c.left || x >= c.right || y < c.top || y >= c.bottom) return;
    *target.at(x, y) = rgb & 0xffffff;
}

bool SameFont(const backend::FontSpec& a, const backend::FontSpec& b) {
    return a.name == b.name && a.height == b.height && a.bold == b.bold && a.italic == b.italic &&
           a.underline == b.underline && a.strike_out == b.strike_out;
}

}  // namespace

// ---- Label ------------------------------------------------------------------------------

Label::Label(const Bounds& bounds, backend::TextAlignment alignment, TextService& text)
    : bounds_(bounds), alignment_(alignment), text_service_(text) {}

bool Label::SetLook(const backend::FontSpec& font, std::uint32_t text_rgb, std::uint32_t back_rgb) {
    // The top byte is dropped before comparing, so a difference there alone doesn't count as a new
    // look.
    text_rgb &= 0xffffff, back_rgb &= 0xffffff;
    if (SameFont(font, font_) && text_rgb == text_rgb_ && back_rgb == back_rgb_) return false;
    font_ = font, text_rgb_ = text_rgb, back_rgb_ = back_rgb;
    return true;
}

void Label::Draw(const raster::Surface& target, std::string_view text) const {
    const Rect area = intersect(bounds_.Edges(), target.clip);
    if (area.empty()) return;
    raster::fill(target, area, back_rgb_);
    if (text.empty()) return;
    const TextMetrics m = text_service_.Measure(font_, text);
    int x = bounds_.left;
    // In a width of 100, text 40 wide starts 30 columns in. Text 120 wide starts at -10, and
    // drawing is limited to the label's visible area.
    if (alignment_ == backend::TextAlignment::Center) x += (bounds_.width - m.width) / 2;
    else if (alignment_ == backend::TextAlignment::Right) x += bounds_.width - m.width;
    text_service_.Draw(target, area, font_, text, x, bounds_.top + m.ascent, text_rgb_);
}

// ---- Slider -----------------------------------------------------------------------------

namespace {

// The tones of the Windows 10 slider.
constexpr std::uint32_t kChannelEdge = 0xd6d6d6;
constexpr std::uint32_t kChannelFill = 0xe7eaea;
constexpr std::uint32_t kChannelSelectable = 0xffffff;  // with a selection range, as the system fills it
constexpr std::uint32_t kSelection = 0x0078d7;
constexpr std::uint32_t kThumb = 0x007ad9;
constexpr std::uint32_t kThumbPressed = 0xcccccc;
constexpr std::uint32_t kTick = 0xc4c4c4;
constexpr std::uint32_t kFocus = 0x000000;

}  // namespace

TrackBar::TrackBar(const Bounds& bounds, const backend::TrackBarSettings& settings, const backend::SliderRange& range)
    : bounds_(bounds), settings_(settings), range_(range) {}

// The exchange stores the new length and yields the old one, so the result is true only when the
// length really changed.
bool TrackBar::SetThumbLength(int length) { return std::exchange(settings_.thumb_length, length) != length; }

bool TrackBar::SetFocused(bool focused) { return std::exchange(focused_, focused) != focused; }

SliderInput TrackBar::KeyDown(std::uint16_t key) const {
    // Held in 64 bits so that adding a step near the limits of int can't overflow before MovedTo
    // clamps it.
    const long long p = range_.position;
    switch (key) {
        case vcl::VK_RIGHT:
        case vcl::VK_DOWN: return MovedTo(p + settings_.line_size);
        case vcl::VK_LEFT:
        case vcl::VK_UP: return MovedTo(p - settings_.line_size);
        case vcl::VK_NEXT: return MovedTo(p + settings_.page_size);
        case vcl::VK_PRIOR: return MovedTo(p - settings_.page_size);
        case vcl::VK_HOME: return MovedTo(range_.min);
        case vcl::VK_END: return MovedTo(range_.max);
        default: return Unmoved(false);
    }
}

// Only the thumb's rows respond. A press on the thumb starts a drag without moving it, a press in
// the channel beside it moves one page towards that side, and anything else leaves the position
// alone.
SliderInput TrackBar::PointerDown(int x, int y) {
    const TrackBarGeometry g = Geometry();
    const int position = range_.position;
    const Rect thumb = g.Thumb(position);
    if (y < thumb.top || y >= thumb.bottom) return Unmoved(false);
    if (x >= thumb.left && x < thumb.right) {
        dragging_ = true;
        // Remembers how far from the thumb's centre column it was grabbed. PointerMoved subtracts
        // this, so a thumb caught 3 columns right of its centre doesn't jump when the drag begins.
        grab_offset_ = x - g.TickX(position);
        return Unmoved(true);
    }
    if (x >= g.channel.left && x < thumb.left) return MovedTo(static_cast<long long>(position) - settings_.page_size);
    if (x >= thumb.right && x < g.channel.right) return MovedTo(static_cast<long long>(position) + settings_.page_size);
    return Unmoved(false);
}

SliderInput TrackBar::PointerMoved(int x) const {
    return dragging_ ? MovedTo(Geometry().PositionAt(x - grab_offset_)) : Unmoved(false);
}

// Ends the drag and passes on whether one was under way, so a release without a drag is told
// apart.
SliderInput TrackBar::PointerUp() { return Unmoved(std::exchange(dragging_, false)); }

SliderInput TrackBar::Wheel(int notches) const {
    // Positive notches lower the position: 2 notches with a line size of 1 take 5 to 3.
    return MovedTo(range_.position - static_cast<long long>(notches) * settings_.line_size);
}

void TrackBar::Draw(const raster::Surface& target) const {
    const Rect clip = intersect(bounds_.Edges(), target.clip);
    if (clip.empty()) return;
    const TrackBarGeometry g = Geometry();
    const Rect& ch = g.channel;

    // The channel: a one-pixel edge round its fill, and the selection in it.
    FillClipped(target, clip, ch, kChannelEdge);
    const Rect inside{ch.left + 1, ch.top + 1, ch.right - 1, ch.bottom - 1};
    FillClipped(target, clip, inside, settings_.show_selection ? kChannelSelectable : kChannelFill);
    // The selection's ends may come in either order and may lie outside the range; they are sorted
    // and clamped before being turned into columns.
    const int sel_start = std::clamp(std::min(settings_.selection_start, settings_.selection_end), g.min, g.max);
    const int sel_end = std::clamp(std::max(settings_.selection_start, settings_.selection_end), g.min, g.max);
    // Equal ends draw nothing. Otherwise the right edge is one past the end's tick column, so that
    // column is filled too.
    if (settings_.show_selection && sel_start != sel_end)
        FillClipped(target, clip, {g.TickX(sel_start), ch.top + 3, g.TickX(sel_end) + 1, ch.bottom - 3}, kSelection);

    // The ticks, the ends one pixel longer.
    for (int p : g.TickPositions(settings_.frequency)) {
        const int x = g.TickX(p);
        const int length = p == g.min || p == g.max ? 4 : 3;
        FillClipped(target, clip, {x, g.tick_top, x + 1, g.tick_top + length}, kTick);
    }

    // The thumb: square above, a point below whose depth is half its width.
    const Rect thumb = g.Thumb(range_.position);
    const int depth = thumb.width() / 2;
    const std::uint32_t thumb_rgb = dragging_ ? kThumbPressed : kThumb;
    FillClipped(target, clip, {thumb.left, thumb.top, thumb.right, thumb.bottom - depth}, thumb_rgb);
    // Each row loses one column on both sides. A thumb 11 wide has a depth of 5, and its rows are
    // 9, 7, 5, 3 and 1 wide, ending in a single pixel on the tick column.
    for (int row = 0; row < depth; ++row) {
        const int y = thumb.bottom - depth + row;
        FillClipped(target, clip, {thumb.left + row + 1, y, thumb.right - row - 1, y + 1}, thumb_rgb);
    }

    // The focus: a dotted rectangle round the whole control, as the system draws it.
    if (focused_) {
        const Rect r = bounds_.Edges();
        // Steps from the control's own edge rather than the clip's, so the dots keep their places
        // when only part of the control is repainted.
        for (int x = r.left; x < r.right; x += 2) {
            PutPixel(target, clip, x, r.top, kFocus);
            PutPixel(target, clip, x, r.bottom - 1, kFocus);
        }
        for (int y = r.top; y < r.bottom; y += 2) {
            PutPixel(target, clip, r.left, y, kFocus);
            PutPixel(target, clip, r.right - 1, y, kFocus);
        }
    }
}

TrackBarGeometry TrackBar::Geometry() const {
    // Worked out anew at each call, so changed bounds, range or thumb length can't leave an
    // outdated layout behind.
    return LayoutTrackBar(bounds_, range_.min, range_.max, settings_.thumb_length, settings_.show_selection);
}

// A move made by the user: clamped, and a change only when it is one.
SliderInput TrackBar::MovedTo(long long position) const {
    const int p = range_.Clamped(position);
    return {p, p != range_.position};
}

// ---- Geometry ---------------------------------------------------------------------------

TrackBarGeometry LayoutTrackBar(const Bounds& bounds, int min, int max, int thumb_length, bool show_selection) {
    TrackBarGeometry g;
    g.min = min;
    g.max = std::max(max, min);
    g.thumb_length = std::max(thumb_length, 4);
    // Setting the lowest bit makes the width odd, which gives the thumb a true centre column: a
    // length of 20 gives 11.
    g.thumb_width = (g.thumb_length / 2) | 1;
    const int inset = g.thumb_length / 4 + 3;
    // With a length of 20, the channel is 15 high and starts 3 below the top when a selection is
    // shown, else 4 high and starting 9 below.
    const int channel_height = show_selection ? (g.thumb_length / 4) * 3 : 4;
    const int channel_top = show_selection ? (g.thumb_length - channel_height + 2) / 2 : g.thumb_length / 2 - 1;
    g.channel = {bounds.left + inset, bounds.top + channel_top, bounds.left + bounds.width - inset,
                 bounds.top + channel_top + channel_height};
    // In a very narrow control the channel is widened to the thumb's width, so the travel is never
    // negative.
    if (g.channel.right < g.channel.left + g.thumb_width) g.channel.right = g.channel.left + g.thumb_width;
    g.thumb_top = bounds.top + 2;
    g.tick_top = g.thumb_top + g.thumb_length + 2;
    return g;
}

Rect TrackBarGeometry::Thumb(int position) const {
    // The left edge can move over the channel's width less the thumb's. With a travel of 100 and a
    // range of 0 to 3, positions 1 and 2 lie 33 and 67 columns in.
    const long long travel = channel.width() - thumb_width;
    const long long range = static_cast<long long>(max) - min;
    const long long offset = static_cast<long long>(std::clamp(position, min, max)) - min;
    // Rounded to the nearest column, so that PositionAt finds each position at its own tick.
    const int left = channel.left + (range > 0 ? int((2 * travel * offset + range) / (2 * range)) : 0);
    return {left, thumb_top, left + thumb_width, thumb_top + thumb_length};
}

int TrackBarGeometry::TickX(int position) const { return Thumb(position).left + thumb_width / 2; }

int TrackBarGeometry::PositionAt(int x) const {
    const long long travel = channel.width() - thumb_width;
    const long long range = static_cast<long long>(max) - min;
    // Without travel or range there is nothing to choose between, and the divisions below need
    // both to be above zero.
    if (travel <= 0 || range <= 0) return min;
    // Measured from the tick column of min, the thumb's centre at its leftmost. With a travel of
    // 100 and a range of 0 to 3, column 49 gives position 1 and column 50 gives 2.
    const long long from_start = static_cast<long long>(x) - (channel.left + thumb_width / 2);
    if (from_start <= 0) return min;
    if (from_start >= travel) return max;
    // Rounded to the nearest position.
    return Clamp(min + (2 * from_start * range + travel) / (2 * travel), min, max);
}

std::vector<int> TrackBarGeometry::TickPositions(int frequency) const {
    const long long range = static_cast<long long>(max) - min;
    const long long columns = std::max<long long>(channel.width() - thumb_width, 0) + 1;
    long long step = std::max(frequency, 1);
    // With a range of 1000, 101 columns and a frequency of 1, the step grows to 10, giving 100
    // ticks and the one at max. The new step stays a multiple of the frequency.
    if (range / step >= columns) step *= (range / step) / columns + 1;  // never more ticks than columns
    std::vector<int> ticks;
    // The counter is 64 bits wide, so stepping past max can't overflow even when max is the
    // largest int.
    for (long long p = min; p < max; p += step) ticks.push_back(int(p));
    // The end gets a tick even when the step misses it: 0 to 10 by 4 gives 0, 4, 8 and 10. When
    // min equals max, this is the only tick.
    ticks.push_back(max);
    return ticks;
}

}  // namespace orv::drawn
