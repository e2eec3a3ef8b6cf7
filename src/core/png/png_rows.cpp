// Scanline unfiltering and expansion to 8-bit RGBA, row by row and over a whole image's passes.
//
// Expansion rules: low-depth grey is scaled by bit replication (1-bit 0/255, 2-bit x85,
// 4-bit x17); 16-bit samples are rounded to the nearest 8-bit value (v * 255 / 65535);
// a palette entry or the tRNS key colour supplies the alpha; everything else is opaque.
#include "png_rows.h"

#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orv::png {

namespace {

// The Paeth predictor: whichever of left (a), up (b) and upper-left (c) is nearest to
// p = a + b - c, ties going to a, then b. Rearranged around t = 3c - (a + b): the larger of a
// and b when t is at most the smaller, the smaller when t is at least the larger, else c. The
// same choice for every input (checked over all 2^24), but as two compares and selects, which
// compile without branches and keep the chain from one pixel to the next short.
template <typename T>
T paeth_select(T a, T b, T c, T t) {
    const T lo = a < b ? a : b, hi = a < b ? b : a;
    const T nearer = hi <= t ? lo : c;
    return t <= lo ? hi : nearer;
}

std::uint8_t paeth(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    return static_cast<std::uint8_t>(paeth_select<int>(a, b, c, 3 * c - (a + b)));
}

#if defined(__SSE2__)
// The SSE2 filters work on one 4-byte pixel at a time, its samples in 16-bit lanes:
// the filters that look left are sequential from pixel to pixel, but not across a pixel's samples.
template <unsigned kStride>
__m128i load_pixel(const std::uint8_t* p) {
    std::uint32_t v = 0;
    std::memcpy(&v, p, kStride);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(v)), _mm_setzero_si128());
}

template <unsigned kStride>
void store_pixel(std::uint8_t* p, __m128i v) {
    const auto bytes = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
    std::memcpy(p, &bytes, kStride);
}

__m128i select(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// Average (type 3) or Paeth (type 4) for 4-byte pixels (8-bit RGBA, 16-bit grey and alpha),
// from the second pixel on. (3-byte pixels gain nothing over the scalar code here.)
template <unsigned kStride>
void unfilter_pixels(std::uint8_t type, std::uint8_t* row, const std::uint8_t* prev, std::size_t size) {
    const __m128i low = _mm_set1_epi16(0xff);
    __m128i a = load_pixel<kStride>(row), c = load_pixel<kStride>(prev);
    for (std::size_t i = kStride; i + kStride <= size; i += kStride) {
        const __m128i b = load_pixel<kStride>(prev + i), x = load_pixel<kStride>(row + i);
        __m128i predicted;
        if (type == 3) {
            predicted = _mm_srli_epi16(_mm_add_epi16(a, b), 1);
        } else {
            // paeth_select, lane by lane.
            const __m128i t = _mm_sub_epi16(_mm_add_epi16(c, _mm_add_epi16(c, c)), _mm_add_epi16(a, b));
            const __m128i lo = _mm_min_epi16(a, b), hi = _mm_max_epi16(a, b);
            const __m128i nearer = select(_mm_cmpgt_epi16(hi, t), c, lo);
            predicted = select(_mm_cmpgt_epi16(t, lo), nearer, hi);
        }
        a = _mm_and_si128(_mm_add_epi16(x, predicted), low);
        store_pixel<kStride>(row + i, a);
        c = b;
    }
}

// True when the SSE2 path did the row.
bool unfilter_pixels(std::uint8_t type, std::uint8_t* row, const std::uint8_t* prev, std::size_t size,
                     unsigned stride) {
    if (stride != 4) return false;
    unfilter_pixels<4>(type, row, prev, size);
    return true;
}
#endif

// 16-bit sample to 8 bits, rounded to nearest: v * 255 / 65535 == v / 257.
std::uint8_t narrow16(const std::uint8_t* p) {
    const unsigned v = (unsigned{p[0]} << 8) | p[1];
    return static_cast<std::uint8_t>((v + 128) / 257);
}

std::uint16_t read16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

// The i-th sample of a row packed at `depth` bits (1, 2, 4 or 8), most significant bits first.
unsigned packed_sample(const std::uint8_t* row, std::uint32_t i, unsigned depth) {
    if (depth == 8) return row[i];
    const std::uint64_t bit = std::uint64_t{i} * depth;
    const unsigned shift = 8 - depth - static_cast<unsigned>(bit % 8);
    return (row[bit / 8] >> shift) & ((1u << depth) - 1);
}

void put(std::uint8_t* out, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    out[0] = r;
    out[1] = g;
    out[2] = b;
    out[3] = a;
}

}  // namespace

