// Fill, scale and blend. Scaling is separable: each output pixel is a weighted sum of the
// source pixels under a tent filter as wide as one output pixel (at least one source pixel),
// so enlarging is bilinear and reducing averages every source pixel it covers. Colours are
// scaled premultiplied by alpha, so transparent pixels lend no colour to their neighbours.
// A reduction by 2x or more first takes a box-filtered halving of the picture (kept with it,
// made once) that is within 2x of the target, so the tent filter reads a few source pixels
// per output pixel whatever the reduction.
#include "raster.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orv::raster {

namespace {

constexpr int kWeightBits = 14;    // the taps' weights sum to 1 << kWeightBits
constexpr int kFractionBits = 7;   // of the channels between the two passes

struct Taps {
    std::vector<int> first;    // first source index of each output pixel
    std::vector<int> count;    // number of taps of each output pixel
    std::vector<int> weights;  // count[i] weights per output pixel, summing to 1 << kWeightBits
    // The same weights two to an entry (low and high 16 bits) for the multiply-adds of the
    // SIMD passes, (count[i] + 1) / 2 entries per output pixel.
    std::vector<std::uint32_t> pairs;
    int max_count = 0;
};

Taps make_taps(int source, int dest) {
    Taps t;
    const double scale = double(source) / dest;
    const double support = std::max(1.0, scale), inverse_support = 1.0 / support;
    const int widest = int(std::ceil(2 * support)) + 2;
    t.first.reserve(std::size_t(dest));
    t.count.reserve(std::size_t(dest));
    t.weights.reserve(std::size_t(dest) * std::size_t(widest));
    t.pairs.reserve(std::size_t(dest) * std::size_t(widest / 2 + 1));
    std::vector<double> w(std::size_t(widest) + 1);
    for (int i = 0; i < dest; ++i) {
        const double center = (i + 0.5) * scale - 0.5;
        int lo = int(std::floor(center - support)) + 1, hi = int(std::ceil(center + support)) - 1;
        lo = std::max(lo, 0);
        hi = std::min(hi, source - 1);
        int n = 0;
        double sum = 0;
        for (int j = lo; j <= hi; ++j) {
            const double v = std::max(0.0, 1.0 - std::abs(j - center) * inverse_support);
            w[std::size_t(n++)] = v;
            sum += v;
        }
        if (sum <= 0) {  // the tent falls between pixels at an edge: take the nearest one
            lo = hi = std::clamp(int(std::lround(center)), 0, source - 1);
            w[0] = 1.0;
            n = 1;
            sum = 1.0;
        }
        // Integer weights that sum exactly to one, the rounding error put on the largest tap.
        int total = 0, largest = 0;
        const std::size_t base = t.weights.size();
        const double unit = (1 << kWeightBits) / sum;
        for (int k = 0; k < n; ++k) {
            const int v = int(w[std::size_t(k)] * unit + 0.5);
            t.weights.push_back(v);
            total += v;
            if (v > t.weights[base + std::size_t(largest)]) largest = k;
        }
        t.weights[base + std::size_t(largest)] += (1 << kWeightBits) - total;
        // An even number of taps where the source allows it (a zero weight on a neighbour),
        // so that the SIMD passes take them two at a time with no odd one left over.
        if (n % 2) {
            if (lo + n < source) {
                t.weights.push_back(0);
                ++n;
            } else if (lo > 0) {
                t.weights.insert(t.weights.begin() + std::ptrdiff_t(base), 0);
                --lo;
                ++n;
            }
        }
        for (int k = 0; k < n; k += 2) {
            const std::uint32_t a = std::uint32_t(t.weights[base + std::size_t(k)]);
            const std::uint32_t b = k + 1 < n ? std::uint32_t(t.weights[base + std::size_t(k) + 1]) : 0;
            t.pairs.push_back(a | b << 16);
        }
        t.first.push_back(lo);
        t.count.push_back(n);
        t.max_count = std::max(t.max_count, n);
    }
    return t;
}

std::uint32_t premultiply(const std::uint8_t* p) {
    const unsigned a = p[3];
    // (c * a + 127) / 255 without the division: exact for every c and a (checked exhaustively).
    auto mul = [a](unsigned c) {
        const unsigned t = c * a + 128;
        return (t + (t >> 8)) >> 8;
    };
    return (a << 24) | (mul(p[0]) << 16) | (mul(p[1]) << 8) | mul(p[2]);
}

// dst = src + dst * (255 - alpha) / 255, per channel, for a premultiplied source pixel.
std::uint32_t over(std::uint32_t src, std::uint32_t dst) {
    const unsigned inv = 255 - (src >> 24);
    if (inv == 0) return src & 0xffffff;
    auto channel = [&](int shift) {
        const unsigned d = (dst >> shift) & 0xff;
        const unsigned t = d * inv + 128;
        return (((src >> shift) & 0xff) + ((t + (t >> 8)) >> 8)) << shift;
    };
    return channel(16) | channel(8) | channel(0);
}

// Blends n premultiplied pixels over a row of the target. Transparent pixels are skipped and
// opaque ones copied, four at a time where SSE2 is available; the rest go through over(),
// whose arithmetic the SIMD blend repeats exactly in 16-bit lanes.
void blend_row(const std::uint32_t* src, std::uint32_t* dst, int n) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), alpha = _mm_set1_epi32(int(0xff000000u));
    const __m128i ff = _mm_set1_epi16(0xff), round = _mm_set1_epi16(128);
    for (; x + 4 <= n; x += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alpha), alpha));
        if (opaque == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_andnot_si128(alpha, s));
            continue;
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xffff) continue;
        __m128i* out = reinterpret_cast<__m128i*>(dst + x);
        const __m128i d = _mm_loadu_si128(out);
        auto half = [&](__m128i s16, __m128i d16) {
            __m128i inv = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xff), 0xff);  // alpha in all four lanes
            inv = _mm_sub_epi16(ff, inv);
            const __m128i t = _mm_add_epi16(_mm_mullo_epi16(d16, inv), round);
            return _mm_add_epi16(s16, _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8));
        };
        const __m128i lo = half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(out, _mm_andnot_si128(alpha, _mm_packus_epi16(lo, hi)));
    }
