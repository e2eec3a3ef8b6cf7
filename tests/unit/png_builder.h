// Builds PNG files chunk by chunk with correct CRCs, so that a test file can carry
// exactly one deliberate fault.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace orv::test {

using Bytes = std::vector<std::uint8_t>;

void put_be32(Bytes& out, std::uint32_t v);

// zlib stream of `raw` (the filtered scanlines), level 9.
Bytes zlib_compress(const Bytes& raw);

class PngBuilder {
public:
    PngBuilder();  // starts with the signature

    PngBuilder& chunk(std::string_view type, const Bytes& body);
    PngBuilder& header(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t color_type,
                       std::uint8_t interlace = 0, std::uint8_t compression = 0, std::uint8_t filter = 0);
    PngBuilder& data(const Bytes& zlib) { return chunk("IDAT", zlib); }
    PngBuilder& end() { return chunk("IEND", {}); }

    Bytes bytes;
};

// A complete, valid file: header, optional palette, one IDAT of `raw` compressed, IEND.
Bytes simple_png(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t color_type,
                 const Bytes& raw, const Bytes& palette = {});

}  // namespace orv::test
