// Drawing of the measuring window's client area: where the picture lands, and that scaling
// and blending give the colours a user expects at the edges of the alpha range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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

// Bilinear interpolation of the premultiplied picture at each output pixel's centre, edge
// pixels repeated, blended over the face colour: worked out in floating point.
std::uint32_t bilinear_over(const orv::png::Image& image, int dw, int dh, int x, int y, std::uint32_t face) {
    auto position = [](int i, int source, int dest, int& first, double& frac) {
        const double c = std::clamp((i + 0.5) * source / dest - 0.5, 0.0, source - 1.0);
        first = std::min(int(c), source - 1);
        frac = c - first;
    };
    int x0, y0;
    double fx, fy;
    position(x, int(image.width), dw, x0, fx);
    position(y, int(image.height), dh, y0, fy);
    const int x1 = std::min(x0 + 1, int(image.width) - 1), y1 = std::min(y0 + 1, int(image.height) - 1);
    auto at = [&](int px, int py, int c) {
        const std::uint8_t* p = &image.rgba[(std::size_t(py) * image.width + std::size_t(px)) * 4];
        return c == 3 ? p[3] : p[c] * p[3] / 255.0;
    };
    auto mixed = [&](int c) {
        return (at(x0, y0, c) * (1 - fx) + at(x1, y0, c) * fx) * (1 - fy) + (at(x0, y1, c) * (1 - fx) + at(x1, y1, c) * fx) * fy;
    };
    const double alpha = mixed(3);
    std::uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {
        const double under = (face >> (16 - 8 * c)) & 0xff;
        out |= std::uint32_t(std::lround(mixed(c) + under * (1 - alpha / 255))) << (16 - 8 * c);
    }
    return out;
}

// Noise in every channel and alpha, so that any wrong tap, weight or rounding shows.
orv::png::Image noise(std::uint32_t w, std::uint32_t h, std::uint32_t seed) {
    orv::png::Image image{w, h, {}};
    for (std::uint32_t i = 0; i < w * h * 4; ++i)
        image.rgba.push_back(std::uint8_t((seed = seed * 1103515245 + 12345) >> 23));
    return image;
}

TEST(Raster, ScalingIsBilinearWithinTwoLevels) {
    // The sizes enlarge and reduce by less than 2x, with widths that are and are not multiples of 4.
    const orv::png::Image image = noise(13, 11, 12345);
    const std::uint32_t face = 0x30a0d0;
    struct Case { int w, h; };
    for (const Case c : {Case{40, 100}, Case{100, 300}, Case{13, 11}, Case{7, 50}, Case{250, 9}}) {
        PixelBuffer out;
        orv::raster::render(image, face, c.w, c.h, out);
        const Rect dest = fit_rect(13, 11, c.w, c.h);
        int worst = 0;
        for (int y = 0; y < dest.height(); ++y)
            for (int x = 0; x < dest.width(); ++x) {
                const std::uint32_t got = out.pixels[std::size_t(y) * c.w + x];
                const std::uint32_t want = bilinear_over(image, dest.width(), dest.height(), x, y, face);
                for (int shift : {0, 8, 16}) worst = std::max(worst, std::abs(int((got >> shift) & 0xff) - int((want >> shift) & 0xff)));
            }
        EXPECT_LE(worst, 2) << "scaled to " << dest.width() << "x" << dest.height();
    }
}

TEST(Raster, ClippedDrawingMatchesTheUnclippedPixels) {
    // A picture drawn partly outside the target gives the same pixels, where they land inside
    // it, as drawn whole into a larger buffer; enlarged and reduced (each pass order).
    const orv::png::Image image = noise(13, 11, 777);
    struct Case { Rect dest; };
    const Case cases[] = {
        {{-7, -5, 33, 25}},  {{10, 12, 50, 40}}, {{-3, 4, 9, 11}},   {{15, -9, 22, 3}},
        {{-30, -30, 60, 60}}, {{5, 5, 12, 11}},   {{-20, 0, -2, 10}},
    };
    constexpr int kW = 20, kH = 18, kPad = 40;
    for (const Case& c : cases) {
        PixelBuffer clipped, whole;
        clipped.resize(kW, kH);
        whole.resize(kW + 2 * kPad, kH + 2 * kPad);
        orv::raster::fill(clipped, {0, 0, kW, kH}, 0x123456);
        orv::raster::fill(whole, {0, 0, whole.width, whole.height}, 0x123456);
        orv::raster::ScaledPicture(image).draw(clipped, c.dest);
        orv::raster::ScaledPicture(image).draw(whole, {c.dest.left + kPad, c.dest.top + kPad, c.dest.right + kPad,
                                                       c.dest.bottom + kPad});
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                ASSERT_EQ(clipped.pixels[std::size_t(y) * kW + x], whole.pixels[std::size_t(y + kPad) * whole.width + x + kPad])
                    << "dest (" << c.dest.left << "," << c.dest.top << ")-(" << c.dest.right << "," << c.dest.bottom
                    << ") at " << x << "," << y;
    }
}

TEST(Raster, AVisiblePartOfAHugeDrawIsThePictureWhereThatPartLies) {
    // Only the visible part of dest is worked out, from its own first column and row: each
    // part, near the start, in the middle and at the far corner of a dest as large as a window
    // can be, must be the picture's pixels at those places. Enlarged (rows across first) and
    // reduced (rows mixed first, across only the source columns the part reads).
    struct Case { std::uint32_t pw, ph; Rect dest; };
    const Case cases[] = {
        {13, 11, {0, 0, 32767, 27726}},           {13, 11, {-20000, -9000, 12767, 18726}},
        {13, 11, {-32703, -27678, 64, 48}},       {13, 11, {-5, -7, 32762, 32760}},
        {300, 200, {-100, -60, 190, 130}},        {300, 200, {-225, -141, 65, 49}},
        {300, 200, {0, 0, 280, 190}},
    };
    constexpr int kW = 64, kH = 48;
    const std::uint32_t face = 0x30a0d0;
    for (const Case& c : cases) {
        const orv::png::Image image = noise(c.pw, c.ph, c.pw * 7 + c.ph);
        PixelBuffer out;
        out.resize(kW, kH);
        orv::raster::fill(out, {0, 0, kW, kH}, face);
        orv::raster::ScaledPicture(image).draw(out, c.dest);
        int worst = 0;
        for (int y = std::max(0, c.dest.top); y < std::min(kH, c.dest.bottom); ++y)
            for (int x = std::max(0, c.dest.left); x < std::min(kW, c.dest.right); ++x) {
                const std::uint32_t got = out.pixels[std::size_t(y) * kW + x];
                const std::uint32_t want =
                    bilinear_over(image, c.dest.width(), c.dest.height(), x - c.dest.left, y - c.dest.top, face);
                for (int shift : {0, 8, 16}) worst = std::max(worst, std::abs(int((got >> shift) & 0xff) - int((want >> shift) & 0xff)));
            }
        EXPECT_LE(worst, 2) << c.pw << "x" << c.ph << " drawn at (" << c.dest.left << "," << c.dest.top << ")-("
                            << c.dest.right << "," << c.dest.bottom << ")";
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
