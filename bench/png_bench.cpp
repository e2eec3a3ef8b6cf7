// Decoding to 8-bit RGBA, ours against libpng and libspng, all three under the same output
// rules: palette and tRNS expanded to alpha, grey to RGB, low depths scaled up, 16-bit
// samples scaled to 8 bits (each library with its own rounding), Adam7 de-interlaced.
// Every decode allocates its own output, as ours does.
#include <benchmark/benchmark.h>
#include <png.h>
#include <spng.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_common.h"
#include "photo.h"
#include "png/png_decoder.h"

namespace orv::bench {

namespace {

using Bytes = std::vector<std::uint8_t>;

// An empty rgba is how a decoder reports failure; decode_files tests nothing else.
struct Decoded {
    std::uint32_t width = 0, height = 0;
    Bytes rgba;
};

Decoded decode_ours(const Bytes& file) {
    png::DecodeResult r = png::decode(file);
    return {r.image.width, r.image.height, std::move(r.image.rgba)};
}

// A read cursor over a file held in memory. `at` never passes file->size(), which keeps the
// subtraction in read_from_memory from wrapping.
struct Reader {
    const Bytes* file;
    std::size_t at;
};

void read_from_memory(png_structp png, png_bytep out, png_size_t size) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    // With 100 bytes and `at` at 90, a request for 16 exceeds the 10 left. png_error does not
    // return: it jumps back to the setjmp in decode_libpng, so the copy is not reached.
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
        // Adds an opaque alpha byte only where the picture still has none after the expansion, so
        // every pixel ends up with four channels.
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
        png_set_interlace_handling(png);
        // Must follow all the transform requests and precede the first row: from here on a row is
        // width * 4 bytes, which the buffer below relies on.
        png_read_update_info(png, info);
        d.width = png_get_image_width(png, info);
        d.height = png_get_image_height(png, info);
        d.rgba.resize(std::size_t{d.width} * d.height * 4);
        // The pointers stay valid because rgba is not resized again. png_read_image needs the
        // whole table, as it goes over the rows once per interlace pass.
        for (std::uint32_t y = 0; y < d.height; ++y) rows.push_back(d.rgba.data() + std::size_t{y} * d.width * 4);
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
    } else {
        // Drops a partly decoded picture, so that it counts as a failure.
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
    // Each step needs the one before it, and the first failure leaves d empty. The context reads
    // straight from `file`, which must outlive it.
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

std::vector<Bytes> load_suite() {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception, and decode_files then skips the set.
    for (const auto& entry : fs::directory_iterator(ORV_PNGSUITE_DIR, error)) {
        const std::string name = entry.path().filename().string();
        // PngSuite's names starting with x are its deliberately corrupt files; a single one would
        // make decode_files skip the whole suite.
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
// The names end the benchmark names, and the compare calls below spell them out again, so the two
// must match.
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
            // Summed over all iterations, since kIsRate divides the total by the elapsed time.
            pixels += d.rgba.size() / 4;
            benchmark::DoNotOptimize(d.rgba.data());
        }
    state.counters["Mpixel/s"] = benchmark::Counter(double(pixels) / 1e6, benchmark::Counter::kIsRate);
}

}  // namespace

void register_png_benchmarks() {
    // Static because the registered lambdas use these vectors after this function has returned.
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
                // Made on the first photo run, before the timed loop, and kept for later decoders
                // and repetitions; a run that filters the photo out never pays for it.
                if (files == &photo && photo.empty()) photo.push_back(make_photo(2048, 2048));
                decode_files(s, files, decode);
            });
            b->Unit(benchmark::kMicrosecond);
        }
        const std::string base = std::string("png/") + set.name + "/";
        // Strict: equal times, a ratio of exactly 1.0, miss this budget but meet the one against
        // spng.
        compare({base + "orv", base + "libpng", Kind::VersusPeer, 1.0, true});
        compare({base + "orv", base + "spng", Kind::VersusPeer, 1.0});
    }
}

}  // namespace orv::bench
