// PNG decoder: chunk walk, validation, one-pass inflate, then per-row unfilter and expand.
//
// Start at StreamDecoder::State: it walks the chunks as the bytes come, checking the
// signature, every chunk's CRC and the chunk order, and reads the header, palette and
// transparency. The IDAT data goes to an Inflater as it comes, which sizes its buffer from
// the header (overflow-checked, limited, and refused when the data still to come could
// never fill it) and inflates in one pass. At the end, finish() reports the first fault in
// the order decode() has always used (chunks, then the stream, then the rows), and
// decode_rows() walks the passes. decode() is the same for data in one piece.
#include "png_decoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "png_format.h"
#include "png_rows.h"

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
    }
    return "Unknown";
}

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::uint32_t kMaxChunkLength = 0x7fffffffu;
// Deflate cannot expand one input byte to more than 1032 output bytes (a 258-byte match
// coded in two bits); anything needing more is certainly too short to hold the image.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

struct Failure {
    Error code;
    std::string message;
};

std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::string chunk_where(const char* name, std::size_t offset) {
    return "chunk '" + std::string(name, 4) + "' at offset " + std::to_string(offset);
}

bool checked_mul(std::uint64_t a, std::uint64_t b, std::uint64_t& out) { return !__builtin_mul_overflow(a, b, &out); }
bool checked_add(std::uint64_t a, std::uint64_t b, std::uint64_t& out) { return !__builtin_add_overflow(a, b, &out); }

// Everything the chunk walk has learnt so far.
struct Parsed {
    Header header;
    ColorInfo colors;
    bool have_header = false, have_palette = false, have_trns = false;
    bool have_data = false;  // an IDAT chunk has been accepted
    bool data_done = false;  // a chunk other than IDAT came after the IDAT chunks
    std::uint64_t idat_bytes = 0;
};

bool valid_color_depth(unsigned type, unsigned depth) {
    switch (type) {
        case kGray: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case kPalette: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case kRgb:
        case kGrayAlpha:
        case kRgba: return depth == 8 || depth == 16;
        default: return false;
    }
}

// Bytes of inflated data the image needs: per pass, one filter byte plus the packed row.
std::optional<std::uint64_t> inflated_size(const Header& h) {
    std::uint64_t total = 0;
    auto add_pass = [&](std::uint32_t w, std::uint32_t rows) {
        if (w == 0 || rows == 0) return true;
        std::uint64_t row = 0, bytes = 0;
        return checked_mul(w, h.bits_per_pixel(), row) && checked_add(row / 8 + (row % 8 != 0), 1, row) &&
               checked_mul(row, rows, bytes) && checked_add(total, bytes, total);
    };
    if (!h.interlaced) return add_pass(h.width, h.height) ? std::optional(total) : std::nullopt;
    for (const Pass& p : adam7_passes(h.width, h.height))
        if (!add_pass(p.width, p.height)) return std::nullopt;
    return total;
}

std::optional<Failure> read_header(const std::uint8_t* d, std::uint32_t length, const Limits& limits, Header& h) {
    if (length != 13)
        return Failure{Error::BadHeaderLength, "IHDR length is " + std::to_string(length) + ", not 13"};
    h.width = be32(d);
    h.height = be32(d + 4);
    h.depth = d[8];
    h.color_type = d[9];
    const std::string size = std::to_string(h.width) + " x " + std::to_string(h.height);
    if (h.width == 0 || h.height == 0 || h.width > kMaxChunkLength || h.height > kMaxChunkLength)
        return Failure{Error::BadDimensions, "image size " + size + " is not allowed (1 to 2^31-1 each)"};
    if (!valid_color_depth(h.color_type, h.depth))
        return Failure{Error::BadColorTypeDepth, "colour type " + std::to_string(h.color_type) + " with bit depth " +
                                                     std::to_string(h.depth) + " is not allowed"};
    if (d[10] != 0)
        return Failure{Error::BadCompressionMethod, "compression method " + std::to_string(d[10]) + " is unknown"};
    if (d[11] != 0) return Failure{Error::BadFilterMethod, "filter method " + std::to_string(d[11]) + " is unknown"};
    if (d[12] > 1)
        return Failure{Error::BadInterlaceMethod, "interlace method " + std::to_string(d[12]) + " is unknown"};
    h.interlaced = d[12] == 1;

    std::uint64_t rgba_bytes = 0;
    const auto inflated = inflated_size(h);
    if (h.width > limits.max_width || h.height > limits.max_height ||
        !checked_mul(std::uint64_t{h.width} * h.height, 4, rgba_bytes) || rgba_bytes > limits.max_bytes ||
        !inflated || *inflated > limits.max_bytes)
        return Failure{Error::TooLarge, "image size " + size + " is over the limits (" +
                                            std::to_string(limits.max_width) + " x " +
                                            std::to_string(limits.max_height) + ", " +
                                            std::to_string(limits.max_bytes) + " bytes)"};
    return std::nullopt;
}

