// Software drawing for the toolkit: solid fills and pictures scaled and blended by their
// alpha into a 32-bit top-down pixel buffer (0x00RRGGBB, i.e. B, G, R, 0 in memory), the
// layout of a Windows 32-bit DIB, so a backend can blit the buffer unchanged.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "png/png_decoder.h"

namespace orv::raster {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    bool operator==(const Rect&) const = default;
};

struct PixelBuffer {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // width * height, rows top to bottom

    void resize(int w, int h);
};

// Where a picture of w x h pixels lands when scaled to fit an area of aw x ah, keeping its
// aspect ratio, anchored at the area's top-left corner. Empty when any size is zero.
Rect fit_rect(int picture_width, int picture_height, int area_width, int area_height);

void fill(PixelBuffer& target, Rect area, std::uint32_t rgb);

// A picture kept premultiplied by its alpha, with its most recent scaled copy, so that
// drawing it again at the same size only blends.
class ScaledPicture {
public:
    explicit ScaledPicture(const png::Image& picture);

    // Scales the picture to dest's size and blends it over target, clipped to the buffer.
    void draw(PixelBuffer& target, Rect dest);

private:
    struct Level {
        int width, height;
        std::vector<std::uint32_t> pixels;  // premultiplied 0xAARRGGBB
    };
    // Makes the scaled copy; each row, once made, goes to blend_into (row index, pixels).
    void rescale(int width, int height, const std::function<void(int, const std::uint32_t*)>& blend_into);
    const Level& level_for(int width, int height);

    int source_width_, source_height_;
    std::vector<std::uint32_t> source_;  // premultiplied 0xAARRGGBB
    // Box-filtered halvings of the source, made when a size first needs them: levels_[k] is
    // the source halved k + 1 times, so a strong reduction starts from within 2x of its size.
    std::vector<Level> levels_;
    int scaled_width_ = -1, scaled_height_ = -1;
    std::vector<std::uint32_t> scaled_;  // premultiplied 0xAARRGGBB
};

// The whole of an area of width x height: face colour, then the picture fitted at the top-left.
void render(const png::Image& picture, std::uint32_t face_rgb, int width, int height, PixelBuffer& out);

}  // namespace orv::raster
