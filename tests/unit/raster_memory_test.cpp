// What a scaled draw holds while it runs: the heap the process has live, counted by the
// program's own operator new and delete, must follow the visible part of what is drawn,
// never the size of the whole area the picture is scaled to; and what a window's picture,
// made again at every size, allocates. A program of its own, since it replaces the global
// allocator.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <new>

#include "raster.h"

namespace {

// Live heap bytes and their high-water mark since the last reset, as malloc sizes them,
// and the allocations made.
std::size_t live = 0, peak = 0, allocations = 0;

void* counted(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    live += malloc_usable_size(p);
    peak = std::max(peak, live);
    ++allocations;
    return p;
}

void uncounted(void* p) {
    if (!p) return;
    live -= malloc_usable_size(p);
    std::free(p);
}

// Heap bytes a call holds at most beyond what was live before it.
template <class Call> std::size_t peak_growth(Call&& call) {
    const std::size_t before = live;
    peak = live;
    call();
    return peak - before;
}

using orv::raster::PixelBuffer;
using orv::raster::Rect;

orv::png::Image noise(std::uint32_t w, std::uint32_t h) {
    orv::png::Image image{w, h, {}};
    std::uint32_t seed = w * 31 + h;
    image.rgba.resize(std::size_t(w) * h * 4);
    for (std::uint8_t& b : image.rgba) b = std::uint8_t((seed = seed * 1103515245 + 12345) >> 23);
    return image;
}

TEST(RasterMemory, ADrawHoldsScratchForItsVisiblePartOnly) {
    // A buffer a screen's part wide and a dest up to a window's largest size, top-left on the
    // buffer or far off it: enlarged (rows scaled across first) and reduced without a halving
    // (source rows mixed first), so every scratch of both orders is met. The bound is a
    // hundred bytes for each visible column and row; a scratch sized by dest's width or
    // height would take that or more for each of its columns or rows.
    struct Case { std::uint32_t pw, ph; int bw, bh; Rect dest; };
    const Case cases[] = {
        {16, 12, 64, 48, {0, 0, 32767, 24575}},       {16, 12, 64, 48, {-20000, -15000, 12767, 9575}},
        {16, 12, 300, 20, {-1000, 0, 31767, 24575}},  {16, 12, 20, 300, {0, -9000, 32767, 15575}},
        {1200, 900, 64, 48, {-500, -400, 600, 450}},  {1200, 900, 64, 48, {0, 0, 1100, 850}},
    };
    for (const Case& c : cases) {
        orv::raster::ScaledPicture picture(noise(c.pw, c.ph));
        PixelBuffer out;
        out.resize(c.bw, c.bh);
        const Rect visible = orv::raster::intersect(c.dest, {0, 0, c.bw, c.bh});
        const std::size_t bound = 100 * std::size_t(visible.width() + visible.height());
        ASSERT_LT(bound, 100 * std::size_t(std::min(c.dest.width(), c.dest.height())));  // the case tells them apart
        EXPECT_LT(peak_growth([&] { picture.draw(out, c.dest); }), bound)
            << c.pw << "x" << c.ph << " drawn at (" << c.dest.left << "," << c.dest.top << ")-(" << c.dest.right << ","
            << c.dest.bottom << ") into " << c.bw << "x" << c.bh;
    }
}

// A window's picture through a thousand sizes that jump about, as 8,000 resizes by another
// client make them: allocated again only past the largest size met so far (a smaller size
// keeps the room, which a larger one finds again, so that the allocator is not asked to
// give room back and take it again at every resize), and never two pictures at once.
TEST(RasterMemory, APictureKeepsTheRoomOfTheLargestSizeMet) {
    PixelBuffer picture;
    std::size_t largest = 0, new_largest = 0;
    const std::size_t allocations_before = allocations;
    const std::size_t growth = peak_growth([&] {
        for (int i = 0; i < 1000; ++i) {
            const int w = 200 + (i * 373) % 1400, h = 100 + (i * 211) % 800;
            if (std::size_t(w) * h > largest) largest = std::size_t(w) * h, ++new_largest;
            picture.resize(w, h);
            ASSERT_EQ(picture.pixels.size(), std::size_t(w) * h);
        }
    });
    EXPECT_LE(allocations - allocations_before, new_largest) << "allocations for " << new_largest << " new largest sizes";
    EXPECT_LE(growth, largest * 4 * 5 / 4 + 4096) << "bytes held at once, against the largest picture's "
                                                   << largest * 4;
}

}  // namespace

void* operator new(std::size_t n) { return counted(n); }
void* operator new[](std::size_t n) { return counted(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return counted(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { uncounted(p); }
void operator delete[](void* p) noexcept { uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { uncounted(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { uncounted(p); }
