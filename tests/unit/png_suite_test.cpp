// The decoder against the PngSuite: every valid image must give exactly the pixels libpng
// gives under the same output rules, and every corrupt one must fail with its own error.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "feed_in_pieces.h"
#include "png/png_decoder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The suite's file names, none when the folder cannot be read: that is reported by
// HasTheWholeSuite, so the other tests still run (this is called while tests are listed).
std::vector<std::string> suite_files(bool corrupt) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(ORV_PNGSUITE_DIR, error)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".png" && (name[0] == 'x') == corrupt) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// libpng's reading of a file, expanded to RGBA as our decoder does: palette and tRNS to
// RGBA, grey to RGB, low depths scaled up; 16-bit samples are read at 16 bits and rounded
// here, so the rounding is checked against an independent formula.
struct Oracle {
    png_uint_32 width = 0, height = 0;
    Bytes rgba;
};

bool read_with_libpng(const fs::path& path, Oracle& oracle) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<Bytes> rows;
    bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        const int depth = png_get_bit_depth(png, info);
        png_set_expand(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, depth == 16 ? 0xffff : 0xff, PNG_FILLER_AFTER);
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        oracle.width = png_get_image_width(png, info);
        oracle.height = png_get_image_height(png, info);
        const std::size_t row_bytes = png_get_rowbytes(png, info);
        rows.assign(oracle.height, Bytes(row_bytes));
        std::vector<png_bytep> pointers;
        for (auto& r : rows) pointers.push_back(r.data());
        png_read_image(png, pointers.data());
        for (const auto& r : rows) {
            if (depth == 16) {
                for (std::size_t i = 0; i + 1 < r.size(); i += 2) {
                    const unsigned v = (r[i] << 8) | r[i + 1];
                    oracle.rgba.push_back(static_cast<std::uint8_t>((v * 255 + 32767) / 65535));
                }
            } else {
                oracle.rgba.insert(oracle.rgba.end(), r.begin(), r.end());
            }
        }
        ok = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return ok;
}

class ValidSuiteFile : public testing::TestWithParam<std::string> {};

TEST_P(ValidSuiteFile, DecodesToLibpngPixels) {
    const fs::path path = fs::path(ORV_PNGSUITE_DIR) / GetParam();
    Oracle oracle;
    ASSERT_TRUE(read_with_libpng(path, oracle)) << "libpng cannot read " << path;
    const auto result = orv::png::decode(read_file(path));
    ASSERT_TRUE(result) << result.message;
    ASSERT_EQ(result.image.width, oracle.width);
    ASSERT_EQ(result.image.height, oracle.height);
    ASSERT_EQ(result.image.rgba.size(), oracle.rgba.size());
    const auto diff = std::mismatch(result.image.rgba.begin(), result.image.rgba.end(), oracle.rgba.begin());
    if (diff.first != result.image.rgba.end()) {
        const std::size_t at = static_cast<std::size_t>(diff.first - result.image.rgba.begin());
        FAIL() << "first difference at pixel (" << at / 4 % oracle.width << ", " << at / 4 / oracle.width
               << ") channel " << at % 4 << ": ours " << int(*diff.first) << ", libpng " << int(*diff.second);
    }
}

std::string param_name(const testing::TestParamInfo<std::string>& info) {
    return info.param.substr(0, info.param.size() - 4);
}

INSTANTIATE_TEST_SUITE_P(PngSuite, ValidSuiteFile, testing::ValuesIn(suite_files(false)), param_name);

TEST(PngSuite, HasTheWholeSuite) {
    std::error_code error;
    ASSERT_TRUE(fs::is_directory(ORV_PNGSUITE_DIR, error)) << "no PngSuite folder at " << ORV_PNGSUITE_DIR
                                                           << " (set ORV_PNGSUITE_DIR)";
    EXPECT_EQ(suite_files(false).size(), 161u);
    EXPECT_EQ(suite_files(true).size(), 14u);
}

TEST(PngSuite, CorruptFilesFailWithTheirError) {
    using orv::png::Error;
    const std::map<std::string, Error> expected = {
        {"xc1n0g08.png", Error::BadColorTypeDepth}, {"xc9n2c08.png", Error::BadColorTypeDepth},
        {"xcrn0g04.png", Error::BadSignature},      {"xcsn0g01.png", Error::BadCrc},
        {"xd0n2c08.png", Error::BadColorTypeDepth}, {"xd3n2c08.png", Error::BadColorTypeDepth},
        {"xd9n2c08.png", Error::BadColorTypeDepth}, {"xdtn0g01.png", Error::MissingData},
        {"xhdn0g08.png", Error::BadCrc},            {"xlfn0g04.png", Error::BadSignature},
        {"xs1n0g01.png", Error::BadSignature},      {"xs2n0g01.png", Error::BadSignature},
        {"xs4n0g01.png", Error::BadSignature},      {"xs7n0g01.png", Error::BadSignature},
    };
    for (const std::string& name : suite_files(true)) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(expected.count(name)) << "no expected error for " << name;
        const auto result = orv::png::decode(read_file(fs::path(ORV_PNGSUITE_DIR) / name));
        EXPECT_EQ(orv::png::error_name(result.error), std::string(orv::png::error_name(expected.at(name))))
            << result.message;
        EXPECT_FALSE(result.message.empty());
        EXPECT_TRUE(result.image.rgba.empty());
    }
}

// Every file of the suite, valid or corrupt, fed in pieces: each piece size cuts the chunk
// heads, the IDAT data and the zlib stream in other places than the others.
TEST(PngSuite, FedInPiecesDecodesAsInOnePiece) {
    for (const bool corrupt : {false, true})
        for (const std::string& name : suite_files(corrupt)) {
            const Bytes file = read_file(fs::path(ORV_PNGSUITE_DIR) / name);
            const auto whole = orv::png::decode(file);
            for (std::size_t piece : {1, 13, 4096}) {
                SCOPED_TRACE(name + " in pieces of " + std::to_string(piece));
                const auto result = orv::test::decode_in_pieces(file, piece);
                EXPECT_EQ(result.error, whole.error);
                EXPECT_EQ(result.message, whole.message);
                EXPECT_EQ(result.image.width, whole.image.width);
                EXPECT_TRUE(result.image.rgba == whole.image.rgba);
            }
        }
}

// The result is given once. A second finish() fails, with no pixels, whether the first
// one decoded the picture (in place for 8-bit RGBA, through the row buffer for grey) or
// found a fault; feeding after it takes nothing.
TEST(PngSuite, StreamDecoderGivesItsResultOnce) {
    for (const char* name : {"basn6a08.png", "basn0g08.png", "xcsn0g01.png"}) {
        SCOPED_TRACE(name);
        const Bytes file = read_file(fs::path(ORV_PNGSUITE_DIR) / name);
        ASSERT_FALSE(file.empty());
        orv::png::StreamDecoder decoder(file.size());
        decoder.feed(file);
        const auto first = decoder.finish();
        EXPECT_EQ(bool(first), name[0] != 'x') << first.message;
        EXPECT_FALSE(decoder.feed(file));
        const auto second = decoder.finish();
        EXPECT_EQ(second.error, orv::png::Error::AlreadyFinished);
        EXPECT_NE(second.message.find("finish() called twice"), std::string::npos) << second.message;
        EXPECT_TRUE(second.image.rgba.empty());
    }
}

}  // namespace
