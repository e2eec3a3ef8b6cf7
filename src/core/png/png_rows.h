// Scanline work after inflation: undoing the five PNG filters in place, and expanding
// one unfiltered row of any colour type and bit depth to 8-bit RGBA.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "png_format.h"

namespace orv::png {

// Undoes filter `type` (0..4) on `row` of `size` bytes, given the previous unfiltered row of
// the same pass (nullptr for a pass's first row). Returns false for a type above 4.
bool unfilter_row(std::uint8_t type, std::uint8_t* row, const std::uint8_t* prev, std::size_t size,
                  unsigned stride);

// What the ancillary and palette chunks contribute to the colours of a pixel.
struct ColorInfo {
    std::array<std::uint8_t, 256 * 4> palette{};  // RGBA; alpha from tRNS, else 255
    unsigned palette_size = 0;
    bool has_key = false;                         // a single transparent colour (grey or RGB)
    std::array<std::uint16_t, 3> key{};           // at the image's own bit depth
};

class RowExpander {
public:
    RowExpander(const Header& header, const ColorInfo& colors);

    struct BadIndex {
        std::uint32_t column;
        unsigned index;
    };

    // Writes the `pixels` pixels of unfiltered `row` as RGBA to out, out + step, out + 2 * step...
    // Returns the first palette index beyond the palette, if any, and its column in the row.
    std::optional<BadIndex> expand(const std::uint8_t* row, std::uint32_t pixels, std::uint8_t* out,
                                        std::size_t step) const;

private:
    Header header_;
    const ColorInfo& colors_;
};

}  // namespace orv::png
