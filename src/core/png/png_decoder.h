// PNG decoding: PNG bytes in, 8-bit RGBA pixels out (rows top to bottom), or a precise error.
//
// The decoder first walks every chunk (checking each CRC and the chunk order) and
// validates the header, palette and transparency; only then does it size one buffer
// from the header and inflate the concatenated IDAT stream into it in a single pass,
// unfilter it (Adam7 passes included) and expand each row to RGBA.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orv::png {

enum class Error {
    None,
    BadSignature,
    ChunkTooLong,          // declared length over 2^31-1
    ChunkPastEnd,          // declared length runs past the end of the data
    BadChunkName,
    BadCrc,
    MissingHeader,         // no IHDR before the end of the data
    HeaderNotFirst,
    DuplicateHeader,
    BadHeaderLength,
    BadDimensions,         // zero, or over 2^31-1
    TooLarge,              // over the caller's limits
    BadColorTypeDepth,
    BadCompressionMethod,
    BadFilterMethod,
    BadInterlaceMethod,
    MissingPalette,
    BadPalette,            // length, place or colour type not allowed
    BadTransparency,       // length, place or colour type not allowed
    PaletteIndexOutOfRange,
    MissingData,           // no IDAT
    DataNotConsecutive,
    UnknownCriticalChunk,
    MisplacedChunk,        // a chunk that may appear once or only before IDAT
    MissingEnd,            // the data ends before IEND
    StreamTooShort,        // the IDAT stream ends before the image is complete
    BadZlibHeader,
    PresetDictionary,
    CorruptDeflate,
    BadFilterType,
    OutOfMemory,
};

// A stable, human-readable name of an error code, e.g. "BadCrc".
const char* error_name(Error e);

struct Limits {
    std::uint32_t max_width = 16384;
    std::uint32_t max_height = 16384;
    std::size_t max_bytes = std::size_t{256} << 20;  // for any one buffer the decoder allocates
};

struct Image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
};

struct DecodeResult {
    Error error = Error::None;
    std::string message;  // empty on success; otherwise what is wrong and where
    Image image;          // empty unless error == Error::None

    explicit operator bool() const { return error == Error::None; }
};

DecodeResult decode(std::span<const std::uint8_t> data, const Limits& limits = {});

}  // namespace orv::png
