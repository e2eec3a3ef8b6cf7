// Writes the hand-made PNG seeds for fuzz_png into the directory named on the command line:
// small valid files of every colour type, depth and interlacing, and files that each carry
// one fault (the kinds the decoder's unit tests check), so that the fuzzer starts next to
// every error path. All chunk CRCs are correct, as in the unit tests.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <zlib.h>

#include "png_builder.h"

namespace {

using orv::test::Bytes;
using orv::test::PngBuilder;
using orv::test::put_be32;
using orv::test::simple_png;
using orv::test::zlib_compress;

// Each row is its filter byte followed by row_bytes patterned bytes, seed + x * 37 + y * 11 modulo
// 256. The filter is only declared, not applied, so undoing it gives pixels other than the
// pattern. rows(4, 4) makes 20 bytes, and its first row is 0, 7, 44, 81, 118.
Bytes rows(std::uint32_t h, std::size_t row_bytes, std::uint8_t filter = 0, std::uint8_t seed = 7) {
    Bytes raw;
    for (std::uint32_t y = 0; y < h; ++y) {
        raw.push_back(filter);
        for (std::size_t x = 0; x < row_bytes; ++x) raw.push_back(static_cast<std::uint8_t>(seed + x * 37 + y * 11));
    }
    return raw;
}

// Counts the pixel bytes of one row without its filter byte, rounded up because each row starts on
// a byte of its own. Nine one-bit grey pixels take (9 + 7) / 8 = 2 bytes, nine 16-bit RGB pixels
// (432 + 7) / 8 = 54. A type other than 0, 2, 3 and 4 counts as four channels.
std::size_t row_bytes(std::uint32_t w, unsigned depth, unsigned type) {
    const unsigned channels = type == 0 || type == 3 ? 1 : type == 2 ? 3 : type == 4 ? 2 : 4;
    return (std::size_t{w} * depth * channels + 7) / 8;
}

// Rows for every Adam7 pass of a w x h image, in pass order.
Bytes interlaced_rows(std::uint32_t w, std::uint32_t h, unsigned depth, unsigned type, std::uint8_t filter) {
    static const unsigned x0[] = {0, 4, 0, 2, 0, 1, 0}, y0[] = {0, 0, 4, 0, 2, 0, 1};
    static const unsigned dx[] = {8, 8, 4, 4, 2, 2, 1}, dy[] = {8, 8, 8, 4, 4, 2, 2};
    Bytes raw;
    for (int p = 0; p < 7; ++p) {
        // The comparison comes first because w - x0 is unsigned and would wrap for a narrow image.
        // The division rounds up: with w = 11, pass 0 has (11 + 7) / 8 = 2 columns and pass 1 has
        // (7 + 7) / 8 = 1.
        const std::uint32_t pw = w > x0[p] ? (w - x0[p] + dx[p] - 1) / dx[p] : 0;
        const std::uint32_t ph = h > y0[p] ? (h - y0[p] + dy[p] - 1) / dy[p] : 0;
        // An empty pass leaves nothing in the stream, not even filter bytes.
        if (pw == 0 || ph == 0) continue;
        // The pass number serves as the seed, so that the passes differ in their patterns.
        const Bytes part = rows(ph, row_bytes(pw, depth, type), filter, static_cast<std::uint8_t>(p));
        raw.insert(raw.end(), part.begin(), part.end());
    }
    return raw;
}

}  // namespace

