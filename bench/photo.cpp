// The photo-like picture: smooth colour and alpha gradients with a little noise on every
// sample, so that the encoder's adaptive filtering picks a mix of all five filters and
// inflate has real work. Encoded by libpng at its default settings.
#include "photo.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>

namespace orv::bench {

namespace {

using Bytes = std::vector<std::uint8_t>;

void write_to_memory(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

}  // namespace

Bytes make_photo(std::uint32_t width, std::uint32_t height) {
    Bytes rgba(std::size_t{width} * height * 4);
    std::uint32_t state = 0x9e3779b9u;
    auto noise = [&state] {  // xorshift32, -4..3
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        return int(state >> 29) - 4;
    };
    auto sample = [](double v) { return std::uint8_t(std::clamp(int(std::lround(v)), 0, 255)); };
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const double u = double(x) / width, v = double(y) / height;
            std::uint8_t* p = &rgba[(std::size_t{y} * width + x) * 4];
            p[0] = sample(128 + 100 * std::sin(6 * u) * std::cos(4 * v) + noise());
            p[1] = sample(40 + 180 * (u + v) / 2 + noise());
            p[2] = sample(220 - 160 * std::hypot(u - 0.4, v - 0.6) + noise());
            p[3] = sample(255 - 90 * v * v + noise() / 2);
        }
    Bytes file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(png, &file, write_to_memory, nullptr);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (std::uint32_t y = 0; y < height; ++y) png_write_row(png, &rgba[std::size_t{y} * width * 4]);
        png_write_end(png, nullptr);
    } else {
        file.clear();
    }
    png_destroy_write_struct(&png, &info);
    return file;
}

}  // namespace orv::bench