#endif
    for (; x < n; ++x)
        if (src[x] >> 24) dst[x] = over(src[x], dst[x]);
}

// One output row of the vertical pass: the weighted sum of `taps` rows of `lanes` 16-bit
// channels (7 fraction bits), rounded to 8 bits and packed into pixels.
void vertical_taps(const std::uint16_t* const* rows, std::size_t lanes, const int* w, int taps, std::uint32_t* acc,
                   std::uint32_t* out) {
    constexpr int kShift = kWeightBits + kFractionBits;
    std::size_t i = 0;
#if defined(__SSE2__)
    // Eight channels (two pixels) at a time, two taps per multiply-add.
    for (; i + 8 <= lanes; i += 8) {
        __m128i lo = _mm_set1_epi32(1 << (kShift - 1)), hi = lo;
        for (int k = 0; k < taps; k += 2) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + i));
            const bool pair = k + 1 < taps;
            const __m128i b = pair ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k + 1] + i))
                                   : _mm_setzero_si128();
            const __m128i weights = _mm_set1_epi32(int(std::uint32_t(w[k]) | std::uint32_t(pair ? w[k + 1] : 0) << 16));
            lo = _mm_add_epi32(lo, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), weights));
            hi = _mm_add_epi32(hi, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), weights));
        }
        lo = _mm_srli_epi32(lo, kShift);
        hi = _mm_srli_epi32(hi, kShift);
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(lo, hi), _mm_setzero_si128());
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i / 4), bytes);
    }
#endif
    const std::size_t start = i;
    std::fill(acc + start, acc + lanes, 1u << (kShift - 1));
    for (int k = 0; k < taps; ++k) {
        const std::uint16_t* row = rows[k];
        for (std::size_t j = start; j < lanes; ++j) acc[j] += std::uint32_t(row[j]) * std::uint32_t(w[k]);
    }
    for (std::size_t j = start; j < lanes; j += 4) {
        std::uint32_t p = 0;
        for (int c = 0; c < 4; ++c) p |= std::min<std::uint32_t>(acc[j + c] >> kShift, 255) << (8 * c);
        out[j / 4] = p;
    }
}

// One row of the horizontal pass: each output pixel the weighted sum of its taps, as 16-bit
// channels with 7 fraction bits (B, G, R, A as in memory).
void horizontal_taps(const std::uint32_t* src, const Taps& t, int width, std::uint16_t* out) {
    constexpr int kShift = kWeightBits - kFractionBits;
    const int* w = t.weights.data();
#if defined(__SSE2__)
    // A pixel's four channels in 16-bit lanes, two taps per multiply-add (weights fit 16 bits).
    (void)w;
    const __m128i zero = _mm_setzero_si128(), round = _mm_set1_epi32(1 << (kShift - 1));
    const std::uint32_t* pairs = t.pairs.data();
    for (int x = 0; x < width; ++x, out += 4) {
        const std::uint32_t* s = src + t.first[x];
        const int n = t.count[x];
        __m128i acc = round;
        int k = 0;
        for (; k + 2 <= n; k += 2) {
            const __m128i two = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + k)), zero);
            // the channels of taps k and k + 1 interleaved, each pair against its two weights
            const __m128i mixed = _mm_unpacklo_epi16(two, _mm_srli_si128(two, 8));
            acc = _mm_add_epi32(acc, _mm_madd_epi16(mixed, _mm_set1_epi32(int(*pairs++))));
        }
        if (k < n) {
            const __m128i one = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(s[k])), zero), zero);
            acc = _mm_add_epi32(acc, _mm_madd_epi16(one, _mm_set1_epi32(int(*pairs++))));
        }
        const __m128i v = _mm_srli_epi32(acc, kShift);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packs_epi32(v, zero));
    }