std::optional<Failure> read_palette(const std::uint8_t* d, std::uint32_t length, Parsed& p) {
    const Header& h = p.header;
    if (h.color_type == kGray || h.color_type == kGrayAlpha)
        return Failure{Error::BadPalette, "PLTE is not allowed for colour type " + std::to_string(h.color_type)};
    if (length == 0 || length % 3 != 0)
        return Failure{Error::BadPalette, "PLTE length " + std::to_string(length) + " is not a positive multiple of 3"};
    const unsigned entries = length / 3;
    const unsigned allowed = h.color_type == kPalette ? 1u << h.depth : 256;
    if (entries > allowed)
        return Failure{Error::BadPalette, "PLTE has " + std::to_string(entries) + " entries, more than " +
                                              std::to_string(allowed) + " allowed at bit depth " +
                                              std::to_string(h.depth)};
    for (unsigned i = 0; i < entries; ++i) {
        std::uint8_t* e = &p.colors.palette[i * 4];
        std::memcpy(e, d + 3 * i, 3);
        e[3] = 255;
    }
    p.colors.palette_size = entries;
    return std::nullopt;
}

std::optional<Failure> read_transparency(const std::uint8_t* d, std::uint32_t length, Parsed& p) {
    const Header& h = p.header;
    auto wrong_length = [&](unsigned expected) {
        return Failure{Error::BadTransparency, "tRNS length " + std::to_string(length) + " for colour type " +
                                                   std::to_string(h.color_type) + ", expected " +
                                                   std::to_string(expected)};
    };
    switch (h.color_type) {
        case kGray:
            if (length != 2) return wrong_length(2);
            p.colors.key[0] = static_cast<std::uint16_t>((d[0] << 8) | d[1]);
            p.colors.has_key = true;
            return std::nullopt;
        case kRgb:
            if (length != 6) return wrong_length(6);
            for (int i = 0; i < 3; ++i) p.colors.key[i] = static_cast<std::uint16_t>((d[2 * i] << 8) | d[2 * i + 1]);
            p.colors.has_key = true;
            return std::nullopt;
        case kPalette:
            if (p.colors.palette_size == 0) return Failure{Error::MisplacedChunk, "tRNS comes before PLTE"};
            if (length > p.colors.palette_size)
                return Failure{Error::BadTransparency, "tRNS has " + std::to_string(length) + " entries, the palette " +
                                                           std::to_string(p.colors.palette_size)};
            for (unsigned i = 0; i < length; ++i) p.colors.palette[i * 4 + 3] = d[i];
            return std::nullopt;
        default:
            return Failure{Error::BadTransparency,
                           "tRNS is not allowed for colour type " + std::to_string(h.color_type)};
    }
}

bool valid_chunk_name(const std::uint8_t* n) {
    for (int i = 0; i < 4; ++i) {
        const bool letter = (n[i] >= 'A' && n[i] <= 'Z') || (n[i] >= 'a' && n[i] <= 'z');
        if (!letter) return false;
    }
    return true;
}

// A chunk's length and name, and where it starts.
struct ChunkHead {
    std::uint32_t length = 0;
    char name[4] = {};
    std::uint64_t offset = 0;

    bool is(const char* type) const { return std::memcmp(name, type, 4) == 0; }
    std::string where() const { return chunk_where(name, offset); }
};

// The faults the first 12 bytes of a chunk can show, once that many are there.
std::optional<Failure> check_chunk_head(const ChunkHead& c) {
    if (!valid_chunk_name(reinterpret_cast<const std::uint8_t*>(c.name)))
        return Failure{Error::BadChunkName, "chunk at offset " + std::to_string(c.offset) + " has an invalid name"};
    if (c.length > kMaxChunkLength)
        return Failure{Error::ChunkTooLong, c.where() + ": length " + std::to_string(c.length) + " is over 2^31-1"};
    return std::nullopt;
}

