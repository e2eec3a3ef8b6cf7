// Decoding to 8-bit RGBA, ours against libpng and libspng, all three under the same output
// rules: palette and tRNS expanded to alpha, grey to RGB, low depths scaled up, 16-bit
// samples scaled to 8 bits (each library with its own rounding), Adam7 de-interlaced.
// Every decode allocates its own output, as ours does.
#include <benchmark/benchmark.h>
#include <png.h>
#include <spng.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_common.h"
#include "png/png_decoder.h"

namespace orv::bench {

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Decoded {
    std::uint32_t width = 0, height = 0;
    Bytes rgba;
};

Decoded decode_ours(const Bytes& file) {
    png::DecodeResult r = png::decode(file);
    return {r.image.width, r.image.height, std::move(r.image.rgba)};
}

struct Reader {
    const Bytes* file;
    std::size_t at;
};

void read_from_memory(png_structp png, png_bytep out, png_size_t size) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    if (size > r->file->size() - r->at) png_error(png, "read past the end");
    std::memcpy(out, r->file->data() + r->at, size);
    r->at += size;
}

Decoded decode_libpng(const Bytes& file) {
    Decoded d;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Reader reader{&file, 0};
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &reader, read_from_memory);
        png_read_info(png, info);
        png_set_expand(png);
        png_set_scale_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        d.width = png_get_image_width(png, info);
        d.height = png_get_image_height(png, info);
        d.rgba.resize(std::size_t{d.width} * d.height * 4);
        for (std::uint32_t y = 0; y < d.height; ++y) rows.push_back(d.rgba.data() + std::size_t{y} * d.width * 4);
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
    } else {
        d = {};
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return d;
}

Decoded decode_spng(const Bytes& file) {
    Decoded d;
    spng_ctx* ctx = spng_ctx_new(0);
    std::size_t size = 0;
    spng_ihdr ihdr{};
    if (spng_set_png_buffer(ctx, file.data(), file.size()) == 0 && spng_get_ihdr(ctx, &ihdr) == 0 &&
        spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0) {
        d.rgba.resize(size);
        if (spng_decode_image(ctx, d.rgba.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) == 0) {
            d.width = ihdr.width;
            d.height = ihdr.height;
        } else {
            d = {};
        }
    }
    spng_ctx_free(ctx);
    return d;
}

// A photo-like RGBA picture: smooth colour and alpha gradients with a little noise on every
// sample, so that the encoder's adaptive filtering picks a mix of all five filters and
// inflate has real work. Encoded by libpng at its default settings.
void write_to_memory(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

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

std::vector<Bytes> load_suite() {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(ORV_PNGSUITE_DIR, error)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".png" && name[0] != 'x') names.push_back(entry.path().string());
    }
    std::sort(names.begin(), names.end());
    std::vector<Bytes> files;
    for (const auto& n : names) files.push_back(read_file(n));
    return files;
}

using Decoder = Decoded (*)(const Bytes&);

struct Peer {
    const char* name;
    Decoder decode;
};
constexpr Peer kPeers[] = {{"orv", decode_ours}, {"libpng", decode_libpng}, {"spng", decode_spng}};

// Benchmarks one decoder on a set of files, all of them decoded once per iteration.
void decode_files(benchmark::State& state, const std::vector<Bytes>* files, Decoder decode) {
    if (files->empty()) return state.SkipWithError("no input files");
    // Every decoder must succeed on every file, or the figure would be for less work.
    for (const Bytes& f : *files)
        if (decode(f).rgba.empty()) return state.SkipWithError("a file did not decode");
    std::size_t pixels = 0;
    for (auto _ : state)
        for (const Bytes& f : *files) {
            Decoded d = decode(f);
            pixels += d.rgba.size() / 4;
            benchmark::DoNotOptimize(d.rgba.data());
        }
    state.counters["Mpixel/s"] = benchmark::Counter(double(pixels) / 1e6, benchmark::Counter::kIsRate);
}

}  // namespace

void register_png_benchmarks() {
    static std::vector<Bytes> window{read_file(ORV_SOURCE_DIR "/res/window.png")};
    static std::vector<Bytes> suite = load_suite();
    static std::vector<Bytes> photo;
    struct Set {
        const char* name;
        std::vector<Bytes>* files;
    };
    for (const Set& set : {Set{"window", &window}, Set{"suite", &suite}, Set{"photo", &photo}}) {
        for (const Peer& p : kPeers) {
            const std::string name = std::string("png/") + set.name + "/" + p.name;
            auto* b = benchmark::RegisterBenchmark(name.c_str(), [files = set.files, decode = p.decode](benchmark::State& s) {
                if (files == &photo && photo.empty()) photo.push_back(make_photo(2048, 2048));
                decode_files(s, files, decode);
            });
            b->Unit(benchmark::kMicrosecond);
        }
        const std::string base = std::string("png/") + set.name + "/";
        compare({base + "orv", base + "libpng", Kind::VersusPeer, 1.0, true});
        compare({base + "orv", base + "spng", Kind::VersusPeer, 1.0});
    }
}

}  // namespace orv::bench
