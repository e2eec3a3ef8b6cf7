// Scanline work after inflation: undoing the five PNG filters in place, expanding one
// unfiltered row of any colour type and bit depth to 8-bit RGBA, and both over every pass
// of an image.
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

// Unfilters the inflated data of every pass (filter byte, packed row, each row in turn) in
// place and expands it into `image`, whose pixels are already sized.
std::optional<Failure> decode_rows(const Header& h, const ColorInfo& colors, std::uint8_t* data, Image& image);

// 8-bit RGBA without interlacing is stored as the picture itself plus a filter-type byte
// per row: the stream is inflated straight into the picture's buffer, and each row is
// unfiltered where it lies and moved down over the filter bytes before it. This saves a
// buffer and a pass over the whole image, which matters for large pictures.
inline bool inflates_in_place(const Header& h) { return h.color_type == kRgba && h.depth == 8 && !h.interlaced; }
// Unfilters such data, inflated into image.rgba, and cuts the buffer to the picture.
std::optional<Failure> unfilter_rgba_in_place(const Header& h, Image& image);

}  // namespace orv::png
