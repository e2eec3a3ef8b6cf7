// PNG decoding: PNG bytes in, 8-bit RGBA pixels out (rows top to bottom), or a precise error.
//
// The decoder walks the chunks in order (checking each CRC and the chunk order) and
// validates the header, palette and transparency; the IDAT stream is inflated as its
// chunks come, in a single pass, into one buffer sized from the header, then unfiltered
// (Adam7 passes included) and each row expanded to RGBA. A fault in the chunks is reported
// before any fault in the stream or the rows, as if every chunk had been checked first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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
    AlreadyFinished,       // StreamDecoder::finish() called again after it gave the result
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

// The same decoding for data that arrives in pieces, such as reads from a file: the result
// is decode()'s for all the pieces joined, but the compressed data is not kept, since each
// IDAT piece is inflated as it comes.
class StreamDecoder {
public:
    // `total_size`: how many bytes will be fed at most (a file's size), or the largest value
    // when that is not known. It bounds the IDAT data still to come, so that a stream too
    // short for the image is refused before the image is allocated; bytes fed beyond it are
    // ignored.
    explicit StreamDecoder(std::uint64_t total_size, const Limits& limits = {});
    ~StreamDecoder();
    StreamDecoder(const StreamDecoder&) = delete;
    StreamDecoder& operator=(const StreamDecoder&) = delete;

    // Takes the next bytes of the data. Returns false once the result is settled (IEND has
    // been read, a chunk is at fault, or finish() has been called): the rest of the data
    // need not be fed, and bytes fed then are ignored.
    bool feed(std::span<const std::uint8_t> bytes);

    // The result, taking the bytes fed so far as the whole data. It is given once: a second
    // call fails with AlreadyFinished, whether the first succeeded or not.
    DecodeResult finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace orv::png
