// The inflater handing zlib its input and its room in steps. Real images need steps only
// past 4 GiB, which a test cannot allocate; a small step stands in, so that every step
// boundary falls inside matches, literals, the checksum and the chunk ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <span>
#include <string>

#include "png/png_chunks.h"
#include "png/png_decoder.h"
#include "png/png_inflater.h"
#include "png_builder.h"

namespace {

using orv::png::Error;
using orv::png::Header;
using orv::png::Inflater;
using orv::test::Bytes;

struct Case {
    const char* name;
    Header header;  // width, height, depth, colour type, interlaced
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Rows of every filter type, pass by pass, over a pattern with repeats so that the stream
// has long matches as well as literals.
Bytes filtered_rows(const Header& h) {
    const auto adam7 = orv::png::adam7_passes(h.width, h.height);
    const orv::png::Pass whole{0, 0, 1, 1, h.width, h.height};
    Bytes raw;
    for (const orv::png::Pass& pass : h.interlaced ? std::span<const orv::png::Pass>(adam7) : std::span(&whole, 1)) {
        if (pass.width == 0) continue;
        for (std::uint32_t y = 0; y < pass.height; ++y) {
            raw.push_back(std::uint8_t(y % 5));
            for (std::uint64_t i = 0; i < h.row_bytes(pass.width); ++i)
                raw.push_back(std::uint8_t(i % 24 < 12 ? 40 : (i * 37 + y) % 251));
        }
    }
    return raw;
}

// What the inflater makes of `stream`, fed in parts of `part` bytes of one IDAT chunk.
orv::png::DecodeResult inflate(const Header& h, const Bytes& stream, std::uint64_t step, std::size_t part) {
    Inflater inflater(h, *orv::png::inflated_size(h), stream.size(), step);
    const std::span<const std::uint8_t> all(stream);
    for (std::size_t at = 0; at < all.size(); at += part) {
        const std::size_t n = std::min(part, all.size() - at);
        inflater.take(all.subspan(at, n), all.size() - at - n);
    }
    orv::png::DecodeResult result;
    auto failure = inflater.stream_failure();
    if (!failure) failure = inflater.finish_rows(orv::png::ColorInfo{}, result.image);
    if (failure) result.error = failure->code, result.message = failure->message;
    return result;
}

class InflaterSteps : public testing::TestWithParam<Case> {};

TEST_P(InflaterSteps, GiveThePicturesOfOneWholeStep) {
    const Header& h = GetParam().header;
    const Bytes stream = orv::test::zlib_compress(filtered_rows(h));
    const auto whole = inflate(h, stream, Inflater::kLargestStep, stream.size());
    ASSERT_TRUE(whole) << whole.message;
    for (std::uint64_t step : {1, 2, 7, 64})
        for (std::size_t part : {std::size_t{1}, std::size_t{5}, stream.size()}) {
            SCOPED_TRACE("step " + std::to_string(step) + ", parts of " + std::to_string(part));
            const auto result = inflate(h, stream, step, part);
            ASSERT_TRUE(result) << result.message;
            EXPECT_TRUE(result.image.rgba == whole.image.rgba);
        }
}

// Once the picture is complete the inflater still reads to the end of the chunk, step by
// step, so a broken checksum there is found; a stream cut short is found too.
TEST_P(InflaterSteps, FindFaultsAfterAndBeforeThePictureIsComplete) {
    const Header& h = GetParam().header;
    Bytes bad_checksum = orv::test::zlib_compress(filtered_rows(h));
    const Bytes cut(bad_checksum.begin(), bad_checksum.end() - 12);
    bad_checksum.back() ^= 0x5a;
    for (std::uint64_t step : {1, 3, 64}) {
        SCOPED_TRACE("step " + std::to_string(step));
        EXPECT_EQ(inflate(h, bad_checksum, step, 4).error, Error::CorruptDeflate);
        EXPECT_EQ(inflate(h, cut, step, 4).error, Error::StreamTooShort);
    }
}

// A stream holding more than the picture: the rest of the chunk is read, not kept, step by step.
TEST_P(InflaterSteps, ReadPastThePictureToTheEndOfTheChunk) {
    const Header& h = GetParam().header;
    Bytes raw = filtered_rows(h);
    const Bytes picture_rows = raw;
    raw.insert(raw.end(), picture_rows.begin(), picture_rows.end());
    const Bytes stream = orv::test::zlib_compress(raw);
    const auto whole = inflate(h, orv::test::zlib_compress(picture_rows), Inflater::kLargestStep, 1 << 20);
    ASSERT_TRUE(whole) << whole.message;
    for (std::uint64_t step : {1, 7, 64}) {
        SCOPED_TRACE("step " + std::to_string(step));
        const auto result = inflate(h, stream, step, 5);
        ASSERT_TRUE(result) << result.message;
        EXPECT_TRUE(result.image.rgba == whole.image.rgba);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, InflaterSteps,
    testing::Values(Case{"grey8_through_the_row_buffer", {29, 17, 8, orv::png::kGray, false}},
                    Case{"rgba8_in_place", {23, 19, 8, orv::png::kRgba, false}},
                    Case{"rgb16_interlaced", {13, 11, 16, orv::png::kRgb, true}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