bool unfilter_row(std::uint8_t type, std::uint8_t* row, const std::uint8_t* prev, std::size_t size,
                  unsigned stride) {
    const std::size_t lead = stride < size ? stride : size;
    switch (type) {
        case 0:
            return true;
        case 1:
            for (std::size_t i = stride; i < size; ++i) row[i] = static_cast<std::uint8_t>(row[i] + row[i - stride]);
            return true;
        case 2:
            if (prev) {
                std::size_t i = 0;
#if defined(__SSE2__)
                for (; i + 16 <= size; i += 16) {
                    const __m128i sum = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i)),
                                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + i)));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), sum);
                }
#endif
                for (; i < size; ++i) row[i] = static_cast<std::uint8_t>(row[i] + prev[i]);
            }
            return true;
        case 3:
            if (prev) {
                for (std::size_t i = 0; i < lead; ++i) row[i] = static_cast<std::uint8_t>(row[i] + (prev[i] >> 1));
#if defined(__SSE2__)
                if (unfilter_pixels(3, row, prev, size, stride)) return true;
#endif
                for (std::size_t i = stride; i < size; ++i)
                    row[i] = static_cast<std::uint8_t>(row[i] + ((row[i - stride] + prev[i]) >> 1));
            } else {
                for (std::size_t i = stride; i < size; ++i)
                    row[i] = static_cast<std::uint8_t>(row[i] + (row[i - stride] >> 1));
            }
            return true;
        case 4:
            if (prev) {
                for (std::size_t i = 0; i < lead; ++i) row[i] = static_cast<std::uint8_t>(row[i] + prev[i]);
#if defined(__SSE2__)
                if (unfilter_pixels(4, row, prev, size, stride)) return true;
#endif
                for (std::size_t i = stride; i < size; ++i)
                    row[i] = static_cast<std::uint8_t>(row[i] + paeth(row[i - stride], prev[i], prev[i - stride]));
            } else {
                // With no previous row Paeth always picks the left neighbour.
                for (std::size_t i = stride; i < size; ++i) row[i] = static_cast<std::uint8_t>(row[i] + row[i - stride]);
            }
            return true;
        default:
            return false;
    }
}

RowExpander::RowExpander(const Header& header, const ColorInfo& colors) : header_(header), colors_(colors) {}

std::optional<RowExpander::BadIndex> RowExpander::expand(const std::uint8_t* row, std::uint32_t pixels, std::uint8_t* out,
                                                 std::size_t step) const {
    const unsigned depth = header_.depth;
    const bool key = colors_.has_key;
    switch (header_.color_type) {
        case kGray: {
            const unsigned scale = depth == 16 ? 0 : 255 / ((1u << depth) - 1);
            for (std::uint32_t i = 0; i < pixels; ++i, out += step) {
                unsigned raw;
                std::uint8_t v;
                if (depth == 16) {
                    raw = read16(row + 2 * std::size_t{i});
                    v = narrow16(row + 2 * std::size_t{i});
                } else {
                    raw = packed_sample(row, i, depth);
                    v = static_cast<std::uint8_t>(raw * scale);
                }
                put(out, v, v, v, key && raw == colors_.key[0] ? 0 : 255);
            }
            return std::nullopt;
        }
        case kRgb:
            if (depth == 8) {
                for (std::uint32_t i = 0; i < pixels; ++i, out += step, row += 3) {
                    const bool clear = key && row[0] == colors_.key[0] && row[1] == colors_.key[1] && row[2] == colors_.key[2];
                    put(out, row[0], row[1], row[2], clear ? 0 : 255);
                }
            } else {
                for (std::uint32_t i = 0; i < pixels; ++i, out += step, row += 6) {
                    const bool clear = key && read16(row) == colors_.key[0] && read16(row + 2) == colors_.key[1] &&
                                       read16(row + 4) == colors_.key[2];
                    put(out, narrow16(row), narrow16(row + 2), narrow16(row + 4), clear ? 0 : 255);
                }
            }
            return std::nullopt;
        case kPalette:
            for (std::uint32_t i = 0; i < pixels; ++i, out += step) {
                const unsigned index = packed_sample(row, i, depth);
                if (index >= colors_.palette_size) return BadIndex{i, index};
                std::memcpy(out, &colors_.palette[index * 4], 4);
            }
            return std::nullopt;
        case kGrayAlpha:
            if (depth == 8) {
                for (std::uint32_t i = 0; i < pixels; ++i, out += step, row += 2) put(out, row[0], row[0], row[0], row[1]);
            } else {
                for (std::uint32_t i = 0; i < pixels; ++i, out += step, row += 4) {
                    const std::uint8_t v = narrow16(row);
                    put(out, v, v, v, narrow16(row + 2));
                }
            }
            return std::nullopt;
        default:  // kRgba
            if (depth == 8) {
                if (step == 4) {
                    std::memcpy(out, row, std::size_t{pixels} * 4);
                } else {
                    for (std::uint32_t i = 0; i < pixels; ++i, out += step, row += 4) std::memcpy(out, row, 4);
                }
            } else {
                for (std::uint32_t i = 0; i < pixels; ++i, out += step, row += 8)
                    put(out, narrow16(row), narrow16(row + 2), narrow16(row + 4), narrow16(row + 6));
            }
            return std::nullopt;
    }
}