#else
    for (int x = 0; x < width; ++x, out += 4) {
        std::uint32_t acc[4] = {};
        const std::uint32_t* s = src + t.first[x];
        for (int k = 0; k < t.count[x]; ++k, ++w)
            for (int c = 0; c < 4; ++c) acc[c] += ((s[k] >> (8 * c)) & 0xff) * std::uint32_t(*w);
        for (int c = 0; c < 4; ++c) out[c] = std::uint16_t((acc[c] + (1u << (kShift - 1))) >> kShift);
    }
#endif
}

// The average of four premultiplied pixels, rounded, per channel. A colour never exceeds its
// alpha in any of them, so it does not in the average either.
std::uint32_t average4(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    constexpr std::uint32_t kEven = 0x00ff00ff;
    const std::uint32_t lo = (a & kEven) + (b & kEven) + (c & kEven) + (d & kEven) + 0x00020002;
    const std::uint32_t hi = ((a >> 8) & kEven) + ((b >> 8) & kEven) + ((c >> 8) & kEven) + ((d >> 8) & kEven) + 0x00020002;
    return ((lo >> 2) & kEven) | (((hi >> 2) & kEven) << 8);
}

// A 2x box reduction of w x h pixels to (w + 1) / 2 x (h + 1) / 2; an odd last column or row
// is averaged with itself.
std::vector<std::uint32_t> halve(const std::uint32_t* src, int w, int h) {
    const int hw = (w + 1) / 2, hh = (h + 1) / 2;
    std::vector<std::uint32_t> out(std::size_t(hw) * hh);
    for (int y = 0; y < hh; ++y) {
        const std::uint32_t* r0 = src + std::size_t(2 * y) * w;
        const std::uint32_t* r1 = 2 * y + 1 < h ? r0 + w : r0;
        std::uint32_t* o = out.data() + std::size_t(y) * hw;
        for (int x = 0; x < hw; ++x) {
            const int x0 = 2 * x, x1 = std::min(2 * x + 1, w - 1);
            o[x] = average4(r0[x0], r0[x1], r1[x0], r1[x1]);
        }
    }
    return out;
}

}  // namespace

void PixelBuffer::resize(int w, int h) {
    width = w;
    height = h;
    pixels.resize(std::size_t(w) * std::size_t(h));
}

Rect fit_rect(int picture_width, int picture_height, int area_width, int area_height) {
    if (picture_width <= 0 || picture_height <= 0 || area_width <= 0 || area_height <= 0) return {};
    // Compare aspect ratios in 64 bits: the picture fills the width when it is relatively wider.
    const long long pw = picture_width, ph = picture_height;
    if (pw * area_height >= ph * area_width)
        return {0, 0, area_width, int(ph * area_width / pw)};
    return {0, 0, int(pw * area_height / ph), area_height};
}

void fill(PixelBuffer& target, Rect area, std::uint32_t rgb) {
    area.left = std::max(area.left, 0);
    area.top = std::max(area.top, 0);
    area.right = std::min(area.right, target.width);
    area.bottom = std::min(area.bottom, target.height);
    if (area.empty()) return;
    const std::uint32_t colour = rgb & 0xffffff;
    for (int y = area.top; y < area.bottom; ++y) {
        std::uint32_t* row = target.pixels.data() + std::size_t(y) * target.width;
        int x = area.left;
#if defined(__SSE2__)
        // Four pixels per store: the compiler leaves std::fill of 32-bit values scalar at -O2.
        const __m128i four = _mm_set1_epi32(int(colour));
        for (; x + 4 <= area.right; x += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), four);
#endif
        std::fill(row + x, row + area.right, colour);
    }
}

ScaledPicture::ScaledPicture(const png::Image& picture)
    : source_width_(int(picture.width)), source_height_(int(picture.height)), source_(picture.rgba.size() / 4) {
    for (std::size_t i = 0; i < source_.size(); ++i) source_[i] = premultiply(&picture.rgba[i * 4]);
}

