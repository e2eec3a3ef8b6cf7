// The chunk validators: a chunk's head (name, length), the chunk order, and the contents of
// IHDR, PLTE and tRNS, each read into what the chunk walk has learnt so far (Parsed). The
// walk itself, which cuts the bytes into chunks and checks their CRCs, is StreamDecoder's.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "png_decoder.h"
#include "png_format.h"
#include "png_rows.h"

namespace orv::png {

constexpr std::uint32_t kMaxChunkLength = 0x7fffffffu;
// The largest body of a valid IHDR, PLTE or tRNS chunk (a palette of 256 entries): the walk
// keeps that much of each such chunk for accept_chunk.
constexpr std::size_t kKeptBody = 256 * 3;

inline std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Everything the chunk walk has learnt so far.
struct Parsed {
    Header header;
    ColorInfo colors;
    bool have_header = false, have_palette = false, have_trns = false;
    bool have_data = false;  // an IDAT chunk has been accepted
    bool data_done = false;  // a chunk other than IDAT came after the IDAT chunks
    std::uint64_t idat_bytes = 0;
};

// A chunk's length and name, and where it starts.
struct ChunkHead {
    std::uint32_t length = 0;
    char name[4] = {};
    std::uint64_t offset = 0;

    bool is(const char* type) const { return std::memcmp(name, type, 4) == 0; }
    std::string where() const { return "chunk '" + std::string(name, 4) + "' at offset " + std::to_string(offset); }
};

// Bytes of inflated data the image needs: per pass, one filter byte plus the packed row;
// nothing when that overflows.
std::optional<std::uint64_t> inflated_size(const Header& h);

// The faults the first 12 bytes of a chunk can show, once that many are there.
std::optional<Failure> check_chunk_head(const ChunkHead& c);

// The chunk order and the contents of IHDR, PLTE and tRNS, checked once a chunk's CRC is
// known to be right. `body` holds the chunk's first bytes, all of them for any valid IHDR,
// PLTE or tRNS (the readers look no further than the lengths they accept). Sets `at_end`
// for an accepted IEND.
std::optional<Failure> accept_chunk(const ChunkHead& c, const std::uint8_t* body, const Limits& limits, Parsed& p,
                                    bool& at_end);

}  // namespace orv::png
