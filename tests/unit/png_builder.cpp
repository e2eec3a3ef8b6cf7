// Test helper: PNG files assembled from chunks, each with its CRC computed by zlib.
#include "png_builder.h"

#include <zlib.h>

#include <stdexcept>

namespace orv::test {

// Writes the most significant byte first, as PNG stores its integers: 0x80000000 becomes 80 00 00
// 00. `shift` must be signed, since the loop ends when it reaches -8.
void put_be32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

Bytes zlib_compress(const Bytes& raw) {
    // `size` goes into compress2 as the room available and comes back as the length written, hence
    // the resize afterwards.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.resize(size);
    return out;
}

PngBuilder::PngBuilder() : bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'} {}

// The length field counts the body alone, while the CRC covers type and body. Neither argument is
// checked, so tests can write malformed chunks.
PngBuilder& PngBuilder::chunk(std::string_view type, const Bytes& body) {
    put_be32(bytes, static_cast<std::uint32_t>(body.size()));
    // An index, because the inserts may reallocate and invalidate pointers.
    const std::size_t start = bytes.size();
    bytes.insert(bytes.end(), type.begin(), type.end());
    bytes.insert(bytes.end(), body.begin(), body.end());
    put_be32(bytes, static_cast<std::uint32_t>(crc32(0, bytes.data() + start, static_cast<uInt>(bytes.size() - start))));
    return *this;
}

PngBuilder& PngBuilder::header(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t color_type,
                               std::uint8_t interlace, std::uint8_t compression, std::uint8_t filter) {
    Bytes body;
    put_be32(body, width);
    put_be32(body, height);
    // File order differs from parameter order: interlace comes last. 4 + 4 + 5 gives 13 bytes.
    body.insert(body.end(), {depth, color_type, compression, filter, interlace});
    return chunk("IHDR", body);
}

Bytes simple_png(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t color_type,
                 const Bytes& raw, const Bytes& palette) {
    PngBuilder b;
    b.header(width, height, depth, color_type);
    if (!palette.empty()) b.chunk("PLTE", palette);
    return b.data(zlib_compress(raw)).end().bytes;
}

}  // namespace orv::test
