// Hand-made PNG files, each with exactly one fault, and the caller-set limits: every one
// must fail with its own error code and a message naming the fault, and no pixels.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <limits>
#include <string>

#include "feed_in_pieces.h"
#include "png/png_decoder.h"
#include "png_builder.h"

namespace {

using orv::png::Error;
using orv::test::Bytes;
using orv::test::decode_in_pieces;
using orv::test::PngBuilder;
using orv::test::put_be32;
using orv::test::simple_png;
using orv::test::zlib_compress;

// Filtered scanlines of a w x h image with `row_bytes` sample bytes a row, filter type `filter`.
Bytes raw_rows(std::uint32_t h, std::size_t row_bytes, std::uint8_t filter = 0, std::uint8_t value = 7) {
    // The result holds h * (1 + row_bytes) bytes. raw_rows(4, 4) gives 20, with filter bytes at 0,
    // 5, 10 and 15, so a test that sets raw[5] changes the filter type of row 1.
    Bytes raw;
    for (std::uint32_t y = 0; y < h; ++y) {
        raw.push_back(filter);
        raw.insert(raw.end(), row_bytes, value);
    }
    return raw;
}

// Works on its own copy, so the caller's bytes stay whole. `n` must not exceed the size, or the
// erase would start before the beginning.
Bytes without_tail(Bytes b, std::size_t n) {
    b.erase(b.end() - static_cast<std::ptrdiff_t>(n), b.end());
    return b;
}

// Cases below rely on this layout: signature at 0 to 7, the IHDR chunk at 8 to 32 (length, type,
// 13 bytes of body, CRC), IDAT from 33, and IEND as the last 12 bytes. So b[32] is the last byte
// of the IHDR CRC. Cutting 20 bytes removes IEND, the IDAT CRC and four bytes of its data; cutting
// 6 leaves IEND its length and two letters of its type.
Bytes valid_gray() { return simple_png(4, 4, 8, 0, raw_rows(4, 4)); }

// The IDAT holds one row of one sample byte whatever the header says, so this suits only files
// that must be refused before their rows are inflated. Use simple_png or PngBuilder where the
// pixel data has to match the header.
Bytes with_header(std::uint32_t w, std::uint32_t h, std::uint8_t depth, std::uint8_t type, std::uint8_t interlace = 0,
                  std::uint8_t compression = 0, std::uint8_t filter = 0) {
    return PngBuilder{}.header(w, h, depth, type, interlace, compression, filter).data(zlib_compress(raw_rows(1, 1))).end().bytes;
}

// Three bytes an entry, all the same grey. A palette whose length is not a multiple of three has
// to be given as plain Bytes.
Bytes palette(unsigned entries) { return Bytes(entries * 3, 0x40); }

// zlib_compress cannot make such a stream, so deflate is driven by hand. Setting a dictionary
// makes zlib flag it in the stream header and store the dictionary's checksum behind it, which is
// what the decoder has to notice.
Bytes stream_with_dictionary(const Bytes& raw) {
    z_stream z{};
    deflateInit(&z, 9);
    const Bytes dict(32, 7);
    // Has to come after deflateInit and before the first deflate call, because the header that
    // announces the dictionary is written by that call.
    deflateSetDictionary(&z, dict.data(), static_cast<uInt>(dict.size()));
    // The bound is taken from the initialised stream and leaves room for everything, so a single
    // deflate call with Z_FINISH completes it.
    Bytes out(deflateBound(&z, static_cast<uLong>(raw.size())));
    // zlib declares next_in without const by default, though deflate only reads from it.
    z.next_in = const_cast<Bytef*>(raw.data());
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    // total_out is the number of bytes really written; the rest of the bound is cut off.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// `make` is a function so that a file is built when a test asks for it, not while the table is
// initialised. `fault` also becomes the test's name, and `message_part` need only occur somewhere
// in the message.
struct BadFile {
    const char* fault;
    std::function<Bytes()> make;
    Error error;
    const char* message_part;
};

// Some zlib cases change single bytes. The first two bytes, read as one big-endian number, must
// divide by 31, so flipping a bit of z[1] breaks the check. 0x7709 is 30473 = 31 * 983, which
// passes it and leaves the method, 7 instead of 8, as the fault. Setting bits 1 and 2 of z[2]
// gives the first deflate block the reserved type 3. The last byte belongs to the Adler-32. A file
// that breaks two rules would test the decoder's order of checks instead of its own fault.
const BadFile kBadFiles[] = {
    {"empty file", [] { return Bytes{}; }, Error::BadSignature, "signature"},
    {"signature byte changed", [] { auto b = valid_gray(); b[1] = 'Q'; return b; }, Error::BadSignature, "signature"},
    {"only the signature", [] { return PngBuilder{}.bytes; }, Error::MissingHeader, "no IHDR"},
    {"chunk length over 2^31-1",
     [] { auto b = PngBuilder{}.bytes; put_be32(b, 0x80000000u); b.insert(b.end(), {'I', 'H', 'D', 'R'}); b.resize(b.size() + 17); return b; },
     Error::ChunkTooLong, "'IHDR' at offset 8: length 2147483648"},
    {"chunk length past the end", [] { return without_tail(valid_gray(), 20); }, Error::ChunkPastEnd, "'IDAT' at offset 33"},
    {"chunk header cut off", [] { return without_tail(valid_gray(), 6); }, Error::ChunkPastEnd, "cut off"},
    {"CRC mismatch in IHDR", [] { auto b = valid_gray(); b[32] ^= 1; return b; }, Error::BadCrc, "'IHDR' at offset 8: CRC mismatch"},
    {"CRC mismatch in an ancillary chunk",
     [] { auto b = PngBuilder{}.header(4, 4, 8, 0).chunk("tEXt", {'a', 0, 'b'}).data(zlib_compress(raw_rows(4, 4))).end().bytes; b[43] ^= 0x80; return b; },
     Error::BadCrc, "'tEXt'"},
    {"bad chunk name", [] { return PngBuilder{}.header(4, 4, 8, 0).chunk("ab1d", {}).bytes; }, Error::BadChunkName, "offset 33"},
    {"IHDR not first", [] { return PngBuilder{}.chunk("tEXt", {'a', 0}).header(4, 4, 8, 0).bytes; }, Error::HeaderNotFirst, "'tEXt'"},
    {"IEND first", [] { return PngBuilder{}.end().bytes; }, Error::HeaderNotFirst, "before IHDR"},
    {"IHDR duplicated", [] { return PngBuilder{}.header(4, 4, 8, 0).header(4, 4, 8, 0).bytes; }, Error::DuplicateHeader, "second IHDR"},
    {"IHDR of 12 bytes", [] { return PngBuilder{}.chunk("IHDR", Bytes(12)).bytes; }, Error::BadHeaderLength, "12, not 13"},
    {"zero width", [] { return with_header(0, 4, 8, 0); }, Error::BadDimensions, "0 x 4"},
    {"zero height", [] { return with_header(4, 0, 8, 0); }, Error::BadDimensions, "4 x 0"},
    {"width 2^31", [] { return with_header(0x80000000u, 1, 8, 0); }, Error::BadDimensions, "2147483648 x 1"},
    {"100000 x 100000", [] { return with_header(100000, 100000, 8, 6); }, Error::TooLarge, "100000 x 100000"},
    {"grey at depth 3", [] { return with_header(4, 4, 3, 0); }, Error::BadColorTypeDepth, "colour type 0 with bit depth 3"},
    {"RGB at depth 4", [] { return with_header(4, 4, 4, 2); }, Error::BadColorTypeDepth, "colour type 2 with bit depth 4"},
    {"palette at depth 16", [] { return with_header(4, 4, 16, 3); }, Error::BadColorTypeDepth, "colour type 3 with bit depth 16"},
    {"grey+alpha at depth 4", [] { return with_header(4, 4, 4, 4); }, Error::BadColorTypeDepth, "colour type 4"},
    {"RGBA at depth 1", [] { return with_header(4, 4, 1, 6); }, Error::BadColorTypeDepth, "colour type 6"},
    {"colour type 5", [] { return with_header(4, 4, 8, 5); }, Error::BadColorTypeDepth, "colour type 5"},
    {"compression method 1", [] { return with_header(4, 4, 8, 0, 0, 1); }, Error::BadCompressionMethod, "compression method 1"},
    {"filter method 1", [] { return with_header(4, 4, 8, 0, 0, 0, 1); }, Error::BadFilterMethod, "filter method 1"},
    {"interlace method 2", [] { return with_header(4, 4, 8, 0, 2); }, Error::BadInterlaceMethod, "interlace method 2"},
    {"colour type 3 without PLTE", [] { return simple_png(4, 4, 8, 3, raw_rows(4, 4, 0, 0)); }, Error::MissingPalette, "without PLTE"},
    {"PLTE of 10 bytes", [] { return simple_png(4, 4, 8, 3, raw_rows(4, 4, 0, 0), Bytes(10)); }, Error::BadPalette, "length 10"},
    {"PLTE of 5 entries at depth 2", [] { return simple_png(2, 2, 2, 3, raw_rows(2, 1, 0, 0), palette(5)); }, Error::BadPalette, "5 entries, more than 4"},
    {"PLTE for grey", [] { return simple_png(4, 4, 8, 0, raw_rows(4, 4), palette(2)); }, Error::BadPalette, "colour type 0"},
    {"PLTE repeated", [] { return PngBuilder{}.header(4, 4, 8, 3).chunk("PLTE", palette(2)).chunk("PLTE", palette(2)).bytes; }, Error::MisplacedChunk, "repeated"},
    {"PLTE after IDAT", [] { return PngBuilder{}.header(1, 1, 8, 2).data(zlib_compress(raw_rows(1, 3))).chunk("PLTE", palette(2)).end().bytes; }, Error::MisplacedChunk, "after IDAT"},
    {"tRNS longer than the palette",
     [] { return PngBuilder{}.header(4, 4, 8, 3).chunk("PLTE", palette(2)).chunk("tRNS", Bytes(3, 0)).data(zlib_compress(raw_rows(4, 4, 0, 0))).end().bytes; },
     Error::BadTransparency, "tRNS has 3 entries, the palette 2"},
    {"tRNS before PLTE", [] { return PngBuilder{}.header(4, 4, 8, 3).chunk("tRNS", Bytes(1)).bytes; }, Error::MisplacedChunk, "before PLTE"},
    {"tRNS for grey+alpha", [] { return PngBuilder{}.header(4, 4, 8, 4).chunk("tRNS", Bytes(2)).bytes; }, Error::BadTransparency, "colour type 4"},
    {"tRNS for RGBA", [] { return PngBuilder{}.header(4, 4, 8, 6).chunk("tRNS", Bytes(6)).bytes; }, Error::BadTransparency, "colour type 6"},
    {"tRNS of 6 bytes for grey", [] { return PngBuilder{}.header(4, 4, 8, 0).chunk("tRNS", Bytes(6)).bytes; }, Error::BadTransparency, "expected 2"},
    {"tRNS repeated", [] { return PngBuilder{}.header(4, 4, 8, 0).chunk("tRNS", Bytes(2)).chunk("tRNS", Bytes(2)).bytes; }, Error::MisplacedChunk, "repeated"},
    {"palette index beyond the palette",
     [] { return simple_png(2, 1, 8, 3, Bytes{0, 1, 5}, palette(2)); },
     Error::PaletteIndexOutOfRange, "palette index 5 out of range (2 entries) at pixel (1, 0)"},
    {"no IDAT", [] { return PngBuilder{}.header(4, 4, 8, 0).end().bytes; }, Error::MissingData, "no IDAT"},
    {"IDAT chunks not consecutive",
     [] { auto z = zlib_compress(raw_rows(4, 4)); Bytes a(z.begin(), z.begin() + 4), b(z.begin() + 4, z.end());
          // The first IDAT gets the two zlib header bytes and two more, the second the rest.
          // Joined they form a valid stream, so the tEXt between them is the only fault.
          return PngBuilder{}.header(4, 4, 8, 0).data(a).chunk("tEXt", {'a', 0}).data(b).end().bytes; },
     Error::DataNotConsecutive, "not consecutive"},
    {"unknown critical chunk", [] { return PngBuilder{}.header(4, 4, 8, 0).chunk("ABCD", {}).bytes; }, Error::UnknownCriticalChunk, "'ABCD'"},
    {"data ends without IEND", [] { return PngBuilder{}.header(4, 4, 8, 0).data(zlib_compress(raw_rows(4, 4))).bytes; }, Error::MissingEnd, "before IEND"},
    {"zlib stream cut short",
     [] { auto z = zlib_compress(raw_rows(64, 64, 0, 0)); z.resize(z.size() / 2); return PngBuilder{}.header(64, 64, 8, 0).data(z).end().bytes; },
     Error::StreamTooShort, "too short"},
    {"complete zlib stream of too few rows", [] { return simple_png(4, 4, 8, 0, raw_rows(3, 4)); }, Error::StreamTooShort, "too short: 15 of 20 bytes"},
    {"IDAT of one byte", [] { return PngBuilder{}.header(4, 4, 8, 0).data({0x78}).end().bytes; }, Error::StreamTooShort, "no zlib header"},
    {"zlib header check bits wrong", [] { auto z = zlib_compress(raw_rows(4, 4)); z[1] ^= 1; return PngBuilder{}.header(4, 4, 8, 0).data(z).end().bytes; }, Error::BadZlibHeader, "zlib header"},
    {"zlib method not deflate", [] { auto z = zlib_compress(raw_rows(4, 4)); z[0] = 0x77; z[1] = 0x09; return PngBuilder{}.header(4, 4, 8, 0).data(z).end().bytes; }, Error::BadZlibHeader, "zlib header"},
    {"preset dictionary", [] { return PngBuilder{}.header(4, 4, 8, 0).data(stream_with_dictionary(raw_rows(4, 4))).end().bytes; }, Error::PresetDictionary, "dictionary"},
    {"invalid deflate block type", [] { auto z = zlib_compress(raw_rows(4, 4)); z[2] |= 0x06; return PngBuilder{}.header(4, 4, 8, 0).data(z).end().bytes; }, Error::CorruptDeflate, "invalid block type"},
    {"Adler-32 mismatch", [] { auto z = zlib_compress(raw_rows(4, 4)); z.back() ^= 1; return PngBuilder{}.header(4, 4, 8, 0).data(z).end().bytes; }, Error::CorruptDeflate, "incorrect data check"},
    {"Adler-32 mismatch after 64 bytes beyond the image",  // as much as inflate may write past the image
     [] { auto raw = raw_rows(4, 4); raw.resize(raw.size() + 64); auto z = zlib_compress(raw); z.back() ^= 1; return PngBuilder{}.header(4, 4, 8, 0).data(z).end().bytes; },
     Error::CorruptDeflate, "incorrect data check"},
    {"filter type 5", [] { auto raw = raw_rows(4, 4); raw[5] = 5; return simple_png(4, 4, 8, 0, raw); }, Error::BadFilterType, "filter type 5 in row 1"},
    {"filter type 7 in an RGBA image", [] { auto raw = raw_rows(2, 8); raw[9] = 7; return simple_png(2, 2, 8, 6, raw); }, Error::BadFilterType, "filter type 7 in row 1"},
    {"filter type 9 in an interlaced image",
     [] { return PngBuilder{}.header(1, 1, 8, 0, 1).data(zlib_compress({9, 0})).end().bytes; }, Error::BadFilterType, "row 0 of pass 1"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadFile.
// Without it a failure would print the struct's raw bytes.
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.fault; }

class BadFiles : public testing::TestWithParam<BadFile> {};

TEST_P(BadFiles, FailWithTheirOwnErrorAndNoPixels) {
    const BadFile& c = GetParam();
    const auto result = orv::png::decode(c.make());
    // Names are compared instead of enum values so that a mismatch is readable in the output. The
    // std::string on one side makes it a comparison of text.
    EXPECT_EQ(std::string(orv::png::error_name(result.error)), orv::png::error_name(c.error)) << result.message;
    EXPECT_NE(result.message.find(c.message_part), std::string::npos) << "message: " << result.message;
    EXPECT_TRUE(result.image.rgba.empty());
    EXPECT_EQ(result.image.width, 0u);
}

// The chunks are checked as they come, the stream inflated as it comes, but the fault
// reported is still the first in decode()'s order, wherever the pieces are cut.
TEST_P(BadFiles, FailTheSameWayFedInPieces) {
    // The expectation comes from decode() on the whole file and not from the table; the test above
    // ties that result to the table. Here the complete messages must agree, not just a part.
    const Bytes file = GetParam().make();
    const auto whole = orv::png::decode(file);
    // Pieces of 1 put a cut between all bytes, 7 drifts against the four-byte chunk fields, and 64
    // can bring the signature and the whole IHDR chunk, 33 bytes together, in one call.
    for (std::size_t piece : {1, 7, 64}) {
        SCOPED_TRACE(piece);
        const auto result = decode_in_pieces(file, piece);
        EXPECT_EQ(result.error, whole.error);
        EXPECT_EQ(result.message, whole.message);
        EXPECT_TRUE(result.image.rgba.empty());
    }
}

// GoogleTest accepts only letters, digits and underscores here, so "PLTE of 10 bytes" becomes
// PLTE_of_10_bytes. Names must be unique, so two faults may not differ in punctuation alone.
std::string fault_name(const testing::TestParamInfo<BadFile>& info) {
    std::string name;
    // The cast matters because isalnum is undefined for negative values, which a plain char can
    // hold.
    for (const char* p = info.param.fault; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

// Both TEST_P bodies run for each row of the table, so a new row is tested whole and in pieces
// without further code.
INSTANTIATE_TEST_SUITE_P(OneFaultEach, BadFiles, testing::ValuesIn(kBadFiles), fault_name);

// Each refusal sets one limit just below what the image needs and leaves the others at their
// defaults, so only that limit can be the cause.
TEST(DecoderLimits, CallerLimitsRefuseLargerImages) {
    const Bytes file = simple_png(64, 32, 8, 0, raw_rows(32, 64));
    EXPECT_TRUE(orv::png::decode(file));
    EXPECT_EQ(orv::png::decode(file, {.max_width = 63}).error, Error::TooLarge);
    EXPECT_EQ(orv::png::decode(file, {.max_height = 31}).error, Error::TooLarge);
    // 64 * 32 * 4 is 8192 bytes of RGBA, so this limit is one byte short. The grey row data, 32 *
    // 65 = 2080 bytes, would fit.
    EXPECT_EQ(orv::png::decode(file, {.max_bytes = 64 * 32 * 4 - 1}).error, Error::TooLarge);
    // Width and height exactly at their limits must pass: the limits are inclusive.
    EXPECT_TRUE(orv::png::decode(file, {.max_width = 64, .max_height = 32, .max_bytes = 64 * 32 * 4 + 32}));
}

// A refusal names the limit that is exceeded and what the image needs of it.
TEST(DecoderLimits, TheRefusalNamesTheLimitAndWhatTheImageNeeds) {
    // The default limit of 268,435,456 is exactly 16384 * 4096 * 4, so the RGBA pixels fit and the
    // 4096 filter bytes tip the row data over. In the last case (2^31 - 1)^2 * 4 is still just
    // under 2^64, while 16-bit RGBA rows need twice that, which a 64-bit count cannot hold; the
    // message therefore gives no exact number.
    const struct {
        const char* name;
        Bytes file;
        orv::png::Limits limits;
        const char* message;
    } cases[] = {
        {"width", with_header(64, 32, 8, 0), {.max_width = 63},
         "image size 64 x 32 is 64 pixels wide, over the limit of 63 pixels"},
        {"height", with_header(64, 32, 8, 0), {.max_height = 31},
         "image size 64 x 32 is 32 pixels high, over the limit of 31 pixels"},
        {"the pixels as RGBA", with_header(64, 32, 8, 0), {.max_bytes = 8191},
         "image size 64 x 32 needs 8,192 bytes of RGBA pixels, over the limit of 8,191 bytes for one buffer"},
        // RGBA at 8 bits fits exactly, but a filter byte starts every row of the data.
        {"the row data", with_header(64, 32, 8, 6), {.max_bytes = 8192},
         "image size 64 x 32 needs 8,224 bytes of row data (each row with its filter byte), over the limit of 8,192 "
         "bytes for one buffer"},
        {"the default limits", with_header(16384, 4096, 8, 6), {},
         "image size 16384 x 4096 needs 268,439,552 bytes of row data (each row with its filter byte), over the "
         "limit of 268,435,456 bytes for one buffer"},
        {"row data beyond counting", with_header(0x7fffffff, 0x7fffffff, 16, 6),
         {.max_width = 0x7fffffff, .max_height = 0x7fffffff, .max_bytes = std::numeric_limits<std::size_t>::max()},
         "image size 2147483647 x 2147483647 needs more than 2^64 bytes of row data (each row with its filter byte), "
         "over the limit of 18,446,744,073,709,551,615 bytes for one buffer"},
    };
    // The whole message is compared, so wording and digit grouping are fixed too. `c.name` tells
    // the cases apart, since they share one test.
    for (const auto& c : cases) {
        const auto result = orv::png::decode(c.file, c.limits);
        EXPECT_EQ(result.error, Error::TooLarge) << c.name;
        EXPECT_EQ(result.message, c.message) << c.name;
    }
}

TEST(DecoderLimits, HugeHeaderOverTinyDataIsRefusedBeforeAllocating) {
    // With every limit lifted, the 40 GB image must still be refused from the IDAT size
    // alone: the allocation would abort under the sanitizers or take minutes to fill.
    const orv::png::Limits open{.max_width = 0x7fffffff, .max_height = 0x7fffffff,
                                .max_bytes = std::numeric_limits<std::size_t>::max()};
    // The rows would take 100000 * 400001 bytes, about 40 GB, while the IDAT carries two bytes
    // compressed. Deflate expands by little more than 1000 to 1, so the size of the data is proof
    // enough that it falls short.
    const Bytes file = with_header(100000, 100000, 8, 6);
    // Both ways in are checked, because the fed decoder must come to the same refusal without
    // having the file in one buffer.
    for (const auto& result : {orv::png::decode(file, open), decode_in_pieces(file, 5, open)}) {
        EXPECT_EQ(result.error, Error::StreamTooShort) << result.message;
        // Other cases get StreamTooShort too, after inflating; "cannot hold" shows that this one
        // was refused on size alone.
        EXPECT_NE(result.message.find("cannot hold"), std::string::npos) << result.message;
    }
}

// feed() returns whether more bytes are wanted, and finish() gives the result. Three decoders show
// the ways to stop: at IEND, at a fault, and at the announced size.
TEST(StreamDecoder, SaysWhenItNeedsNoMoreAndIgnoresBytesBeyondTheSize) {
    const Bytes file = valid_gray();
    Bytes longer = file;
    longer.insert(longer.end(), 100, 0xee);
    // Announced with the 100 extra bytes included, so that it is IEND, and not the size running
    // out, that ends the reading.
    orv::png::StreamDecoder after_end(longer.size());
    EXPECT_FALSE(after_end.feed(longer)) << "IEND was read";
    EXPECT_TRUE(after_end.finish());

    Bytes bad = file;
    bad[1] = 'Q';
    orv::png::StreamDecoder at_fault(bad.size());
    // Two bytes are enough: the wrong one is the second, and the decoder must not wait for all
    // eight of the signature.
    EXPECT_FALSE(at_fault.feed(std::span(bad).first(2))) << "the signature is wrong";
    EXPECT_EQ(at_fault.finish().error, Error::BadSignature);

    // Told the file is a byte shorter, the decoder sees IEND cut off, as decode() does.
    orv::png::StreamDecoder shorter(file.size() - 1);
    // The full file is fed although one byte less was announced, so the last byte of IEND's CRC
    // must be ignored. True means the decoder still wants more, as it never saw IEND complete.
    EXPECT_TRUE(shorter.feed(file));
    // decode() gets the same bytes without the last one, so both must report the same cut.
    const auto result = shorter.finish(), expected = orv::png::decode(std::span(file).first(file.size() - 1));
    EXPECT_EQ(result.error, Error::ChunkPastEnd);
    EXPECT_EQ(result.message, expected.message);
}

TEST(DecoderOutput, SixteenBitSamplesRoundToNearest) {
    // 128 / 257 = 0.498 rounds down, 129 / 257 = 0.502 up; 32896 = 128 * 257 exactly; 65406 = 254.498.
    const std::uint16_t samples[] = {0, 128, 129, 385, 32896, 65406, 65535};
    // Going from 65535 to 255 is a division by 257. 385 / 257 = 1.498 gives 1, so 129 and 385 lie
    // near the two ends of the range that rounds to 1.
    const std::uint8_t expected[] = {0, 0, 1, 1, 128, 254, 255};
    // One element of value 0, not an empty vector: the filter byte of the single row.
    Bytes raw{0};
    // High byte first, as PNG stores 16-bit samples; the seven samples make a row of 14 bytes
    // after the filter byte.
    for (std::uint16_t s : samples) raw.insert(raw.end(), {std::uint8_t(s >> 8), std::uint8_t(s)});
    const auto result = orv::png::decode(simple_png(7, 1, 16, 0, raw));
    // ASSERT ends the test here on failure, so the loop below does not index an empty image.
    ASSERT_TRUE(result) << result.message;
    // Grey is spread over four bytes a pixel: i * 4 is the red channel and i * 4 + 3 the alpha,
    // opaque because the file has no tRNS.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(result.image.rgba[i * 4], expected[i]) << "sample " << samples[i];
        EXPECT_EQ(result.image.rgba[i * 4 + 3], 255);
    }
}

TEST(DecoderOutput, DataBeyondTheImageIsIgnored) {
    // A stream holding twice the rows the header asks for decodes to the first rows.
    Bytes raw = raw_rows(2, 4, 0, 9);
    // The header asks for 2 * (1 + 4) = 10 bytes and the stream holds 20. The extra rows have the
    // value 200 instead of 9, so any of them reaching the picture would show.
    const Bytes extra = raw_rows(2, 4, 0, 200);
    raw.insert(raw.end(), extra.begin(), extra.end());
    const auto result = orv::png::decode(simple_png(4, 2, 8, 0, raw));
    ASSERT_TRUE(result) << result.message;
    // Steps a pixel at a time and looks at red, which equals the grey sample.
    for (std::size_t i = 0; i < result.image.rgba.size(); i += 4) EXPECT_EQ(result.image.rgba[i], 9);
}

}  // namespace
