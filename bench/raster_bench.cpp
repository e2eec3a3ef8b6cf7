// Drawing the measuring window's client area, ours against pixman and the memory floor.
//
//   cold    orv::raster::render: fill with the face colour, premultiply, scale and blend the
//           picture, everything from the decoded picture
//   resize  the toolkit's first paint at a new size: fill, then ScaledPicture::draw (scale and
//           blend); the picture is premultiplied once, as the toolkit keeps one ScaledPicture
//           per picture. Nothing scaled is kept from one draw to the next, so drawing at the
//           same size again does all the work of a new size.
//   blit    a repaint at an unchanged size: the toolkit keeps the composed client buffer per
//           size, so the paint is a copy of it
//   pixman  the same fill, bilinear scale (a scale transform) and OVER composite with pixman
//   memset  writing the buffer once, the least any paint can cost
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "bench_common.h"
#include "png/png_decoder.h"
#include "raster.h"

namespace orv::bench {

namespace {

constexpr std::uint32_t kFace = 0xf0f0f0;

const png::Image& picture() {
    static const png::Image image = png::decode(read_file(ORV_SOURCE_DIR "/res/window.png")).image;
    return image;
}

bool have_picture(benchmark::State& state) {
    if (picture().rgba.empty()) state.SkipWithError("res/window.png did not decode");
    return !picture().rgba.empty();
}

void cold(benchmark::State& state, int w, int h) {
    if (!have_picture(state)) return;
    raster::PixelBuffer out;
    for (auto _ : state) {
        raster::render(picture(), kFace, w, h, out);
        benchmark::DoNotOptimize(out.pixels.data());
        benchmark::ClobberMemory();
    }
}

void resize(benchmark::State& state, int w, int h) {
    if (!have_picture(state)) return;
    raster::PixelBuffer out;
    out.resize(w, h);
    raster::ScaledPicture scaled(picture());
    const raster::Rect dest = raster::fit_rect(int(picture().width), int(picture().height), w, h);
    for (auto _ : state) {
        raster::fill(out, {0, 0, w, h}, kFace);
        scaled.draw(out, dest);
        benchmark::DoNotOptimize(out.pixels.data());
        benchmark::ClobberMemory();
    }
}

void blit(benchmark::State& state, int w, int h) {
    if (!have_picture(state)) return;
    raster::PixelBuffer cached, screen;
    raster::render(picture(), kFace, w, h, cached);
    screen.resize(w, h);
    for (auto _ : state) {
        std::memcpy(screen.pixels.data(), cached.pixels.data(), cached.pixels.size() * 4);
        benchmark::DoNotOptimize(screen.pixels.data());
        benchmark::ClobberMemory();
    }
}

void floor(benchmark::State& state, int w, int h) {
    std::vector<std::uint32_t> buffer(std::size_t(w) * h);
    for (auto _ : state) {
        std::memset(buffer.data(), 0xf0, buffer.size() * 4);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
}

void with_pixman(benchmark::State& state, int w, int h) {
    if (!have_picture(state)) return;
    const png::Image& p = picture();
    // The picture premultiplied, as pixman's a8r8g8b8 wants it (done once, outside the timing).
    std::vector<std::uint32_t> source(p.rgba.size() / 4);
    for (std::size_t i = 0; i < source.size(); ++i) {
        const std::uint8_t* s = &p.rgba[i * 4];
        auto mul = [a = s[3]](unsigned c) { return (c * a + 127) / 255; };
        source[i] = (std::uint32_t{s[3]} << 24) | (mul(s[0]) << 16) | (mul(s[1]) << 8) | mul(s[2]);
    }
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, int(p.width), int(p.height), source.data(),
                                                   int(p.width) * 4);
    std::vector<std::uint32_t> buffer(std::size_t(w) * h);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, buffer.data(), w * 4);
    const raster::Rect dest = raster::fit_rect(int(p.width), int(p.height), w, h);
    pixman_transform_t scale;
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(double(p.width) / dest.width()),
                                pixman_double_to_fixed(double(p.height) / dest.height()));
    pixman_image_set_transform(src, &scale);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    for (auto _ : state) {
        pixman_fill(buffer.data(), w, 32, 0, 0, w, h, kFace);
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, dest.width(), dest.height());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    pixman_image_unref(dst);
    pixman_image_unref(src);
}

}  // namespace

void register_raster_benchmarks() {
    struct Size {
        int w, h;
    };
    struct Variant {
        const char* name;
        void (*run)(benchmark::State&, int, int);
    };
    constexpr Variant kVariants[] = {
        {"cold", cold}, {"resize", resize}, {"blit", blit}, {"pixman", with_pixman}, {"memset", floor}};
    for (const Size s : {Size{1920, 1080}, Size{956, 500}, Size{300, 700}, Size{40, 20}}) {
        const std::string base = "repaint/" + std::to_string(s.w) + "x" + std::to_string(s.h) + "/";
        for (const Variant& v : kVariants)
            benchmark::RegisterBenchmark((base + v.name).c_str(), [s, run = v.run](benchmark::State& st) {
                run(st, s.w, s.h);
            })->Unit(benchmark::kMicrosecond);
        const bool full_hd = s.w == 1920;
        compare({base + "resize", base + "pixman", Kind::VersusPeer, 1.0});
        compare({base + "cold", base + "pixman", Kind::VersusPeer, 0});
        compare({base + "blit", base + "memset", Kind::VersusFloor, full_hd ? 3.0 : 0});
        compare({base + "resize", base + "memset", Kind::VersusFloor, 0});
    }
}

}  // namespace orv::bench
