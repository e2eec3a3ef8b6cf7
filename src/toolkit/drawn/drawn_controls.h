// Controls the toolkit draws itself, for a window system without native ones (X11): a
// label and the system's horizontal slider, drawn into the form's pixel buffer and fed the
// form's input, looking and behaving as the Windows controls do. Portable C++, no OS
// headers; the backend supplies the text through a TextService.
//
// All coordinates are the form's client coordinates, as the form gives them to Draw and to
// the input calls.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "Backend.h"
#include "drawn/text_service.h"
#include "raster.h"

namespace orv::drawn {

// A label: the whole of its area in the back colour, one line of its component's text at
// the top of it, aligned horizontally as asked.
std::unique_ptr<backend::Label> CreateLabel(const backend::Bounds& bounds, backend::TextAlignment alignment,
                                            backend::LabelEvents& events, TextService& text);

// The slider: horizontal, a tick under every `frequency`th position along the bottom, over
// its component's range.
std::unique_ptr<backend::TrackBar> CreateTrackBar(const backend::Bounds& bounds,
                                                  const backend::TrackBarSettings& settings,
                                                  backend::TrackBarEvents& events);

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

}  // namespace orv::drawn