// The file names are fixed, so a second run into the same directory overwrites the same seeds.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    int count = 0;
    auto put = [&](const std::string& name, const Bytes& bytes) {
        std::ofstream(dir / (name + ".png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ++count;
    };

    // Valid files: each colour type and depth, all five filter types, plain and interlaced.
    const struct { unsigned type, depth; } kinds[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1},
                                                      {3, 2}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
    for (const auto& k : kinds) {
        // Spreads the five filters over the kinds: type 0 at depth 8 gets 3, type 2 at depth 8
        // gets 0, type 3 at depth 1 gets 4.
        const std::uint8_t filter = static_cast<std::uint8_t>((k.type + k.depth) % 5);
        const std::string name = "valid_t" + std::to_string(k.type) + "_d" + std::to_string(k.depth);
        Bytes raw = rows(5, row_bytes(9, k.depth, k.type), filter);
        Bytes plte;
        if (k.type == 3) {
            for (auto& b : raw) b = 0;  // index 0 everywhere after any filter of zeros
            // The loop above cleared the filter bytes as well, so they are put back, one every
            // row_bytes + 1 bytes.
            for (std::size_t i = 0; i < raw.size(); i += row_bytes(9, k.depth, k.type) + 1) raw[i] = filter;
            // A full palette at three bytes an entry. Depth 1 gives 2 entries in 6 bytes, so the
            // two tRNS alphas below fit even the smallest one.
            plte = Bytes(3 * (1u << (k.depth < 8 ? k.depth : 8)), 0x55);
        }
        PngBuilder b;
        b.header(9, 5, static_cast<std::uint8_t>(k.depth), static_cast<std::uint8_t>(k.type));
        if (!plte.empty()) b.chunk("PLTE", plte).chunk("tRNS", Bytes{0, 128});
        // The transparent colour is one 16-bit sample for grey and three for RGB. Types 4 and 6
        // have an alpha channel and may not carry this chunk.
        if (k.type == 0) b.chunk("tRNS", Bytes{0, 1});
        if (k.type == 2) b.chunk("tRNS", Bytes{0, 1, 0, 2, 0, 3});
        put(name, b.data(zlib_compress(raw)).end().bytes);

        if (k.type != 3) {
            PngBuilder i;
            i.header(11, 9, static_cast<std::uint8_t>(k.depth), static_cast<std::uint8_t>(k.type), 1);
            put(name + "_interlaced", i.data(zlib_compress(interlaced_rows(11, 9, k.depth, k.type, filter))).end().bytes);
        }
    }
    {
        // The stream split over several IDAT chunks, with ancillary chunks around it.
        const Bytes z = zlib_compress(rows(8, 8, 4));
        PngBuilder b;
        b.header(8, 8, 8, 0).chunk("gAMA", {0, 0, 0xb1, 0x8f}).chunk("tEXt", {'k', 0, 'v'});
        // Cuts the stream every 5 bytes without regard to its structure, so inflating has to carry
        // on across chunk borders. The min keeps the last piece within z.
        for (std::size_t at = 0; at < z.size(); at += 5)
            b.data(Bytes(z.begin() + static_cast<std::ptrdiff_t>(at), z.begin() + static_cast<std::ptrdiff_t>(std::min(at + 5, z.size()))));
        put("valid_split_idat", b.chunk("tIME", Bytes(7, 1)).end().bytes);
    }

    // One fault each.
    const Bytes good = simple_png(4, 4, 8, 0, rows(4, 4));
    // The data is one row of one byte whatever the header claims, because these seeds are about
    // the header alone. The interlace method comes before compression and filter here, unlike
    // their order inside IHDR.
    auto header_only = [](std::uint32_t w, std::uint32_t h, std::uint8_t d, std::uint8_t t, std::uint8_t i = 0,
                          std::uint8_t c = 0, std::uint8_t f = 0) {
        return PngBuilder{}.header(w, h, d, t, i, c, f).data(zlib_compress(rows(1, 1))).end().bytes;
    };
    // IEND takes 12 bytes, so dropping 20 also removes the CRC of the chunk before it and the last
    // 4 bytes of that chunk's data. Dropping 6, as below, ends the file in the middle of IEND's
    // name.
    put("bad_cut_off", Bytes(good.begin(), good.end() - 20));
    put("bad_header_cut_off", Bytes(good.begin(), good.end() - 6));
    {
        Bytes b = PngBuilder{}.bytes;
        // PNG limits a chunk length to 2^31 - 1, and this is one more. The chunk is put together
        // by hand because its length must not match the 17 bytes that follow the name.
        put_be32(b, 0x80000000u);
        b.insert(b.end(), {'I', 'H', 'D', 'R'});
        b.resize(b.size() + 17);
        put("bad_chunk_too_long", b);
    }
    put("bad_chunk_name", PngBuilder{}.header(4, 4, 8, 0).chunk("ab1d", {}).bytes);
    put("bad_header_not_first", PngBuilder{}.chunk("tEXt", {'a', 0}).header(4, 4, 8, 0).bytes);
    put("bad_duplicate_header", PngBuilder{}.header(4, 4, 8, 0).header(4, 4, 8, 0).bytes);
    put("bad_header_length", PngBuilder{}.chunk("IHDR", Bytes(12)).bytes);
    put("bad_zero_width", header_only(0, 4, 8, 0));
    put("bad_huge", header_only(100000, 100000, 8, 6));
    // Only the width exceeds the fuzz target's limits: 4096 is over 2048, but the one RGBA row is
    // just 16 KiB.
    put("bad_over_limit", header_only(4096, 1, 8, 6));
    put("bad_depth", header_only(4, 4, 3, 0));
    put("bad_colour_type", header_only(4, 4, 8, 5));
    put("bad_compression", header_only(4, 4, 8, 0, 0, 1));
    put("bad_filter_method", header_only(4, 4, 8, 0, 0, 0, 1));
    put("bad_interlace_method", header_only(4, 4, 8, 0, 2));
    put("bad_no_palette", simple_png(4, 4, 8, 3, rows(4, 4, 0, 0)));
    put("bad_palette_length", simple_png(4, 4, 8, 3, Bytes(20, 0), Bytes(10)));
    // Two-bit indices can reach 4 entries, and 15 bytes make 5.
    put("bad_palette_too_big", simple_png(2, 2, 2, 3, Bytes(4, 0), Bytes(15, 0x40)));
    put("bad_palette_for_grey", simple_png(4, 4, 8, 0, rows(4, 4), Bytes(6, 0x40)));
    // An RGB image may have a palette, so only its place after the image data is wrong.
    put("bad_palette_after_data",
        PngBuilder{}.header(1, 1, 8, 2).data(zlib_compress(rows(1, 3))).chunk("PLTE", Bytes(6)).end().bytes);
    put("bad_trns_long", PngBuilder{}.header(4, 4, 8, 3).chunk("PLTE", Bytes(6)).chunk("tRNS", Bytes(3)).data(zlib_compress(Bytes(20, 0))).end().bytes);
    put("bad_trns_before_palette", PngBuilder{}.header(4, 4, 8, 3).chunk("tRNS", Bytes(1)).bytes);
    put("bad_trns_for_rgba", PngBuilder{}.header(4, 4, 8, 6).chunk("tRNS", Bytes(6)).bytes);
    // The palette has 2 entries: index 1 is within it, index 5 is not.
    put("bad_palette_index", simple_png(2, 1, 8, 3, Bytes{0, 1, 5}, Bytes(6, 0x40)));
    // With a single entry, every set bit is an index out of range. The second row has filter 1, so
    // its indices count after unfiltering, when 0x0f, 0xff has become 0x0f, 0x0e.
    put("bad_palette_index_depth1", simple_png(16, 2, 1, 3, Bytes{0, 0xff, 0xf0, 1, 0x0f, 0xff}, Bytes(3, 0x40)));
    put("bad_no_data", PngBuilder{}.header(4, 4, 8, 0).end().bytes);
    {
        const Bytes z = zlib_compress(rows(4, 4));
        put("bad_data_not_consecutive", PngBuilder{}.header(4, 4, 8, 0).data(Bytes(z.begin(), z.begin() + 4)).chunk("tEXt", {'a', 0}).data(Bytes(z.begin() + 4, z.end())).end().bytes);
        Bytes bad_check = z;
        // The two zlib header bytes, read as one big-endian number, must be a multiple of 31.
        // Flipping the lowest bit breaks that.
        bad_check[1] ^= 1;
        put("bad_zlib_header", PngBuilder{}.header(4, 4, 8, 0).data(bad_check).end().bytes);
        Bytes adler = z;
        // The stream ends with the Adler-32 of the inflated data, so the rows inflate as usual and
        // only the checksum disagrees.
        adler.back() ^= 1;
        put("bad_adler", PngBuilder{}.header(4, 4, 8, 0).data(adler).end().bytes);
        Bytes block = z;
        // Byte 2 is the first one after the zlib header, and its bits 1 and 2 hold the deflate
        // block type. Setting both gives 3, which is reserved.
        block[2] |= 0x06;
        put("bad_block_type", PngBuilder{}.header(4, 4, 8, 0).data(block).end().bytes);
    }
    put("bad_unknown_critical", PngBuilder{}.header(4, 4, 8, 0).chunk("ABCD", {}).bytes);
    put("bad_no_end", PngBuilder{}.header(4, 4, 8, 0).data(zlib_compress(rows(4, 4))).bytes);
    // Three rows give 15 of the 20 bytes the header calls for, in a stream that is complete in
    // itself.
    put("bad_too_few_rows", simple_png(4, 4, 8, 0, rows(3, 4)));
    {
        Bytes z = zlib_compress(rows(64, 64, 0, 0));
        z.resize(z.size() / 2);
        put("bad_stream_cut", PngBuilder{}.header(64, 64, 8, 0).data(z).end().bytes);
    }
    put("bad_one_byte_stream", PngBuilder{}.header(4, 4, 8, 0).data({0x78}).end().bytes);
    put("bad_filter_type", simple_png(4, 4, 8, 0, rows(4, 4, 5)));
    // A 1x1 image has its pixel in the first pass, so one filter byte and one sample are all its
    // data.
    put("bad_filter_interlaced", PngBuilder{}.header(1, 1, 8, 0, 1).data(zlib_compress({9, 0})).end().bytes);
    {
        Bytes b = good;
        // Signature 8, length 4, name 4 and IHDR data 13 bytes put the header's CRC at offsets 29
        // to 32, so this changes its last byte.
        b[32] ^= 1;
        put("bad_crc", b);
    }
    std::printf("%d PNG seeds written to %s\n", count, dir.c_str());
    return 0;
}
