// Software drawing for the toolkit: solid fills and pictures scaled and blended by their
// alpha into a 32-bit top-down pixel buffer (0x00RRGGBB, i.e. B, G, R, 0 in memory), the
// layout of a Windows 32-bit DIB, so a backend can blit the buffer unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <utility>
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

Rect intersect(const Rect& a, const Rect& b);

// Where drawing goes: a part of a pixel buffer, with coordinates of its own. The surface's
// point (x, y) is the buffer's pixel (x + dx, y + dy), and only the pixels inside `clip`
// (in the surface's coordinates, always within the buffer) are ever touched. A form draws
// its children into the part of its window's buffer that is the client area, each in the
// client area's coordinates.
struct Surface {
    std::uint32_t* pixels = nullptr;  // the buffer's first pixel
    int stride = 0;                   // pixels from one row of the buffer to the next
    int dx = 0, dy = 0;
    Rect clip;

    // The pixel at (x, y), which must lie inside clip.
    std::uint32_t* at(int x, int y) const {
        return pixels + (std::ptrdiff_t(y) + dy) * stride + (std::ptrdiff_t(x) + dx);
    }
    // The part of this surface inside `area`, with (0, 0) at area's top-left corner.
    Surface part(const Rect& area) const;
};

// Storage whose new elements are left as they are, not zeroed: a picture is filled whole
// before it is shown, and zeroing it first would write every page of it twice.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <class U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

struct PixelBuffer {
    int width = 0, height = 0;
    // width * height, rows top to bottom; what a resize adds holds nothing in particular
    std::vector<std::uint32_t, UninitialisedAllocator<std::uint32_t>> pixels;

    // Keeps none of the pixels it held, but the room of the largest picture it has held: a
    // window's picture is made again at every size the window takes.
    void resize(int w, int h);
    Surface surface() { return {pixels.data(), width, 0, 0, {0, 0, width, height}}; }
    operator Surface() { return surface(); }
};

// Where a picture of w x h pixels lands when scaled to fit an area of aw x ah, keeping its
// aspect ratio, anchored at the area's top-left corner. Empty when any size is zero.
Rect fit_rect(int picture_width, int picture_height, int area_width, int area_height);

void fill(const Surface& target, Rect area, std::uint32_t rgb);

// A picture kept premultiplied by its alpha, with the halvings its reductions start from, for
// drawing scaled at any size.
class ScaledPicture {
public:
    explicit ScaledPicture(const png::Image& picture);

    // Scales the picture to dest's size and blends it over target, clipped to its clip. Only
    // the visible part of dest is worked out, so its time and scratch follow that part.
    void draw(const Surface& target, Rect dest);

private:
    struct Level {
        int width, height;
        // premultiplied 0xAARRGGBB, and one more pixel (transparent) so that the two-pixel
        // reads of the horizontal pass stay inside a picture one pixel wide
        std::vector<std::uint32_t> pixels;
    };
    struct Sample {
        int first;           // the first of the two source pixels an output pixel lies between
        std::uint32_t frac;  // the second one's weight in 1/65536
    };
    // Taps of a pass that mixes two source pixels (or rows): each output pixel's first, and
    // the two weights laid out for that pass's multiplies.
    struct Taps {
        std::vector<int> first;
        std::vector<std::uint32_t> weight;
    };

    struct Rows;  // where the scaled rows go in the target

    static void make_samples(int source, int dest, int first, int count, std::vector<Sample>& out);
    void scale_across_first(const Level& level, const std::vector<Sample>& columns, const Rows& rows);
    void scale_down_first(const Level& level, const std::vector<Sample>& columns, const Rows& rows);
    const Level& level_for(int width, int height);

    // levels_[0] is the picture itself; levels_[k] is it box-filtered and halved k times,
    // made when a size first needs it, so a reduction starts within 2x of its size.
    std::vector<Level> levels_;
    // Kept from one draw to the next so that drawing allocates nothing once sizes settle;
    // each sized by the visible part's columns or rows (mixed_ by the source's columns it reads).
    std::vector<Sample> down_, columns_;
    Taps across_, mix_;
    std::vector<std::uint16_t> ring_;   // the two horizontally scaled source rows the vertical pass reads
    std::vector<std::uint16_t> mixed_;  // two source rows mixed, when the vertical pass goes first
};

// The whole of an area of width x height: face colour, then the picture fitted at the top-left.
void render(const png::Image& picture, std::uint32_t face_rgb, int width, int height, PixelBuffer& out);

}  // namespace orv::raster
