// PNG decoder: chunk walk, validation, one-pass inflate, then per-row unfilter and expand.
//
// Start at decode(): walk_chunks() checks the signature, every chunk's CRC and the chunk
// order, and collects the header, palette, transparency and the IDAT pieces without
// copying them. Only then is the inflate buffer sized from the header (overflow-checked,
// limited, and refused outright when the compressed data could never fill it), and the
// IDAT pieces are inflated into it in one pass. decode_rows() walks the passes.
#include "png_decoder.h"

#include <zlib.h>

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

// Everything the chunk walk learns, with the IDAT data left in place.
struct Parsed {
    Header header;
    ColorInfo colors;
    std::vector<std::span<const std::uint8_t>> idat;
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

std::optional<Failure> walk_chunks(std::span<const std::uint8_t> data, const Limits& limits, Parsed& p) {
    if (data.size() < 8 || std::memcmp(data.data(), kSignature, 8) != 0)
        return Failure{Error::BadSignature, "not a PNG file (bad signature)"};
    bool have_header = false, have_palette = false, have_trns = false, data_done = false;
    std::size_t offset = 8;
    for (;;) {
        const std::size_t left = data.size() - offset;
        if (left == 0) {
            if (!have_header) return Failure{Error::MissingHeader, "no IHDR chunk"};
            return Failure{Error::MissingEnd, "data ends at offset " + std::to_string(offset) + " before IEND"};
        }
        if (left < 12)
            return Failure{Error::ChunkPastEnd, "chunk at offset " + std::to_string(offset) + " is cut off (" +
                                                    std::to_string(left) + " bytes left)"};
        const std::uint8_t* c = data.data() + offset;
        const std::uint32_t length = be32(c);
        const char* name = reinterpret_cast<const char*>(c + 4);
        if (!valid_chunk_name(c + 4))
            return Failure{Error::BadChunkName, "chunk at offset " + std::to_string(offset) + " has an invalid name"};
        const std::string where = chunk_where(name, offset);
        if (length > kMaxChunkLength)
            return Failure{Error::ChunkTooLong, where + ": length " + std::to_string(length) + " is over 2^31-1"};
        if (std::uint64_t{length} + 12 > left)
            return Failure{Error::ChunkPastEnd, where + ": length " + std::to_string(length) +
                                                    " runs past the end of the data"};
        const std::uint8_t* body = c + 8;
#ifndef ORV_FUZZING_SKIP_CHECKSUMS  // defined only in the fuzz build: mutated files rarely keep a right CRC
        const std::uint32_t stored = be32(body + length);
        const auto computed = static_cast<std::uint32_t>(crc32(crc32(0, nullptr, 0), c + 4, length + 4));
        if (stored != computed) return Failure{Error::BadCrc, where + ": CRC mismatch"};
#endif
        offset += std::size_t{length} + 12;

        const std::string type(name, 4);
        if (!have_header && type != "IHDR")
            return Failure{Error::HeaderNotFirst, where + " comes before IHDR"};
        const bool is_data = type == "IDAT";
        if (!is_data && !p.idat.empty()) data_done = true;

        std::optional<Failure> failure;
        if (type == "IHDR") {
            if (have_header) return Failure{Error::DuplicateHeader, where + ": second IHDR"};
            have_header = true;
            failure = read_header(body, length, limits, p.header);
        } else if (type == "PLTE") {
            if (have_palette || !p.idat.empty())
                return Failure{Error::MisplacedChunk, where + ": PLTE " + (have_palette ? "repeated" : "after IDAT")};
            have_palette = true;
            failure = read_palette(body, length, p);
        } else if (type == "tRNS") {
            if (have_trns || !p.idat.empty())
                return Failure{Error::MisplacedChunk, where + ": tRNS " + (have_trns ? "repeated" : "after IDAT")};
            have_trns = true;
            failure = read_transparency(body, length, p);
        } else if (is_data) {
            if (data_done) return Failure{Error::DataNotConsecutive, where + ": IDAT chunks are not consecutive"};
            if (p.header.color_type == kPalette && !have_palette)
                return Failure{Error::MissingPalette, where + ": colour type 3 without PLTE"};
            p.idat.emplace_back(body, length);
            p.idat_bytes += length;
        } else if (type == "IEND") {
            if (p.idat.empty()) return Failure{Error::MissingData, "no IDAT chunk before IEND"};
            return std::nullopt;
        } else if (name[0] >= 'A' && name[0] <= 'Z') {
            return Failure{Error::UnknownCriticalChunk, where + ": unknown critical chunk"};
        }
        if (failure) {
            if (type != "IHDR") failure->message = where + ": " + failure->message;
            return failure;
        }
    }
}

// The zlib header is checked here rather than by inflate so that its faults get their own codes.
std::optional<Failure> check_zlib_header(const Parsed& p) {
    std::uint8_t head[2];
    std::size_t got = 0;
    for (auto piece : p.idat)
        for (std::size_t i = 0; i < piece.size() && got < 2; ++i) head[got++] = piece[i];
    if (got < 2) return Failure{Error::StreamTooShort, "IDAT stream too short: no zlib header"};
    if ((head[0] & 0x0f) != 8 || (head[0] >> 4) > 7 || ((head[0] << 8) | head[1]) % 31 != 0)
        return Failure{Error::BadZlibHeader, "IDAT stream has a bad zlib header"};
    if (head[1] & 0x20) return Failure{Error::PresetDictionary, "IDAT stream asks for a preset dictionary"};
    return std::nullopt;
}

std::optional<Failure> inflate_all(const Parsed& p, std::uint8_t* out, std::uint64_t size) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return Failure{Error::OutOfMemory, "cannot start inflate"};
    std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&z, inflateEnd);
