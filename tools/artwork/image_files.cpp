/*
 * Builds complete PNG and icon files in memory by appending bytes to a vector, writing numbers
 * byte by byte so the result does not depend on the host's byte order. For a PNG, the rows are
 * filtered, compressed as one stream and wrapped in chunks that carry their own length and
 * checksum. For an icon, the image bodies are built first, some of them through the PNG encoder,
 * because the directory ahead of them has to state their sizes and offsets. Input of the wrong
 * size is rejected with an exception.
 */
#include "image_files.h"

#include <zlib.h>

#include <cstdlib>
#include <stdexcept>

namespace artwork {
namespace {

// Low byte first, as the icon directory and bitmap header need; PNG fields use the big-endian
// helpers instead.
void put_le16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put_le32(Bytes& out, std::uint32_t v) {
    put_le16(out, static_cast<std::uint16_t>(v));
    put_le16(out, static_cast<std::uint16_t>(v >> 16));
}

// Appends length, type, data and checksum. The length counts the data alone, so an empty chunk
// still takes 12 bytes.
void put_chunk(Bytes& out, const std::string& type, std::span<const std::uint8_t> data) {
    if (type.size() != 4) throw std::logic_error("PNG chunk type must have four letters: " + type);
    put_be32(out, static_cast<std::uint32_t>(data.size()));
    // Taken after the length is written, because the checksum covers the type and data but not the
    // length.
    const std::size_t start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, out.data() + start, static_cast<uInt>(out.size() - start));
    put_be32(out, static_cast<std::uint32_t>(crc));
}

// Returns whichever of left (a), above (b) and upper left (c) lies nearest to a + b - c. With 10,
// 20 and 12 the estimate is 18, the distances are 8, 2 and 6, and 20 is returned. Ties must go to
// a, then b, then c, since a decoder repeats the same choice.
std::uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
    if (pb <= pc) return static_cast<std::uint8_t>(b);
    return static_cast<std::uint8_t>(c);
}

// Filters every row and returns the bytes to be compressed (filter type + row).
Bytes filter_rows(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgba) {
    constexpr std::size_t bpp = 4;
    const std::size_t stride = static_cast<std::size_t>(width) * bpp;
    // Stands in for the row above the first one, which the filters treat as all zeros.
    const Bytes zero_row(stride, 0);
    Bytes out;
    out.reserve((stride + 1) * height);
    Bytes candidate(stride);
    Bytes best(stride);
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = rgba.data() + y * stride;
        const std::uint8_t* up = y > 0 ? row - stride : zero_row.data();
        // A negative cost means no candidate yet, so filter 0 is accepted first and best is filled
        // for every row.
        long best_cost = -1;
        std::uint8_t best_type = 0;
        for (std::uint8_t type = 0; type < 5; ++type) {
            long cost = 0;
            for (std::size_t i = 0; i < stride; ++i) {
                // The left neighbour is the same channel of the previous pixel, four bytes back,
                // and counts as 0 for the first pixel.
                const int a = i >= bpp ? row[i - bpp] : 0;
                const int b = up[i];
                const int c = i >= bpp ? up[i - bpp] : 0;
                int predicted = 0;
                switch (type) {
                    case 1: predicted = a; break;
                    case 2: predicted = b; break;
                    case 3: predicted = (a + b) / 2; break;
                    case 4: predicted = paeth(a, b, c); break;
                    default: break;
                }
                // The difference wraps modulo 256 and a decoder adds it back the same way: 5
                // predicted as 10 is stored as 251, which costs 5 below.
                const auto v = static_cast<std::uint8_t>(row[i] - predicted);
                candidate[i] = v;
                cost += v < 128 ? v : 256 - v;
            }
            if (best_cost < 0 || cost < best_cost) {
                best_cost = cost;
                best_type = type;
                // Swapping saves a copy; the old bytes left in candidate are overwritten in full
                // by the next filter.
                best.swap(candidate);
            }
        }
        out.push_back(best_type);
        out.insert(out.end(), best.begin(), best.end());
    }
    return out;
}

}  // namespace

void put_be32(Bytes& out, std::uint32_t v) {
    put_be16(out, static_cast<std::uint16_t>(v >> 16));
    put_be16(out, static_cast<std::uint16_t>(v));
}

void put_be16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