// The chunk order and the contents of IHDR, PLTE and tRNS, checked once a chunk's CRC is
// known to be right. `body` holds the chunk's first bytes, all of them for any valid IHDR,
// PLTE or tRNS (the readers look no further than the lengths they accept). Sets `at_end`
// for an accepted IEND.
std::optional<Failure> accept_chunk(const ChunkHead& c, const std::uint8_t* body, const Limits& limits, Parsed& p,
                                    bool& at_end) {
    if (!p.have_header && !c.is("IHDR")) return Failure{Error::HeaderNotFirst, c.where() + " comes before IHDR"};
    const bool is_data = c.is("IDAT");
    if (!is_data && p.have_data) p.data_done = true;

    std::optional<Failure> failure;
    if (c.is("IHDR")) {
        if (p.have_header) return Failure{Error::DuplicateHeader, c.where() + ": second IHDR"};
        p.have_header = true;
        return read_header(body, c.length, limits, p.header);
    } else if (c.is("PLTE")) {
        if (p.have_palette || p.have_data)
            return Failure{Error::MisplacedChunk, c.where() + ": PLTE " + (p.have_palette ? "repeated" : "after IDAT")};
        p.have_palette = true;
        failure = read_palette(body, c.length, p);
    } else if (c.is("tRNS")) {
        if (p.have_trns || p.have_data)
            return Failure{Error::MisplacedChunk, c.where() + ": tRNS " + (p.have_trns ? "repeated" : "after IDAT")};
        p.have_trns = true;
        failure = read_transparency(body, c.length, p);
    } else if (is_data) {
        if (p.data_done) return Failure{Error::DataNotConsecutive, c.where() + ": IDAT chunks are not consecutive"};
        if (p.header.color_type == kPalette && !p.have_palette)
            return Failure{Error::MissingPalette, c.where() + ": colour type 3 without PLTE"};
        p.have_data = true;
        p.idat_bytes += c.length;
    } else if (c.is("IEND")) {
        if (!p.have_data) return Failure{Error::MissingData, "no IDAT chunk before IEND"};
        at_end = true;
    } else if (c.name[0] >= 'A' && c.name[0] <= 'Z') {
        return Failure{Error::UnknownCriticalChunk, c.where() + ": unknown critical chunk"};
    }
    if (failure) failure->message = c.where() + ": " + failure->message;
    return failure;
}

// The zlib header is checked here rather than by inflate so that its faults get their own codes.
std::optional<Failure> check_zlib_header(const std::uint8_t head[2]) {
    if ((head[0] & 0x0f) != 8 || (head[0] >> 4) > 7 || ((head[0] << 8) | head[1]) % 31 != 0)
        return Failure{Error::BadZlibHeader, "IDAT stream has a bad zlib header"};
    if (head[1] & 0x20) return Failure{Error::PresetDictionary, "IDAT stream asks for a preset dictionary"};
    return std::nullopt;
}

std::optional<Failure> decode_rows(const Header& h, const ColorInfo& colors, std::uint8_t* data, Image& image) {
    const RowExpander expander(h, colors);
    const unsigned stride = h.filter_stride();
    const std::array<Pass, 7> adam7 = adam7_passes(h.width, h.height);
    const Pass whole{0, 0, 1, 1, h.width, h.height};
    const std::span<const Pass> passes = h.interlaced ? std::span<const Pass>(adam7) : std::span<const Pass>(&whole, 1);
    for (std::size_t n = 0; n < passes.size(); ++n) {
        const Pass& pass = passes[n];
        if (pass.width == 0 || pass.height == 0) continue;
        const std::size_t row_bytes = h.row_bytes(pass.width);
        const std::uint8_t* prev = nullptr;
        for (std::uint32_t r = 0; r < pass.height; ++r) {
            std::uint8_t* row = data + 1;
            const std::uint32_t y = pass.y0 + r * pass.dy;
            if (!unfilter_row(data[0], row, prev, row_bytes, stride)) {
                std::string at = "row " + std::to_string(y);
                if (h.interlaced) at += " of pass " + std::to_string(n + 1);
                return Failure{Error::BadFilterType, "filter type " + std::to_string(data[0]) + " in " + at};
            }
            std::uint8_t* out = image.rgba.data() + (std::size_t{y} * h.width + pass.x0) * 4;
            if (auto bad = expander.expand(row, pass.width, out, std::size_t{pass.dx} * 4)) {
                const std::uint32_t x = pass.x0 + bad->column * pass.dx;
                return Failure{Error::PaletteIndexOutOfRange,
                               "palette index " + std::to_string(bad->index) + " out of range (" +
                                   std::to_string(colors.palette_size) + " entries) at pixel (" + std::to_string(x) +
                                   ", " + std::to_string(y) + ")"};
            }
            prev = row;
            data += row_bytes + 1;
        }
    }
    return std::nullopt;
}

