// PNG decoder: the chunk walk, which joins the chunk validators, the inflater and the rows.
//
// Start at StreamDecoder::State: it walks the chunks as the bytes come, checking the
// signature, every chunk's CRC and the chunk order, and has the validators (png_chunks)
// read the header, palette and transparency. The IDAT data goes to an Inflater
// (png_inflater) as it comes, which sizes its buffer from the header (overflow-checked,
// limited, and refused when the data still to come could never fill it) and inflates in
// one pass. At the end, finish() reports the first fault in the order decode() has always
// used (chunks, then the stream, then the rows), and the rows are unfiltered and expanded
// (png_rows). decode() is the same for data in one piece.
#include "png_decoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "png_chunks.h"
#include "png_format.h"
#include "png_inflater.h"

namespace orv::png {

const char* error_name(Error e) {
    switch (e) {
        case Error::None: return "None";
        case Error::BadSignature: return "BadSignature";
        case Error::ChunkTooLong: return "ChunkTooLong";
        case Error::ChunkPastEnd: return "ChunkPastEnd";
        case Error::BadChunkName: return "BadChunkName";
        case Error::BadCrc: return "BadCrc";
        case Error::MissingHeader: return "MissingHeader";
        case Error::HeaderNotFirst: return "HeaderNotFirst";
        case Error::DuplicateHeader: return "DuplicateHeader";
        case Error::BadHeaderLength: return "BadHeaderLength";
        case Error::BadDimensions: return "BadDimensions";
        case Error::TooLarge: return "TooLarge";
        case Error::BadColorTypeDepth: return "BadColorTypeDepth";
        case Error::BadCompressionMethod: return "BadCompressionMethod";
        case Error::BadFilterMethod: return "BadFilterMethod";
        case Error::BadInterlaceMethod: return "BadInterlaceMethod";
        case Error::MissingPalette: return "MissingPalette";
        case Error::BadPalette: return "BadPalette";
        case Error::BadTransparency: return "BadTransparency";
        case Error::PaletteIndexOutOfRange: return "PaletteIndexOutOfRange";
        case Error::MissingData: return "MissingData";
        case Error::DataNotConsecutive: return "DataNotConsecutive";
        case Error::UnknownCriticalChunk: return "UnknownCriticalChunk";
        case Error::MisplacedChunk: return "MisplacedChunk";
        case Error::MissingEnd: return "MissingEnd";
        case Error::StreamTooShort: return "StreamTooShort";
        case Error::BadZlibHeader: return "BadZlibHeader";
        case Error::PresetDictionary: return "PresetDictionary";
        case Error::CorruptDeflate: return "CorruptDeflate";
        case Error::BadFilterType: return "BadFilterType";
        case Error::OutOfMemory: return "OutOfMemory";
        case Error::AlreadyFinished: return "AlreadyFinished";
    }
    return "Unknown";
}

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

DecodeResult fail(Failure f) {
    DecodeResult result;
    result.error = f.code;
    result.message = std::move(f.message);
    return result;
}

}  // namespace

// The chunk walk, as the bytes come. Each chunk is cut at the points where something is
// decided: its head is read at 8 bytes, judged at 12 (a chunk with fewer bytes left is
// reported as cut off, whatever its head says), and the chunk is judged whole once its CRC
// is in. IDAT data goes to the inflater as it comes, before the chunk is judged: if the
// chunk is then refused, the walk's fault is the result and the inflated data is not used.
struct StreamDecoder::State {
    State(std::uint64_t total, const Limits& l) : limits(l), total_size(total) {}

    Limits limits;
    std::uint64_t total_size;
    std::uint64_t offset = 0;  // bytes taken so far
    Parsed parsed;
    std::optional<Failure> failure;  // the first fault in the chunks, which is the result
    bool at_end = false;             // IEND accepted
    bool finished = false;           // the result has been handed over
    std::unique_ptr<Inflater> inflater;

    // The chunk being read.
    ChunkHead chunk{0, {}, 8};
    std::uint8_t head[8] = {};
    std::uint32_t crc = 0;
    std::uint8_t stored_crc[4] = {};
    bool keeps_body = false, inflates = false;
    std::uint8_t body[kKeptBody] = {};

    bool settled() const { return failure || at_end || finished; }

    void take(std::span<const std::uint8_t> in) {
        while (!in.empty() && !settled()) {
            const std::size_t n = offset < 8 ? take_signature(in) : take_chunk_bytes(in);
            in = in.subspan(n);
        }
    }

    std::size_t take_signature(std::span<const std::uint8_t> in) {
        const std::size_t n = std::min<std::size_t>(in.size(), 8 - offset);
        if (std::memcmp(in.data(), kSignature + offset, n) != 0)
            failure = Failure{Error::BadSignature, "not a PNG file (bad signature)"};
        offset += n;
        return n;
    }

