// The text that what the toolkit draws itself (its controls, a window's frame) is written
// with: measured and drawn into a pixel surface. The backend supplies it (on X11, FreeType
// with the faces fontconfig picks). Portable C++, no OS headers.
#pragma once

#include <cstdint>
#include <string_view>

#include "Backend.h"
#include "raster.h"

namespace orv::drawn {

// One line of text, in pixels: its advance width and the font's ascent and descent (the
// text cell is ascent + descent high, the baseline ascent below its top).
struct TextMetrics {
    int width = 0, ascent = 0, descent = 0;
};

// Text for controls the toolkit draws, supplied by the backend.
class TextService {
public:
    virtual ~TextService() = default;
    virtual TextMetrics Measure(const backend::FontSpec& font, std::string_view utf8) = 0;
    // One line with its baseline at (x, baseline), anti-aliased, in rgb (0x00RRGGBB),
    // clipped to clip (and to the target).
    virtual void Draw(const raster::Surface& target, const raster::Rect& clip, const backend::FontSpec& font,
                      std::string_view utf8, int x, int baseline, std::uint32_t rgb) = 0;
    // Frees what finding fonts not asked for yet takes, once the program's windows are up;
    // it is made again if another font is asked for.
    virtual void ReleaseLookups() {}
};

}  // namespace orv::drawn
