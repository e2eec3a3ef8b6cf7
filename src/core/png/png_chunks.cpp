// The chunk validators: IHDR, PLTE and tRNS read and checked, the chunk order, a chunk's head.
#include "png_chunks.h"

#include <cstring>

namespace orv::png {

// Adds up, for each pass, its rows times one filter byte plus the pixels packed into whole bytes.
// Ten pixels of 1 bit take 10 bits, so 2 bytes, and 3 with the filter byte. Nothing is returned
// when a step overflows 64 bits.
std::optional<std::uint64_t> inflated_size(const Header& h) {
    std::uint64_t total = 0;
    auto add_pass = [&](std::uint32_t w, std::uint32_t rows) {
        // A pass without pixels has no rows and so no filter bytes. Small interlaced images have
        // such passes: at 1 x 1 only the first holds a pixel.
        if (w == 0 || rows == 0) return true;
        std::uint64_t row = 0, bytes = 0;
        // `row` holds the bits first and then the bytes. Rounding up by quotient and remainder
        // avoids adding 7 to the bits, which could overflow.
        return checked_mul(w, h.bits_per_pixel(), row) && checked_add(row / 8 + (row % 8 != 0), 1, row) &&
               checked_mul(row, rows, bytes) && checked_add(total, bytes, total);
    };
    if (!h.interlaced) return add_pass(h.width, h.height) ? std::optional(total) : std::nullopt;
    for (const Pass& p : adam7_passes(h.width, h.height))
        if (!add_pass(p.width, p.height)) return std::nullopt;
    return total;
}

namespace {

// A count with its thousands grouped, as people read large numbers: 268,435,456.
std::string grouped(std::uint64_t n) {
    const std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three: in 1234567
        // before the 2 and the 5, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// The caller's limits, each named with the figure the image needs when it is over one: the
// width and the height in pixels, then the two buffers the decoder allocates, each up to
// max_bytes: the pixels as RGBA, and the row data (the rows as stored, every row of every
// pass with its filter byte) that the compressed data inflates into.
std::optional<Failure> check_limits(const Header& h, const Limits& limits) {
    const std::string size = "image size " + std::to_string(h.width) + " x " + std::to_string(h.height);
    const auto over = [&](const std::string& what, const std::string& limit) {
        return Failure{Error::TooLarge, size + " " + what + ", over the limit of " + limit};
    };
    if (h.width > limits.max_width)
        return over("is " + grouped(h.width) + " pixels wide", grouped(limits.max_width) + " pixels");
    if (h.height > limits.max_height)
        return over("is " + grouped(h.height) + " pixels high", grouped(limits.max_height) + " pixels");
    // An empty `needed` stands for a count that overflowed, and is over the limit whatever the
    // limit is.
    const auto over_bytes = [&](std::optional<std::uint64_t> needed, const std::string& of_what) -> std::optional<Failure> {
        if (needed && *needed <= limits.max_bytes) return std::nullopt;
        return over("needs " + (needed ? grouped(*needed) : "more than 2^64") + " bytes of " + of_what,
                    grouped(limits.max_bytes) + " bytes for one buffer");
    };
    std::uint64_t rgba_bytes = 0;
    // The width is widened before the multiplication; in 32 bits 65536 x 65536 would wrap to 0 and
    // pass the limit.
    const bool rgba_counted = checked_mul(std::uint64_t{h.width} * h.height, 4, rgba_bytes);
    if (auto failure = over_bytes(rgba_counted ? std::optional(rgba_bytes) : std::nullopt, "RGBA pixels")) return failure;
    return over_bytes(inflated_size(h), "row data (each row with its filter byte)");
}

// Both values are raw bytes from the file, so the type may be none of the five named here; the
// default refuses it.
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

// The length is checked before `d` is read, as the fields reach up to d[12]. `h` is filled in
// along the way, so after a failure it may hold refused values.
std::optional<Failure> read_header(const std::uint8_t* d, std::uint32_t length, const Limits& limits, Header& h) {
    if (length != 13)
        return Failure{Error::BadHeaderLength, "IHDR length is " + std::to_string(length) + ", not 13"};
    h.width = be32(d);
    h.height = be32(d + 4);
    h.depth = d[8];
    h.color_type = d[9];
    const std::string size = std::to_string(h.width) + " x " + std::to_string(h.height);
    // The chunk length limit serves here as the limit of each side too, both being 2^31-1.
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
    // Has to be set before check_limits, which through inflated_size counts the rows of an
    // interlaced image differently.
    h.interlaced = d[12] == 1;

    return check_limits(h, limits);
}

std::optional<Failure> read_palette(const std::uint8_t* d, std::uint32_t length, Parsed& p) {
    const Header& h = p.header;
    if (h.color_type == kGray || h.color_type == kGrayAlpha)
        return Failure{Error::BadPalette, "PLTE is not allowed for colour type " + std::to_string(h.color_type)};
    // An empty palette is refused, so after success palette_size is at least 1.
    if (length == 0 || length % 3 != 0)
        return Failure{Error::BadPalette, "PLTE length " + std::to_string(length) + " is not a positive multiple of 3"};
    const unsigned entries = length / 3;
    // A palette image can't have more entries than its pixels can index: at depth 4 that is 16, or
    // 48 bytes. For the RGB types the bound is 256.
    const unsigned allowed = h.color_type == kPalette ? 1u << h.depth : 256;
    if (entries > allowed)
        return Failure{Error::BadPalette, "PLTE has " + std::to_string(entries) + " entries, more than " +
                                              std::to_string(allowed) + " allowed at bit depth " +
                                              std::to_string(h.depth)};
    // Three bytes in the file become four in the table. The alpha starts opaque, and
    // read_transparency may lower it later.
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
    // The gray and RGB keys have one exact length each, tested before any byte of `d` is read.
    auto wrong_length = [&](unsigned expected) {
        return Failure{Error::BadTransparency, "tRNS length " + std::to_string(length) + " for colour type " +
                                                   std::to_string(h.color_type) + ", expected " +
                                                   std::to_string(expected)};
    };
    switch (h.color_type) {
        case kGray:
            if (length != 2) return wrong_length(2);
            // Two bytes, high one first: 1 and 2 make 258. The key is stored as written, not
            // scaled to the bit depth.
            p.colors.key[0] = static_cast<std::uint16_t>((d[0] << 8) | d[1]);
            p.colors.has_key = true;
            return std::nullopt;
        case kRgb:
            if (length != 6) return wrong_length(6);
            for (int i = 0; i < 3; ++i) p.colors.key[i] = static_cast<std::uint16_t>((d[2 * i] << 8) | d[2 * i + 1]);
            p.colors.has_key = true;
            return std::nullopt;
        case kPalette:
            // The entries must exist before their alpha is set. A size of 0 means PLTE has not
            // been read, as read_palette refuses an empty one.
            if (p.colors.palette_size == 0) return Failure{Error::MisplacedChunk, "tRNS comes before PLTE"};
            if (length > p.colors.palette_size)
                return Failure{Error::BadTransparency, "tRNS has " + std::to_string(length) + " entries, the palette " +
                                                           std::to_string(p.colors.palette_size)};
            // There may be fewer alphas than entries: with 2 for a palette of 4, entries 0 and 1
            // take them and 2 and 3 stay at 255.
            for (unsigned i = 0; i < length; ++i) p.colors.palette[i * 4 + 3] = d[i];
            return std::nullopt;
        // Gray with alpha and RGBA end here: their pixels carry their own alpha.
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

}  // namespace

// The name is judged first, and a bad one is reported by the chunk's offset instead of its name.
std::optional<Failure> check_chunk_head(const ChunkHead& c) {
    if (!valid_chunk_name(reinterpret_cast<const std::uint8_t*>(c.name)))
        return Failure{Error::BadChunkName, "chunk at offset " + std::to_string(c.offset) + " has an invalid name"};
    if (c.length > kMaxChunkLength)
        return Failure{Error::ChunkTooLong, c.where() + ": length " + std::to_string(c.length) + " is over 2^31-1"};
    return std::nullopt;
}

// Takes the chunks one at a time in file order, with `p` carrying what has been seen from call to
// call. `body` must hold c.length bytes. `at_end` is set only at an accepted IEND and is otherwise
// left as it was.
std::optional<Failure> accept_chunk(const ChunkHead& c, const std::uint8_t* body, const Limits& limits, Parsed& p,
                                    bool& at_end) {
    // Past this line every chunk but IHDR can rely on p.header having been read.
    if (!p.have_header && !c.is("IHDR")) return Failure{Error::HeaderNotFirst, c.where() + " comes before IHDR"};
    const bool is_data = c.is("IDAT");
    // Any other chunk after the first IDAT ends the run of data, even one that is ignored below.
    // In IDAT, tEXt, IDAT the second sets data_done and the third is refused.
    if (!is_data && p.have_data) p.data_done = true;

    std::optional<Failure> failure;
    if (c.is("IHDR")) {
        if (p.have_header) return Failure{Error::DuplicateHeader, c.where() + ": second IHDR"};
        p.have_header = true;
        // Returns directly, so header failures go without the chunk's position that the last lines
        // add for PLTE and tRNS.
        return read_header(body, c.length, limits, p.header);
    } else if (c.is("PLTE")) {
        if (p.have_palette || p.have_data)
            return Failure{Error::MisplacedChunk, c.where() + ": PLTE " + (p.have_palette ? "repeated" : "after IDAT")};
        p.have_palette = true;
        failure = read_palette(body, c.length, p);
    } else if (c.is("tRNS")) {
        // Order against PLTE matters only for palette images, and read_transparency checks it
        // there.
        if (p.have_trns || p.have_data)
            return Failure{Error::MisplacedChunk, c.where() + ": tRNS " + (p.have_trns ? "repeated" : "after IDAT")};
        p.have_trns = true;
        failure = read_transparency(body, c.length, p);
    } else if (is_data) {
        if (p.data_done) return Failure{Error::DataNotConsecutive, c.where() + ": IDAT chunks are not consecutive"};
        // The palette has to come before the data, since a PLTE after IDAT is refused above.
        if (p.header.color_type == kPalette && !p.have_palette)
            return Failure{Error::MissingPalette, c.where() + ": colour type 3 without PLTE"};
        p.have_data = true;
        // Only the total of compressed bytes is kept here; the data itself is not looked at.
        p.idat_bytes += c.length;
    } else if (c.is("IEND")) {
        if (!p.have_data) return Failure{Error::MissingData, "no IDAT chunk before IEND"};
        at_end = true;
    } else if (c.name[0] >= 'A' && c.name[0] <= 'Z') {
        // A capital first letter marks a chunk the image can't be read without. One with a small
        // letter falls through and is accepted without being read.
        return Failure{Error::UnknownCriticalChunk, c.where() + ": unknown critical chunk"};
    }
    if (failure) failure->message = c.where() + ": " + failure->message;
    return failure;
}

}  // namespace orv::png
