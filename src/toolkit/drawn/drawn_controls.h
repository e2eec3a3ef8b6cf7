// The label and the slider the toolkit draws itself, for a window system without native
// ones (X11): TLabel and TTrackBar hold one each and call it directly, to draw into the
// form's picture and to take the form's input, looking and behaving as the Windows
// controls do. Portable C++, no OS headers; text comes through a TextService.
//
// Neither keeps its component's state: the label is handed its text as it draws, the slider
// reads its component's range, which outlives it. Each call that may change the look says
// whether it did, so that the component asks its form to compose it again only then (a
// control's new bounds always are, by TControl::SetBounds).
// All coordinates are the form's client coordinates, as the form gives them to Draw and to
// the input calls.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "Backend.h"
#include "drawn/text_service.h"
#include "raster.h"

namespace orv::drawn {

// A label: the whole of its area in the back colour, one line of text at the top of it,
// aligned horizontally as asked.
class Label {
public:
    Label(const backend::Bounds& bounds, backend::TextAlignment alignment, TextService& text);
    void SetBounds(const backend::Bounds& bounds) { bounds_ = bounds; }
    // True when the look changed.
    bool SetLook(const backend::FontSpec& font, std::uint32_t text_rgb, std::uint32_t back_rgb);
    void Draw(const raster::Surface& target, std::string_view text) const;

private:
    backend::Bounds bounds_;
    backend::TextAlignment alignment_;
    TextService& text_service_;
    backend::FontSpec font_;
    std::uint32_t text_rgb_ = 0x000000, back_rgb_ = 0xf0f0f0;
};

// What the user's input did to a slider: the position it moved the thumb to (the range's
// own where it moved nothing), and whether the slider looks different now.
struct SliderInput {
    int position = 0;
    bool look_changed = false;
    bool operator==(const SliderInput&) const = default;
};

// Where the slider's parts are, for a control at `bounds` (the layout of the common
// controls' bottom-ticked trackbar): the channel across, inset from the ends by a quarter
// of the thumb and 3 pixels; the thumb `thumb_length` high from 2 pixels below the top,
// (thumb_length / 2) | 1 wide, its centre travelling from the channel's left plus half the
// thumb to its right less half the thumb (to the column nearest each position's share of
// that travel, so that a pointer at a position's tick finds that position); the ticks from 2
// pixels below the thumb.
struct TrackBarGeometry {
    raster::Rect channel;
    int thumb_top = 0, thumb_width = 0, thumb_length = 0;
    int tick_top = 0;  // ticks are 3 pixels long, those at min and max 4
    int min = 0, max = 0;

    raster::Rect Thumb(int position) const;  // position clamped to min..max
    int TickX(int position) const;           // the thumb's centre column at that position
    // The position whose thumb centre is nearest to column x, clamped to min..max.
    int PositionAt(int x) const;
    // The positions with a tick: every `frequency`th from min, and max (at most one for
    // every column the thumb's centre travels over, however large the range).
    std::vector<int> TickPositions(int frequency) const;
};

TrackBarGeometry LayoutTrackBar(const backend::Bounds& bounds, int min, int max, int thumb_length,
                                bool show_selection);

// The slider: horizontal, a tick under every `frequency`th position along the bottom, over
// `range`, its component's. A move by the user is clamped to the range and returned, for
// the component to take; the slider follows the range as it is whenever it draws or moves.
class TrackBar {
public:
    TrackBar(const backend::Bounds& bounds, const backend::TrackBarSettings& settings,
             const backend::SliderRange& range);
    void SetBounds(const backend::Bounds& bounds) { bounds_ = bounds; }
    // Each true when the look changed.
    bool SetThumbLength(int length);
    bool SetFocused(bool focused);

    // The keys of the system slider: the arrows a line, Page Up and Down a page, Home and End
    // the ends.
    SliderInput KeyDown(std::uint16_t key) const;
    // On the thumb: a drag, keeping where on the thumb it was taken. In the channel's span
    // beside the thumb: a page towards the pointer.
    SliderInput PointerDown(int x, int y);
    SliderInput PointerMoved(int x) const;
    // The drag ends where the last move left it.
    SliderInput PointerUp();
    // Away from the user is down the range, a line a notch.
    SliderInput Wheel(int notches) const;

    void Draw(const raster::Surface& target) const;

private:
    TrackBarGeometry Geometry() const;
    SliderInput MovedTo(long long position) const;
    SliderInput Unmoved(bool look_changed) const { return {range_.position, look_changed}; }

    backend::Bounds bounds_;
    backend::TrackBarSettings settings_;
    const backend::SliderRange& range_;
    bool dragging_ = false, focused_ = false;
    int grab_offset_ = 0;
};

}  // namespace orv::drawn