    // Takes bytes of the current chunk up to its next decision point, and makes the decision.
    std::size_t take_chunk_bytes(std::span<const std::uint8_t> in) {
        const std::uint64_t at = offset - chunk.offset, body_end = 8 + std::uint64_t{chunk.length};
        std::uint64_t next = 8;
        if (at >= 8) {
            next = body_end + 4;
            for (std::uint64_t point : {std::uint64_t{12}, body_end})
                if (point > at) next = std::min(next, point);
        }
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(in.size(), next - at));
        const auto part = in.first(n);
        if (at < 8) std::memcpy(head + at, part.data(), n);
        else if (at < body_end) take_body(part, at - 8, body_end - at - n);
        else std::memcpy(stored_crc + (at - body_end), part.data(), n);
        offset += n;
        const std::uint64_t now = at + n;
        if (now == 8) start_chunk();
        if (now == 12 && (failure = check_chunk_head(chunk))) return n;
        if (now == body_end + 4) end_chunk();
        return n;
    }

    void start_chunk() {
        chunk.length = be32(head);
        std::memcpy(chunk.name, head + 4, 4);
        crc = static_cast<std::uint32_t>(crc32(crc32(0, nullptr, 0), head + 4, 4));
        keeps_body = chunk.is("IHDR") || chunk.is("PLTE") || chunk.is("tRNS");
        inflates = chunk.is("IDAT") && parsed.have_header;
        if (inflates && !inflater)
            inflater = std::make_unique<Inflater>(parsed.header, *inflated_size(parsed.header),
                                                  total_size - (chunk.offset + 8));
    }

    void take_body(std::span<const std::uint8_t> part, std::uint64_t at, std::uint64_t rest) {
        crc = static_cast<std::uint32_t>(crc32(crc, part.data(), static_cast<uInt>(part.size())));
        if (keeps_body && at < kKeptBody)
            std::memcpy(body + at, part.data(), std::min<std::size_t>(part.size(), kKeptBody - at));
        if (inflates) inflater->take(part, rest);
    }

    void end_chunk() {
#ifndef ORV_FUZZING_SKIP_CHECKSUMS  // defined only in the fuzz build: mutated files rarely keep a right CRC
        if (be32(stored_crc) != crc) {
            failure = Failure{Error::BadCrc, chunk.where() + ": CRC mismatch"};
            return;
        }
#endif
        failure = accept_chunk(chunk, body, limits, parsed, at_end);
        chunk = ChunkHead{0, {}, offset};
    }

    // Why the data, ending where it does, is not a whole PNG file.
    Failure where_the_data_ends() const {
        if (offset < 8) return {Error::BadSignature, "not a PNG file (bad signature)"};
        const std::uint64_t left = offset - chunk.offset;
        if (left == 0) {
            if (!parsed.have_header) return {Error::MissingHeader, "no IHDR chunk"};
            return {Error::MissingEnd, "data ends at offset " + std::to_string(offset) + " before IEND"};
        }
        if (left < 12)
            return {Error::ChunkPastEnd, "chunk at offset " + std::to_string(chunk.offset) + " is cut off (" +
                                             std::to_string(left) + " bytes left)"};
        return {Error::ChunkPastEnd,
                chunk.where() + ": length " + std::to_string(chunk.length) + " runs past the end of the data"};
    }

    DecodeResult finish() {
        if (finished)
            return fail({Error::AlreadyFinished, "the decoder has already given its result (finish() called twice)"});
        if (!settled()) failure = where_the_data_ends();
        finished = true;
        if (failure) return fail(std::move(*failure));
        const std::uint64_t size = *inflated_size(parsed.header);  // validated by the header check
        if (!could_inflate_to(parsed.idat_bytes, size))
            return fail({Error::StreamTooShort, "IDAT stream too short: " + std::to_string(parsed.idat_bytes) +
                                                    " bytes cannot hold the " + std::to_string(size) +
                                                    " bytes the image needs"});
        DecodeResult result;
        if (auto f = inflater->stream_failure()) return fail(std::move(*f));
        if (auto f = inflater->finish_rows(parsed.colors, result.image)) return fail(std::move(*f));
        result.image.width = parsed.header.width;
        result.image.height = parsed.header.height;
        return result;
    }
};

StreamDecoder::StreamDecoder(std::uint64_t total_size, const Limits& limits)
    : state_(std::make_unique<State>(total_size, limits)) {}

StreamDecoder::~StreamDecoder() = default;

bool StreamDecoder::feed(std::span<const std::uint8_t> bytes) {
    const std::uint64_t room = state_->total_size - state_->offset;
    state_->take(bytes.first(static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), room))));
    return !state_->settled();
}

DecodeResult StreamDecoder::finish() { return state_->finish(); }

DecodeResult decode(std::span<const std::uint8_t> data, const Limits& limits) {
    StreamDecoder decoder(data.size(), limits);
    decoder.feed(data);
    return decoder.finish();
}

}  // namespace orv::png
