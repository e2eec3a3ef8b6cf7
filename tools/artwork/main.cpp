// artwork: draws the program's drafting-tools artwork and writes it out.
//
//   artwork OUTDIR
//       writes OUTDIR/window.png (the 128-pixel window picture) and
//       OUTDIR/Orvanthelix.ico (16, 32, 48, 64 and 128 pixels, each drawn at its size).
//   artwork --preview SIZE FILE [--zoom K] [--background RRGGBB]
//       writes one rendering as a PNG for looking at: enlarged K times with
//       nearest-neighbour sampling and/or laid over an opaque colour.
//
// The output depends on nothing but the program, so the files in res/ can be
// checked against a fresh run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drafting_tools.h"
#include "image_files.h"
#include "raster.h"

namespace {

using artwork::Bytes;

std::vector<std::uint8_t> render(int size) {
    artwork::Canvas canvas(size);
    artwork::draw_drafting_tools(canvas);
    return canvas.to_rgba8();
}

void write_file(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

struct AlphaCounts {
    std::size_t transparent = 0, opaque = 0, partial = 0;
};

AlphaCounts count_alpha(const std::vector<std::uint8_t>& rgba) {
    AlphaCounts counts;
    for (std::size_t i = 3; i < rgba.size(); i += 4) {
        if (rgba[i] == 0) ++counts.transparent;
        else if (rgba[i] == 255) ++counts.opaque;
        else ++counts.partial;
    }
    return counts;
}

// The window picture carries a black background colour, a 72 x 72 pixel aspect
// and its own size as the virtual page.
Bytes window_picture(const std::vector<std::uint8_t>& rgba, std::uint32_t size) {
    Bytes background;
    for (int i = 0; i < 3; ++i) artwork::put_be16(background, 0);
    Bytes physical;
    artwork::put_be32(physical, 72);
    artwork::put_be32(physical, 72);
    physical.push_back(0);  // unit unknown: an aspect ratio only
    Bytes page;
    artwork::put_be32(page, size);
    artwork::put_be32(page, size);
    page.push_back(0);  // unit: pixels
    const artwork::PngChunk chunks[] = {{"bKGD", background}, {"pHYs", physical}, {"vpAg", page}};
    return artwork::encode_png(size, size, rgba, chunks);
}

int generate(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    constexpr std::uint32_t kWindowSize = 128;
    const std::vector<std::uint8_t> picture = render(kWindowSize);
    const AlphaCounts counts = count_alpha(picture);
    std::fprintf(stderr, "window.png %ux%u: %zu transparent, %zu opaque, %zu partly transparent\n", kWindowSize,
                 kWindowSize, counts.transparent, counts.opaque, counts.partial);
    write_file(dir / "window.png", window_picture(picture, kWindowSize));

    std::vector<artwork::IconImage> icons;
    for (std::uint32_t size : {16u, 32u, 48u, 64u}) icons.push_back({size, render(static_cast<int>(size)), false});
    icons.push_back({kWindowSize, picture, true});
    write_file(dir / "Orvanthelix.ico", artwork::encode_ico(icons));
    return 0;
}

int preview(int size, const std::filesystem::path& file, int zoom, std::optional<std::uint32_t> background) {
    std::vector<std::uint8_t> rgba = render(size);
    if (background) {
        const int bg[] = {static_cast<int>(*background >> 16 & 0xFF), static_cast<int>(*background >> 8 & 0xFF),
                          static_cast<int>(*background & 0xFF)};
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            const int a = rgba[i + 3];
            for (int c = 0; c < 3; ++c) rgba[i + c] = static_cast<std::uint8_t>((rgba[i + c] * a + bg[c] * (255 - a) + 127) / 255);
            rgba[i + 3] = 255;
        }
    }
    const auto n = static_cast<std::size_t>(size);
    const auto z = static_cast<std::size_t>(zoom);
    std::vector<std::uint8_t> big(n * z * n * z * 4);
    for (std::size_t y = 0; y < n * z; ++y) {
        for (std::size_t x = 0; x < n * z; ++x) {
            for (int c = 0; c < 4; ++c) big[(y * n * z + x) * 4 + c] = rgba[((y / z) * n + x / z) * 4 + c];
        }
    }
    const auto side = static_cast<std::uint32_t>(n * z);
    write_file(file, artwork::encode_png(side, side, big));
    return 0;
}

int usage() {
    std::fputs("usage: artwork OUTDIR\n"
               "       artwork --preview SIZE FILE [--zoom K] [--background RRGGBB]\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::vector<std::string_view> args(argv + 1, argv + argc);
        if (args.size() == 1 && !args[0].starts_with("--")) return generate(std::filesystem::path(args[0]));
        if (args.size() >= 3 && args[0] == "--preview") {
            const int size = std::atoi(std::string(args[1]).c_str());
            int zoom = 1;
            std::optional<std::uint32_t> background;
            if (args.size() % 2 == 0) return usage();  // options come in name-value pairs
            for (std::size_t i = 3; i < args.size(); i += 2) {
                const std::string value(args[i + 1]);
                if (args[i] == "--zoom") zoom = std::atoi(value.c_str());
                else if (args[i] == "--background") background = static_cast<std::uint32_t>(std::strtoul(value.c_str(), nullptr, 16));
                else return usage();
            }
            if (size < 1 || size > 1024 || zoom < 1 || zoom > 32) return usage();
            return preview(size, std::filesystem::path(args[2]), zoom, background);
        }
        return usage();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "artwork: %s\n", e.what());
        return 1;
    }
}