Failure out_of_memory(const Header& h) {
    return {Error::OutOfMemory, "out of memory for a " + std::to_string(h.width) + " x " + std::to_string(h.height) +
                                    " image"};
}

// 8-bit RGBA without interlacing is stored as the picture itself plus a filter-type byte
// per row: the stream is inflated straight into the picture's buffer, and each row is
// unfiltered where it lies and moved down over the filter bytes before it. This saves a
// buffer and a pass over the whole image, which matters for large pictures.
bool inflates_in_place(const Header& h) { return h.color_type == kRgba && h.depth == 8 && !h.interlaced; }

std::optional<Failure> unfilter_rgba_in_place(const Header& h, Image& image) {
    const std::size_t row_bytes = std::size_t{h.width} * 4;
    const std::uint8_t* prev = nullptr;
    for (std::uint32_t y = 0; y < h.height; ++y) {
        std::uint8_t* filtered = image.rgba.data() + std::size_t{y} * (row_bytes + 1);
        std::uint8_t* row = image.rgba.data() + std::size_t{y} * row_bytes;
        if (!unfilter_row(filtered[0], filtered + 1, prev, row_bytes, 4))
            return Failure{Error::BadFilterType, "filter type " + std::to_string(filtered[0]) + " in row " + std::to_string(y)};
        std::memmove(row, filtered + 1, row_bytes);
        prev = row;
    }
    image.rgba.resize(row_bytes * h.height);
    return std::nullopt;
}

