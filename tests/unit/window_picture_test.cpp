// The window picture in res/: its exact chunk layout, read byte by byte, and what
// the project's own decoder makes of its pixels.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "png/png_decoder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes read_window_picture() {
    std::ifstream in(std::string(ORV_SOURCE_DIR) + "/res/window.png", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint32_t be32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

struct Chunk {
    std::string type;
    Bytes data;
};

// Splits the file into chunks, checking the signature, the lengths and every CRC.
std::vector<Chunk> walk_chunks(const Bytes& file) {
    const Bytes signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(file.size() >= 8 && Bytes(file.begin(), file.begin() + 8) == signature) << "no PNG signature";
    std::vector<Chunk> chunks;
    std::size_t pos = 8;
    while (pos + 12 <= file.size()) {
        const std::uint32_t length = be32(&file[pos]);
        if (length > file.size() - pos - 12) {
            ADD_FAILURE() << "chunk at offset " << pos << " runs past the end";
            break;
        }
        Chunk chunk{std::string(file.begin() + pos + 4, file.begin() + pos + 8),
                    Bytes(file.begin() + pos + 8, file.begin() + pos + 8 + length)};
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), &file[pos + 4], length + 4);
        EXPECT_EQ(be32(&file[pos + 8 + length]), crc) << "bad CRC on " << chunk.type;
        chunks.push_back(std::move(chunk));
        pos += 12 + length;
    }
    EXPECT_EQ(pos, file.size()) << "bytes left over after the last chunk";
    return chunks;
}

TEST(WindowPicture, HasExactlyTheExpectedChunksInOrder) {
    const Bytes file = read_window_picture();
    ASSERT_FALSE(file.empty()) << "cannot read res/window.png";
    const std::vector<Chunk> chunks = walk_chunks(file);

    // The expected payload of each chunk, or nothing where only its presence matters.
    const struct {
        const char* type;
        std::optional<Bytes> data;
    } expected[] = {
        {"IHDR", Bytes{0, 0, 0, 128, 0, 0, 0, 128, 8, 6, 0, 0, 0}},  // 128x128, 8-bit RGBA, not interlaced
        {"bKGD", Bytes{0, 0, 0, 0, 0, 0}},                           // black
        {"pHYs", Bytes{0, 0, 0, 72, 0, 0, 0, 72, 0}},                // 72:72, unit unspecified
        {"vpAg", Bytes{0, 0, 0, 128, 0, 0, 0, 128, 0}},              // page 128x128 pixels
        {"IDAT", std::nullopt},
        {"IEND", Bytes{}},
    };
    ASSERT_EQ(chunks.size(), std::size(expected));
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        SCOPED_TRACE("chunk " + std::to_string(i));
        EXPECT_EQ(chunks[i].type, expected[i].type);
        if (expected[i].data) {
            EXPECT_EQ(chunks[i].data, *expected[i].data) << "contents of " << chunks[i].type;
        }
    }
    // One zlib stream: a deflate header with no preset dictionary.
    const Bytes& idat = chunks[4].data;
    ASSERT_GE(idat.size(), 2u);
    EXPECT_EQ(idat[0] & 0x0F, 8) << "not deflate";
    EXPECT_EQ((idat[0] << 8 | idat[1]) % 31, 0) << "bad zlib header check bits";
    EXPECT_EQ(idat[1] & 0x20, 0) << "preset dictionary";
}

TEST(WindowPicture, DecodesToTheDrawingOnATransparentBackground) {
    const Bytes file = read_window_picture();
    ASSERT_FALSE(file.empty()) << "cannot read res/window.png";
    const orv::png::DecodeResult result = orv::png::decode(file);
    ASSERT_TRUE(result) << result.message;
    ASSERT_EQ(result.image.width, 128u);
    ASSERT_EQ(result.image.height, 128u);
    const Bytes& rgba = result.image.rgba;
    ASSERT_EQ(rgba.size(), 128u * 128u * 4u);

    std::size_t transparent = 0, opaque = 0, partial = 0;
    std::size_t yellow = 0, clear_blue = 0;
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        const int r = rgba[i], g = rgba[i + 1], b = rgba[i + 2], a = rgba[i + 3];
        if (a == 0) ++transparent;
        else if (a == 255) ++opaque;
        else ++partial;
        if (a == 255 && r > 200 && g > 150 && b < 100) ++yellow;            // the pencil's paint
        if (a > 64 && a < 192 && b > r + 60 && b > g) ++clear_blue;         // the set square's glass
    }
    const double total = 128.0 * 128.0;
    EXPECT_GE(transparent / total, 0.40);
    EXPECT_LE(transparent / total, 0.55);
    EXPECT_GE(opaque / total, 0.28);
    EXPECT_LE(opaque / total, 0.42);
    EXPECT_GE(partial / total, 0.10);
    EXPECT_LE(partial / total, 0.25);
    // The colours must come out where they were drawn: a swapped channel or a lost
    // alpha would leave no yellow pencil or no translucent blue set square.
    EXPECT_GE(yellow / total, 0.03) << "too little opaque yellow";
    EXPECT_GE(clear_blue / total, 0.05) << "too little translucent blue";

    // The corners are outside every tool.
    for (std::size_t corner : {std::size_t{0}, std::size_t{127}}) EXPECT_EQ(rgba[corner * 4 + 3], 0);
}

}  // namespace
