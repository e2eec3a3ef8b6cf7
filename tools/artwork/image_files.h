// Writers for the two file formats the artwork is shipped in: PNG and Windows icon.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace artwork {

using Bytes = std::vector<std::uint8_t>;

// An ancillary PNG chunk, written between IHDR and IDAT in the order given.
struct PngChunk {
    std::string type;  // four letters
    Bytes data;
};

// An 8-bit RGBA PNG (colour type 6, not interlaced) of straight-alpha pixels,
// rows top to bottom. Each row's filter is the one whose output has the smallest
// sum of absolute values (as signed bytes), ties going to the lower filter type;
// the image data is one zlib stream at level 9 in a single IDAT.
Bytes encode_png(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgba,
                 std::span<const PngChunk> extra_chunks = {});

struct IconImage {
    std::uint32_t size = 0;        // width and height, 1..256
    std::vector<std::uint8_t> rgba;  // size * size * 4, straight alpha, rows top to bottom
    bool as_png = false;           // stored as PNG rather than as a 32-bit DIB
};

// A .ico file holding the images in the order given. DIB entries are 32 bits per
// pixel with a BITMAPINFOHEADER (height doubled), bottom-up BGRA rows and the
// 1-bit AND mask (set where a pixel is fully transparent).
Bytes encode_ico(std::span<const IconImage> images);

// Big-endian helpers, also used to build chunk payloads.
void put_be32(Bytes& out, std::uint32_t v);
void put_be16(Bytes& out, std::uint16_t v);

}  // namespace artwork