std::optional<Failure> decode_rows(const Header& h, const ColorInfo& colors, std::uint8_t* data, Image& image) {
    const RowExpander expander(h, colors);
    const unsigned stride = h.filter_stride();
    const std::array<Pass, 7> adam7 = adam7_passes(h.width, h.height);
    const Pass whole{0, 0, 1, 1, h.width, h.height};
    const std::span<const Pass> passes = h.interlaced ? std::span<const Pass>(adam7) : std::span<const Pass>(&whole, 1);
    for (std::size_t n = 0; n < passes.size(); ++n) {
        const Pass& pass = passes[n];
        if (pass.width == 0 || pass.height == 0) continue;
        const std::size_t row_bytes = h.row_bytes(pass.width);
        const std::uint8_t* prev = nullptr;
        for (std::uint32_t r = 0; r < pass.height; ++r) {
            std::uint8_t* row = data + 1;
            const std::uint32_t y = pass.y0 + r * pass.dy;
            if (!unfilter_row(data[0], row, prev, row_bytes, stride)) {
                std::string at = "row " + std::to_string(y);
                if (h.interlaced) at += " of pass " + std::to_string(n + 1);
                return Failure{Error::BadFilterType, "filter type " + std::to_string(data[0]) + " in " + at};
            }
            std::uint8_t* out = image.rgba.data() + (std::size_t{y} * h.width + pass.x0) * 4;
            if (auto bad = expander.expand(row, pass.width, out, std::size_t{pass.dx} * 4)) {
                const std::uint32_t x = pass.x0 + bad->column * pass.dx;
                return Failure{Error::PaletteIndexOutOfRange,
                               "palette index " + std::to_string(bad->index) + " out of range (" +
                                   std::to_string(colors.palette_size) + " entries) at pixel (" + std::to_string(x) +
                                   ", " + std::to_string(y) + ")"};
            }
            prev = row;
            data += row_bytes + 1;
        }
    }
    return std::nullopt;
}

std::optional<Failure> unfilter_rgba_in_place(const Header& h, Image& image) {
    const std::size_t row_bytes = std::size_t{h.width} * 4;
    const std::uint8_t* prev = nullptr;
    for (std::uint32_t y = 0; y < h.height; ++y) {
        std::uint8_t* filtered = image.rgba.data() + std::size_t{y} * (row_bytes + 1);
        std::uint8_t* row = image.rgba.data() + std::size_t{y} * row_bytes;
        if (!unfilter_row(filtered[0], filtered + 1, prev, row_bytes, 4))
            return Failure{Error::BadFilterType, "filter type " + std::to_string(filtered[0]) + " in row " + std::to_string(y)};
        std::memmove(row, filtered + 1, row_bytes);
        prev = row;
    }
    image.rgba.resize(row_bytes * h.height);
    return std::nullopt;
}

}  // namespace orv::png
