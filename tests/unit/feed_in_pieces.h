// Decoding as png2pam reads a file: the bytes handed to a StreamDecoder a few at a time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "png/png_decoder.h"

namespace orv::test {

// Feeds `file` in pieces of `piece` bytes, stopping when the decoder needs no more.
inline png::DecodeResult decode_in_pieces(const std::vector<std::uint8_t>& file, std::size_t piece,
                                          const png::Limits& limits = {}) {
    png::StreamDecoder decoder(file.size(), limits);
    const std::span<const std::uint8_t> all(file);
    for (std::size_t at = 0; at < all.size(); at += piece)
        if (!decoder.feed(all.subspan(at, std::min(piece, all.size() - at)))) break;
    return decoder.finish();
}

}  // namespace orv::test