const ScaledPicture::Level& ScaledPicture::level_for(int width, int height) {
    static const Level none{0, 0, {}};
    // The smallest halving still at least as large as the target on both axes.
    int w = source_width_, h = source_height_, k = 0;
    while (w / 2 >= width && h / 2 >= height && w > 1 && h > 1) {
        w = (w + 1) / 2, h = (h + 1) / 2;
        ++k;
    }
    if (k == 0) return none;
    while (int(levels_.size()) < k) {
        const bool first = levels_.empty();
        const int sw = first ? source_width_ : levels_.back().width, sh = first ? source_height_ : levels_.back().height;
        std::vector<std::uint32_t> pixels = halve(first ? source_.data() : levels_.back().pixels.data(), sw, sh);
        levels_.push_back({(sw + 1) / 2, (sh + 1) / 2, std::move(pixels)});
    }
    return levels_[std::size_t(k) - 1];
}

void ScaledPicture::rescale(int width, int height, const std::function<void(int, const std::uint32_t*)>& blend_into) {
    const Level& level = level_for(width, height);
    const bool halved = !level.pixels.empty();
    const int sw = halved ? level.width : source_width_, sh = halved ? level.height : source_height_;
    const std::uint32_t* source = halved ? level.pixels.data() : source_.data();
    const Taps across = make_taps(sw, width);
    const Taps down = make_taps(sh, height);
    // Horizontal pass into 16-bit channels with 7 fraction bits (at most 255 << 7, so they also
    // fit the signed lanes of the SIMD vertical pass), B, G, R, A per pixel as in memory. Rows
    // are made as the vertical pass first needs them, each once, into a ring as deep as the
    // widest vertical tap: the taps' source rows only move forward.
    const std::size_t lanes = std::size_t(width) * 4;
    const int ring = down.max_count;
    std::vector<std::uint16_t> wide(lanes * std::size_t(ring));
    std::vector<const std::uint16_t*> rows(static_cast<std::size_t>(ring));
    int next_row = 0;  // the first source row not yet in the ring
    // Vertical pass, a whole output row at a time. Every weight is positive and each step
    // rounds the same way for every channel, so a colour never comes out above its alpha.
    scaled_.resize(std::size_t(width) * height);
    std::vector<std::uint32_t> acc(lanes);
    const int* w = down.weights.data();
    for (int y = 0; y < height; ++y) {
        const int first = down.first[y], count = down.count[y];
        next_row = std::max(next_row, first);
        for (; next_row < first + count; ++next_row)
            horizontal_taps(source + std::size_t(next_row) * sw, across, width,
                            wide.data() + std::size_t(next_row % ring) * lanes);
        for (int k = 0; k < count; ++k) rows[std::size_t(k)] = wide.data() + std::size_t((first + k) % ring) * lanes;
        std::uint32_t* scaled_row = scaled_.data() + std::size_t(y) * width;
        vertical_taps(rows.data(), lanes, w, count, acc.data(), scaled_row);
        w += count;
        // Blended while the row is still in the cache, rather than in a second pass.
        if (blend_into) blend_into(y, scaled_row);
    }
    scaled_width_ = width;
    scaled_height_ = height;
}

void ScaledPicture::draw(PixelBuffer& target, Rect dest) {
    if (dest.empty() || source_.empty()) return;
    const int x0 = std::max(dest.left, 0), x1 = std::min(dest.right, target.width);
    const int y0 = std::max(dest.top, 0), y1 = std::min(dest.bottom, target.height);
    if (dest.width() != scaled_width_ || dest.height() != scaled_height_) {
        rescale(dest.width(), dest.height(), [&](int row, const std::uint32_t* scaled_row) {
            const int y = dest.top + row;
            if (y < y0 || y >= y1 || x0 >= x1) return;
            blend_row(scaled_row + (x0 - dest.left), target.pixels.data() + std::size_t(y) * target.width + x0, x1 - x0);
        });
        return;
    }
    if (x0 >= x1) return;
    for (int y = y0; y < y1; ++y) {
        const std::uint32_t* src = scaled_.data() + std::size_t(y - dest.top) * scaled_width_ + (x0 - dest.left);
        blend_row(src, target.pixels.data() + std::size_t(y) * target.width + x0, x1 - x0);
    }
}

void render(const png::Image& picture, std::uint32_t face_rgb, int width, int height, PixelBuffer& out) {
    out.resize(width, height);
    fill(out, {0, 0, width, height}, face_rgb);
    ScaledPicture(picture).draw(out, fit_rect(int(picture.width), int(picture.height), width, height));
}

}  // namespace orv::raster