#ifdef ORV_FUZZING_SKIP_CHECKSUMS  // the fuzz build only: nor the stream's Adler-32, for the same reason
    inflateValidate(&z, 0);
#endif
    z.next_out = out;
    z.avail_out = static_cast<uInt>(size);
    int status = Z_OK;
    for (auto piece : p.idat) {
        z.next_in = const_cast<Bytef*>(piece.data());
        z.avail_in = static_cast<uInt>(piece.size());
        while (z.avail_in > 0 && z.avail_out > 0 && status == Z_OK) status = inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK || z.avail_out == 0) break;
    }
    if (status == Z_DATA_ERROR || status == Z_MEM_ERROR || status == Z_NEED_DICT)
        return Failure{Error::CorruptDeflate, std::string("IDAT stream is corrupt: ") + (z.msg ? z.msg : "inflate failed")};
    const std::uint64_t produced = size - z.avail_out;
    if (produced < size)
        return Failure{Error::StreamTooShort, "IDAT stream too short: " + std::to_string(produced) + " of " +
                                                  std::to_string(size) + " bytes"};
    if (status == Z_OK) {
        // The image is complete; let inflate read on to the stream's end so that a corrupt
        // checksum is caught. Extra data past the image is left uninflated.
        std::uint8_t spill[64];
        z.next_out = spill;
        z.avail_out = sizeof spill;
        if (inflate(&z, Z_NO_FLUSH) == Z_DATA_ERROR)
            return Failure{Error::CorruptDeflate, std::string("IDAT stream is corrupt: ") + (z.msg ? z.msg : "")};
    }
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

// The general path: the stream inflated into a buffer of its own, then each row unfiltered
// and expanded into the picture.
std::optional<Failure> decode_via_buffer(const Parsed& parsed, std::uint64_t size, Image& image) {
    const Header& h = parsed.header;
    std::unique_ptr<std::uint8_t[]> inflated(new (std::nothrow) std::uint8_t[size]);
    try {
        image.rgba.resize(std::size_t{h.width} * h.height * 4);
    } catch (const std::bad_alloc&) {
        inflated.reset();
    }
    if (!inflated) return out_of_memory(h);
    if (auto f = inflate_all(parsed, inflated.get(), size)) return f;
    return decode_rows(h, parsed.colors, inflated.get(), image);
}

// 8-bit RGBA without interlacing is stored as the picture itself plus a filter-type byte
// per row: the stream is inflated straight into the picture's buffer, and each row is
// unfiltered where it lies and moved down over the filter bytes before it. This saves a
// buffer and a pass over the whole image, which matters for large pictures.
std::optional<Failure> decode_rgba_in_place(const Parsed& parsed, std::uint64_t size, Image& image) {
    const Header& h = parsed.header;
    try {
        image.rgba.resize(size);
    } catch (const std::bad_alloc&) {
        return out_of_memory(h);
    }
    if (auto f = inflate_all(parsed, image.rgba.data(), size)) return f;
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

DecodeResult fail(Failure f) {
    DecodeResult result;
    result.error = f.code;
    result.message = std::move(f.message);
    return result;
}

}  // namespace

DecodeResult decode(std::span<const std::uint8_t> data, const Limits& limits) {
    Parsed parsed;
    if (auto f = walk_chunks(data, limits, parsed)) return fail(std::move(*f));
    const Header& h = parsed.header;
    const std::uint64_t size = *inflated_size(h);  // validated by the header check
    std::uint64_t capacity = 0;
    if (!checked_mul(parsed.idat_bytes, kMaxDeflateRatio, capacity) || capacity + 1024 < size)
        return fail({Error::StreamTooShort, "IDAT stream too short: " + std::to_string(parsed.idat_bytes) +
                                                " bytes cannot hold the " + std::to_string(size) +
                                                " bytes the image needs"});
    if (auto f = check_zlib_header(parsed)) return fail(std::move(*f));

    DecodeResult result;
    if (auto f = h.color_type == kRgba && h.depth == 8 && !h.interlaced ? decode_rgba_in_place(parsed, size, result.image)
                                                                         : decode_via_buffer(parsed, size, result.image))
        return fail(std::move(*f));
    result.image.width = h.width;
    result.image.height = h.height;
    return result;
}

}  // namespace orv::png