Bytes encode_png(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgba,
                 std::span<const PngChunk> extra_chunks) {
    // Widening before multiplying keeps the product from being formed in 32 bits.
    if (rgba.size() != static_cast<std::size_t>(width) * height * 4) {
        throw std::invalid_argument("pixel buffer does not match the image size");
    }
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

    Bytes header;
    put_be32(header, width);
    put_be32(header, height);
    header.push_back(8);  // bit depth
    header.push_back(6);  // colour type: RGBA
    header.push_back(0);  // compression method
    header.push_back(0);  // filter method
    header.push_back(0);  // no interlace
    put_chunk(out, "IHDR", header);

    for (const PngChunk& chunk : extra_chunks) put_chunk(out, chunk.type, chunk.data);

    const Bytes filtered = filter_rows(width, height, rgba);
    // compressBound gives the worst-case size, so the buffer cannot be too short. compress2 then
    // replaces packed_size with the real length, to which the buffer is cut before it becomes a
    // chunk.
    uLongf packed_size = compressBound(static_cast<uLong>(filtered.size()));
    Bytes packed(packed_size);
    if (compress2(packed.data(), &packed_size, filtered.data(), static_cast<uLong>(filtered.size()), 9) != Z_OK) {
        throw std::runtime_error("zlib could not compress the image data");
    }
    packed.resize(packed_size);
    put_chunk(out, "IDAT", packed);
    put_chunk(out, "IEND", {});
    return out;
}

Bytes encode_ico(std::span<const IconImage> images) {
    std::vector<Bytes> bodies;
    for (const IconImage& image : images) {
        const std::uint32_t n = image.size;
        // The upper limit also keeps the 32-bit size sums below from overflowing.
        if (n == 0 || n > 256 || image.rgba.size() != static_cast<std::size_t>(n) * n * 4) {
            throw std::invalid_argument("bad icon image");
        }
        if (image.as_png) {
            bodies.push_back(encode_png(n, n, image.rgba));
            continue;
        }
        // Mask rows hold one bit per pixel and are padded to whole 32-bit words: 16 pixels take 4
        // bytes, 48 take 8.
        const std::uint32_t mask_stride = (n + 31) / 32 * 4;
        const std::uint32_t pixel_bytes = n * n * 4;
        Bytes dib;
        put_le32(dib, 40);         // biSize
        put_le32(dib, n);          // biWidth
        put_le32(dib, 2 * n);      // biHeight: colour rows and mask rows
        put_le16(dib, 1);          // biPlanes
        put_le16(dib, 32);         // biBitCount
        put_le32(dib, 0);          // biCompression: uncompressed RGB
        put_le32(dib, pixel_bytes + mask_stride * n);  // biSizeImage
        put_le32(dib, 0);          // biXPelsPerMeter
        put_le32(dib, 0);          // biYPelsPerMeter
        put_le32(dib, 0);          // biClrUsed
        put_le32(dib, 0);          // biClrImportant
        for (std::uint32_t row = 0; row < n; ++row) {
            // Bitmap rows run bottom to top, so the first one written is the picture's last. The
            // mask loop below must flip in the same way to stay aligned with the colours.
            const std::uint8_t* src = image.rgba.data() + static_cast<std::size_t>(n - 1 - row) * n * 4;
            for (std::uint32_t x = 0; x < n; ++x) {
                dib.push_back(src[x * 4 + 2]);
                dib.push_back(src[x * 4 + 1]);
                dib.push_back(src[x * 4 + 0]);
                dib.push_back(src[x * 4 + 3]);
            }
        }
        for (std::uint32_t row = 0; row < n; ++row) {
            const std::uint8_t* src = image.rgba.data() + static_cast<std::size_t>(n - 1 - row) * n * 4;
            Bytes mask(mask_stride, 0);
            for (std::uint32_t x = 0; x < n; ++x) {
                // The leftmost pixel is the highest bit of its byte: x = 10 sets 0x20 in byte 1.
                if (src[x * 4 + 3] == 0) mask[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
            dib.insert(dib.end(), mask.begin(), mask.end());
        }
        bodies.push_back(std::move(dib));
    }

    Bytes out;
    put_le16(out, 0);  // reserved
    put_le16(out, 1);  // resource type: icon
    put_le16(out, static_cast<std::uint16_t>(images.size()));
    // The first body starts after the 6-byte header and one 16-byte entry per image, so at 86 for
    // five images.
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const std::uint32_t n = images[i].size;
        // One byte cannot hold 256, so the format writes that size as 0.
        out.push_back(static_cast<std::uint8_t>(n == 256 ? 0 : n));  // width
        out.push_back(static_cast<std::uint8_t>(n == 256 ? 0 : n));  // height
        out.push_back(0);                                            // no palette
        out.push_back(0);                                            // reserved
        put_le16(out, 1);                                            // colour planes
        put_le16(out, 32);                                           // bits per pixel
        put_le32(out, static_cast<std::uint32_t>(bodies[i].size()));
        put_le32(out, offset);
        offset += static_cast<std::uint32_t>(bodies[i].size());
    }
    // Bodies must follow in the order of their entries, without gaps, or the offsets above would
    // be wrong.
    for (const Bytes& body : bodies) out.insert(out.end(), body.begin(), body.end());
    return out;
}

}  // namespace artwork