// The IDAT stream, inflated in one pass as its pieces come. The zlib header is checked on
// its first two bytes; the buffer is allocated only once that header is good and the IDAT
// data still to come could fill it (deflate expands at most 1032:1). Inflation stops once
// the image is complete, reading on only to the end of that IDAT chunk so that a corrupt
// checksum there is caught; data beyond it is never inflated.
class Inflater {
public:
    // `size`: the bytes of inflated data the image needs; `data_bound`: at most how many IDAT
    // bytes there are in all.
    Inflater(const Header& h, std::uint64_t size, std::uint64_t data_bound)
        : header_(h), size_(size), data_bound_(data_bound) {}
    ~Inflater() {
        if (z_open_) inflateEnd(&z_);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // `part`: the next bytes of one IDAT chunk's data, followed by `rest` more of that chunk.
    void take(std::span<const std::uint8_t> part, std::uint64_t rest) {
        if (phase_ == Phase::ZlibHeader) part = take_zlib_header(part, rest);
        if (part.empty()) return;
        if (phase_ == Phase::Running) run(part, rest);
        else if (phase_ == Phase::Spilling) spill(part, rest);
    }

    // The first fault in the stream, in the order: zlib header, memory, deflate data, length.
    std::optional<Failure> stream_failure() const {
        if (head_have_ < 2) return Failure{Error::StreamTooShort, "IDAT stream too short: no zlib header"};
        if (refused_) return refused_;
        if (status_ == Z_DATA_ERROR || status_ == Z_MEM_ERROR || status_ == Z_NEED_DICT)
            return Failure{Error::CorruptDeflate, std::string("IDAT stream is corrupt: ") + (z_.msg ? z_.msg : "inflate failed")};
        if (produced_ < size_)
            return Failure{Error::StreamTooShort, "IDAT stream too short: " + std::to_string(produced_) + " of " +
                                                      std::to_string(size_) + " bytes"};
        if (spill_status_ == Z_DATA_ERROR)
            return Failure{Error::CorruptDeflate, std::string("IDAT stream is corrupt: ") + (z_.msg ? z_.msg : "")};
        return std::nullopt;
    }

    // Unfilters and expands the complete stream into the picture, which it hands over.
    std::optional<Failure> finish_rows(const ColorInfo& colors, Image& image) {
        if (inflates_in_place(header_)) {
            if (auto f = unfilter_rgba_in_place(header_, image_)) return f;
        } else if (auto f = decode_rows(header_, colors, buffer_.get(), image_)) {
            return f;
        }
        image = std::move(image_);
        return std::nullopt;
    }

private:
    enum class Phase { ZlibHeader, Running, Spilling, Stopped };

    std::span<const std::uint8_t> take_zlib_header(std::span<const std::uint8_t> part, std::uint64_t rest) {
        while (head_have_ < 2 && !part.empty()) {
            head_[head_have_++] = part[0];
            part = part.subspan(1);
        }
        if (head_have_ < 2) return part;
        const std::uint64_t rest_after_header = part.size() + rest;
        phase_ = Phase::Stopped;
        if ((refused_ = check_zlib_header(head_)) || !could_fill() || !start()) return {};
        phase_ = Phase::Running;
        run(std::span<const std::uint8_t>(head_, 2), rest_after_header);
        return part;
    }

    bool could_fill() const {
        std::uint64_t capacity = 0;
        return !checked_mul(data_bound_, kMaxDeflateRatio, capacity) || capacity + 1024 >= size_;
    }

    // Allocates the buffer and starts inflate; false, with the reason kept, if either fails.
    bool start() {
        try {
            if (inflates_in_place(header_)) {
                image_.rgba.resize(size_);
                out_ = image_.rgba.data();
            } else {
                buffer_.reset(new (std::nothrow) std::uint8_t[size_]);
                if (buffer_) image_.rgba.resize(std::size_t{header_.width} * header_.height * 4);
                out_ = buffer_.get();
            }
        } catch (const std::bad_alloc&) {
            out_ = nullptr;
        }
        if (!out_) {
            refused_ = out_of_memory(header_);
            return false;
        }
        if (inflateInit(&z_) != Z_OK) {
            refused_ = Failure{Error::OutOfMemory, "cannot start inflate"};
            return false;
        }
        z_open_ = true;
#ifdef ORV_FUZZING_SKIP_CHECKSUMS  // the fuzz build only: nor the stream's Adler-32, for the same reason
        inflateValidate(&z_, 0);
#endif
        z_.next_out = out_;
        z_.avail_out = static_cast<uInt>(size_);
        return true;
    }

    void run(std::span<const std::uint8_t> part, std::uint64_t rest) {
        z_.next_in = const_cast<Bytef*>(part.data());
        z_.avail_in = static_cast<uInt>(part.size());
        while (z_.avail_in > 0 && z_.avail_out > 0 && status_ == Z_OK) status_ = inflate(&z_, Z_NO_FLUSH);
        produced_ = size_ - z_.avail_out;
        if (status_ != Z_OK) {
            phase_ = Phase::Stopped;
        } else if (z_.avail_out == 0) {
            // The image is complete; let inflate read on to the end of this chunk so that a
            // corrupt checksum is caught, into a little spill space.
            z_.next_out = spill_;
            z_.avail_out = sizeof spill_;
            phase_ = Phase::Spilling;
            if (z_.avail_in > 0 || rest == 0) spill({z_.next_in, z_.avail_in}, rest);
        }
    }

    // One call of inflate over the rest of the chunk, made as its parts come: inflate goes on
    // without output space as far as it can (to the checksum, say), and once it cannot it
    // makes no progress on later parts either (Z_BUF_ERROR, which ends the spill).
    void spill(std::span<const std::uint8_t> part, std::uint64_t rest) {
        z_.next_in = const_cast<Bytef*>(part.data());
        z_.avail_in = static_cast<uInt>(part.size());
        spill_status_ = inflate(&z_, Z_NO_FLUSH);
        if (spill_status_ != Z_OK || rest == 0) phase_ = Phase::Stopped;
    }

    Header header_;
    std::uint64_t size_, data_bound_;
    Phase phase_ = Phase::ZlibHeader;
    std::uint8_t head_[2] = {};
    unsigned head_have_ = 0;
    std::optional<Failure> refused_;  // a bad zlib header, or no memory: nothing inflated
    Image image_;
    std::unique_ptr<std::uint8_t[]> buffer_;  // unless inflated in place
    std::uint8_t* out_ = nullptr;
    z_stream z_{};
    bool z_open_ = false;
    int status_ = Z_OK;
    std::uint64_t produced_ = 0;
    std::uint8_t spill_[64];
    int spill_status_ = Z_OK;
};

DecodeResult fail(Failure f) {
    DecodeResult result;
    result.error = f.code;
    result.message = std::move(f.message);
    return result;
}

// The largest body of a valid IHDR, PLTE or tRNS chunk (a palette of 256 entries).
constexpr std::size_t kKeptBody = 256 * 3;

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
    std::unique_ptr<Inflater> inflater;

    // The chunk being read.
    ChunkHead chunk{0, {}, 8};
    std::uint8_t head[8] = {};
    std::uint32_t crc = 0;
    std::uint8_t stored_crc[4] = {};
    bool keeps_body = false, inflates = false;
    std::uint8_t body[kKeptBody] = {};

    bool settled() const { return failure || at_end; }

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
        if (!settled()) failure = where_the_data_ends();
        if (failure) return fail(std::move(*failure));
        const std::uint64_t size = *inflated_size(parsed.header);  // validated by the header check
        std::uint64_t capacity = 0;
        if (!checked_mul(parsed.idat_bytes, kMaxDeflateRatio, capacity) || capacity + 1024 < size)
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
