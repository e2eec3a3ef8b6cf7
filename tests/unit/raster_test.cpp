// Drawing of the measuring window's client area: where the picture lands, and that scaling
// and blending give the colours a user expects at the edges of the alpha range.
#include <gtest/gtest.h>

#include "raster.h"

namespace {

using orv::raster::fit_rect;
using orv::raster::PixelBuffer;
using orv::raster::Rect;

orv::png::Image uniform(std::uint32_t w, std::uint32_t h, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    orv::png::Image image{w, h, {}};
    for (std::uint32_t i = 0; i < w * h; ++i) image.rgba.insert(image.rgba.end(), {r, g, b, a});
    return image;
}

TEST(Raster, FitRectIsTheLargestSquareAtTheTopLeft) {
    struct Case { int pw, ph, aw, ah; Rect expected; };
    const Case cases[] = {
        {128, 128, 956, 500, {0, 0, 500, 500}}, {128, 128, 300, 700, {0, 0, 300, 300}},
        {128, 128, 128, 128, {0, 0, 128, 128}}, {128, 128, 1, 1000, {0, 0, 1, 1}},
        {128, 128, 0, 500, {}},                 {128, 128, 500, 0, {}},
        {200, 100, 300, 300, {0, 0, 300, 150}}, {100, 200, 300, 300, {0, 0, 150, 300}},
        {3, 2, 100, 100, {0, 0, 100, 66}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fit_rect(c.pw, c.ph, c.aw, c.ah), c.expected) << c.pw << "x" << c.ph << " in " << c.aw << "x" << c.ah;
}

TEST(Raster, PictureCoversItsSquareAndFaceColourTheRest) {
    const std::uint32_t face = 0xf0f0f0;
    struct Case { int w, h; };
    for (const Case c : {Case{956, 500}, Case{300, 700}, Case{40, 20}, Case{1, 1}}) {
        PixelBuffer out;
        orv::raster::render(uniform(128, 128, 200, 10, 20, 255), face, c.w, c.h, out);
        ASSERT_EQ(out.pixels.size(), std::size_t(c.w) * c.h);
        const int side = std::min(c.w, c.h);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const std::uint32_t expected = x < side && y < side ? 0xc80a14 : face;
                ASSERT_EQ(out.pixels[std::size_t(y) * c.w + x], expected) << c.w << "x" << c.h << " at " << x << "," << y;
            }
    }
}

TEST(Raster, EmptyAreaDrawsNothing) {
    PixelBuffer out;
    orv::raster::render(uniform(128, 128, 1, 2, 3, 255), 0xf0f0f0, 0, 300, out);
    EXPECT_TRUE(out.pixels.empty());
}

TEST(Raster, AlphaBlendsOverTheFaceColour) {
    // alpha 0 leaves the face, 255 replaces it, 128 mixes: 255*128/255 + 0*127/255 = 128.
    struct Case { std::uint8_t a; std::uint32_t expected; };
    for (const Case c : {Case{0, 0x000000}, Case{255, 0xffffff}, Case{128, 0x808080}, Case{64, 0x404040}}) {
        PixelBuffer out;
        for (int size : {128, 64, 200}) {
            orv::raster::render(uniform(128, 128, 255, 255, 255, c.a), 0x000000, size, size, out);
            for (std::uint32_t p : out.pixels) ASSERT_EQ(p, c.expected) << "alpha " << int(c.a) << " at size " << size;
        }
    }
}

TEST(Raster, TransparentPixelsLendNoColourWhenScaled) {
    // Left half opaque red, right half fully transparent green: scaled, no green may appear.
    orv::png::Image image{8, 8, {}};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool left = x < 4;
            image.rgba.insert(image.rgba.end(), {std::uint8_t(left ? 255 : 0), std::uint8_t(left ? 0 : 255), 0,
                                                 std::uint8_t(left ? 255 : 0)});
        }
    for (int size : {3, 5, 13, 50}) {
        PixelBuffer out;
        orv::raster::render(image, 0x000000, size, size, out);
        for (std::uint32_t p : out.pixels) ASSERT_EQ((p >> 8) & 0xff, 0u) << "green leaked at size " << size;
        EXPECT_EQ(out.pixels[0], 0xff0000u);
        EXPECT_EQ(out.pixels[size - 1], 0x000000u);
    }
}

TEST(Raster, ReducingAveragesEverySourcePixel) {
    // A 1-pixel checkerboard of black and white averages to mid grey when halved or more.
    orv::png::Image image{128, 128, {}};
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const std::uint8_t v = (x + y) % 2 ? 255 : 0;
            image.rgba.insert(image.rgba.end(), {v, v, v, 255});
        }
    for (int size : {64, 16, 7}) {
        PixelBuffer out;
        orv::raster::render(image, 0, size, size, out);
        for (std::uint32_t p : out.pixels) ASSERT_NEAR(int(p & 0xff), 128, 3) << "size " << size;
    }
}

}  // namespace
