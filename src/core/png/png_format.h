// What the decoder's parts share: the decoded PNG header and its pixel-layout arithmetic
// (bits per pixel, bytes per row, the Adam7 pass geometry), a fault with its message, and
// the overflow-checked arithmetic that sizes buffers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "png_decoder.h"

namespace orv::png {

struct Failure {
    Error code;
    std::string message;
};

inline bool checked_mul(std::uint64_t a, std::uint64_t b, std::uint64_t& out) { return !__builtin_mul_overflow(a, b, &out); }
inline bool checked_add(std::uint64_t a, std::uint64_t b, std::uint64_t& out) { return !__builtin_add_overflow(a, b, &out); }

enum ColorType : std::uint8_t {
    kGray = 0,
    kRgb = 2,
    kPalette = 3,
    kGrayAlpha = 4,
    kRgba = 6,
};

struct Header {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t depth = 0;
    std::uint8_t color_type = 0;
    bool interlaced = false;

    unsigned channels() const {
        switch (color_type) {
            case kRgb: return 3;
            case kGrayAlpha: return 2;
            case kRgba: return 4;
            default: return 1;
        }
    }
    unsigned bits_per_pixel() const { return channels() * depth; }
    // Distance in bytes to the corresponding byte of the previous pixel, as the filters use it.
    unsigned filter_stride() const { return bits_per_pixel() < 8 ? 1 : bits_per_pixel() / 8; }
    // Bytes in one row of `pixels` pixels, without the filter-type byte. Fits: width < 2^31.
    std::uint64_t row_bytes(std::uint64_t pixels) const { return (pixels * bits_per_pixel() + 7) / 8; }
};

// One pass of the image: a sub-image of every dx-th pixel from x0 in every dy-th row from y0.
// A non-interlaced image is one pass covering everything.
struct Pass {
    std::uint32_t x0, y0, dx, dy;
    std::uint32_t width, height;  // pixels in this pass; either may be 0
};

inline std::array<Pass, 7> adam7_passes(std::uint32_t width, std::uint32_t height) {
    constexpr std::uint32_t x0[7] = {0, 4, 0, 2, 0, 1, 0};
    constexpr std::uint32_t y0[7] = {0, 0, 4, 0, 2, 0, 1};
    constexpr std::uint32_t dx[7] = {8, 8, 4, 4, 2, 2, 1};
    constexpr std::uint32_t dy[7] = {8, 8, 8, 4, 4, 2, 2};
    std::array<Pass, 7> passes{};
    for (int i = 0; i < 7; ++i) {
        auto count = [](std::uint32_t size, std::uint32_t start, std::uint32_t step) {
            return size > start ? (size - start + step - 1) / step : 0u;
        };
        passes[i] = {x0[i], y0[i], dx[i], dy[i], count(width, x0[i], dx[i]), count(height, y0[i], dy[i])};
    }
    return passes;
}

}  // namespace orv::png
