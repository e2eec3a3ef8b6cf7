// Fill, scale and blend. Scaling is bilinear and separable: each output pixel's centre is
// mapped into the source and takes the two nearest source pixels on each axis, weighted by
// distance, the edge pixels repeated beyond the edge. A reduction by 2x or more starts from a
// box-filtered halving of the picture (kept with it, made once) that is within 2x of the
// target, so every source pixel still counts towards the result. When the height is reduced,
// source rows are mixed first, so the horizontal pass, which gathers and costs more per pixel,
// meets one row per output row instead of every source row. Colours are scaled premultiplied
// by alpha, so transparent pixels lend no colour to their neighbours.
#include "raster.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orv::raster {

namespace {

// Fraction bits of the channels between the two passes; the horizontal pass's two weights
// sum to 1 << kFractionBits, so its sums carry exactly that many without rounding.
constexpr int kFractionBits = 7;
constexpr int kRowRound = 1 << (kFractionBits - 1);
constexpr int kPairBits = 14;  // the two weights of a pair tap sum to 1 << kPairBits

// Sizes a scratch vector for n items. What it held is not kept; far more room than needed
// (left by a much larger window or draw) goes back, and so does the old room when it must
// grow, so that a large size once met is not held for the rest of the run, nor twice at once.
// Room is taken a quarter larger than asked, so that a live resize, growing a few pixels at
// a time, finds it mostly there.
template <class Vector> void size_scratch(Vector& v, std::size_t n) {
    if (n > v.capacity() || v.capacity() / 4 > n + 1024) {
        Vector().swap(v);
        v.reserve(n + n / 4);
    }
    v.resize(n);
}

// Taps that mix two source pixels (or rows), first and first + 1, always inside the source
// (first + 1 may be the padding pixel, with weight 0): the second weighs w and the first
// (1 << bits) - w. lay(words, w0, w1) writes an output pixel's `words` weight words in the
// layout its pass multiplies with.
template <class Samples, class Taps, class Lay>
void make_taps(const Samples& samples, int source, int bits, std::size_t words, Taps& taps, Lay&& lay) {
    const std::uint32_t one = 1u << bits;
    size_scratch(taps.first, samples.size());
    size_scratch(taps.weight, samples.size() * words);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        int first = samples[i].first;
        std::uint32_t w = (samples[i].frac + (1u << (15 - bits))) >> (16 - bits);
        if (first == source - 1 && source > 1) first -= 1, w = one;
        taps.first[i] = first;
        lay(&taps.weight[i * words], one - w, w);
    }
}

// Taps of the horizontal pass over 8-bit pixels, weights of kFractionBits. Four words per
// output pixel: the first weight twice in each of two words, then the second, so that one
// load gives a weight for each channel of the two source pixels as they lie in memory.
template <class Samples, class Taps>
void make_column_taps(const Samples& samples, int source, Taps& taps) {
    make_taps(samples, source, kFractionBits, 4, taps, [](std::uint32_t* four, std::uint32_t w0, std::uint32_t w1) {
        four[0] = four[1] = w0 * 0x10001u;
        four[2] = four[3] = w1 * 0x10001u;
    });
}

// Taps of a horizontal pass over 16-bit channels (after a vertical one), weights of
// kPairBits: one word per output pixel, the two weights as its low and high halves, for a
// multiply-add of the two pixels' channels interleaved.
template <class Samples, class Taps>
void make_pair_taps(const Samples& samples, int source, Taps& taps) {
    make_taps(samples, source, kPairBits, 1, taps,
              [](std::uint32_t* word, std::uint32_t w0, std::uint32_t w1) { *word = w0 | w1 << 16; });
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

#if defined(__SSE2__)
// Blends four premultiplied pixels s (their channels widened to 16 bits in s_lo and s_hi) over
// dst: all opaque are copied, all transparent skipped, and the rest repeat over()'s arithmetic
// exactly in 16-bit lanes.
inline void blend4(__m128i s, __m128i s_lo, __m128i s_hi, std::uint32_t* dst) {
    const __m128i zero = _mm_setzero_si128(), alpha = _mm_set1_epi32(int(0xff000000u));
    __m128i* out = reinterpret_cast<__m128i*>(dst);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alpha), alpha)) == 0xffff) {
        _mm_storeu_si128(out, _mm_andnot_si128(alpha, s));
        return;
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xffff) return;
    const __m128i d = _mm_loadu_si128(out);
    const __m128i ff = _mm_set1_epi16(0xff), round = _mm_set1_epi16(128);
    auto half = [&](__m128i s16, __m128i d16) {
        __m128i inv = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xff), 0xff);  // alpha in all four lanes
        inv = _mm_sub_epi16(ff, inv);
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(d16, inv), round);
        return _mm_add_epi16(s16, _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8));
    };
    const __m128i lo = half(s_lo, _mm_unpacklo_epi8(d, zero)), hi = half(s_hi, _mm_unpackhi_epi8(d, zero));
    _mm_storeu_si128(out, _mm_andnot_si128(alpha, _mm_packus_epi16(lo, hi)));
}
#endif

#if defined(__SSE2__)
// Four scaled pixels as 16-bit channels (two in lo, two in hi), packed and blended over dst.
inline void blend4_wide(__m128i lo, __m128i hi, std::uint32_t* dst) { blend4(_mm_packus_epi16(lo, hi), lo, hi, dst); }
#endif

// One premultiplied pixel blended over *dst.
inline void blend_pixel(std::uint32_t src, std::uint32_t* dst) {
    if (src >> 24) *dst = over(src, *dst);
}

// One row of the horizontal pass: each output pixel the weighted sum of its two taps, as 16-bit
// channels with kFractionBits fraction bits (B, G, R, A as in memory).
void horizontal_row(const std::uint32_t* src, const int* first, const std::uint32_t* weight, int width,
                    std::uint16_t* out) {
    int x = 0;
#if defined(__SSE2__)
    // Two output pixels per step: their four source pixels widened to 16 bits, multiplied by
    // their weights in place, and each output's two halves added.
    const __m128i zero = _mm_setzero_si128();
    auto pair_at = [&](int i) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + first[i])); };
    auto weights_of = [&](int i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(weight + std::size_t(i) * 4)); };
    for (; x + 2 <= width; x += 2) {
        const __m128i both = _mm_unpacklo_epi64(pair_at(x), pair_at(x + 1));
        const __m128i a = _mm_mullo_epi16(_mm_unpacklo_epi8(both, zero), weights_of(x));
        const __m128i b = _mm_mullo_epi16(_mm_unpackhi_epi8(both, zero), weights_of(x + 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + std::size_t(x) * 4),
                         _mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b)));
    }
#endif
    for (; x < width; ++x) {
        const std::uint32_t* s = src + first[x];
        const std::uint32_t w0 = weight[std::size_t(x) * 4] & 0xffff, w1 = weight[std::size_t(x) * 4 + 2] & 0xffff;
        for (int c = 0; c < 4; ++c)
            out[std::size_t(x) * 4 + std::size_t(c)] =
                std::uint16_t(((s[0] >> (8 * c)) & 0xff) * w0 + ((s[1] >> (8 * c)) & 0xff) * w1);
    }
}

// One row of the vertical pass: rows r0 and r1 (16-bit channels) mixed as r0 * (1 - frac) +
// r1 * frac, frac in 1/65536 (r1 is not read when frac is 0), rounded to 8 bits: width
// pixels, blended over the target row dst straight from registers.
void vertical_row(const std::uint16_t* r0, const std::uint16_t* r1, std::uint32_t frac, int width, std::uint32_t* dst) {
    const std::uint32_t keep = 65536 - frac;
    int x = 0;
#if defined(__SSE2__)
    // Four pixels (16 channels) per step, with the high halves of 16-bit products: no
    // widening to 32 bits, and the channels, at most 255 << 7, stay below 1 << 15.
    const __m128i zero = _mm_setzero_si128(), round = _mm_set1_epi16(kRowRound);
    const __m128i w0 = _mm_set1_epi16(short(keep)), w1 = _mm_set1_epi16(short(frac));
    auto load = [](const std::uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    auto mix = [&](__m128i a, __m128i b) {
        const __m128i v = frac ? _mm_add_epi16(_mm_mulhi_epu16(a, w0), _mm_mulhi_epu16(b, w1)) : a;
        return _mm_srli_epi16(_mm_add_epi16(v, round), kFractionBits);
    };
    for (; x + 4 <= width; x += 4) {
        const std::size_t i = std::size_t(x) * 4;
        const __m128i a0 = load(r0 + i), a1 = load(r0 + i + 8);
        const __m128i b0 = frac ? load(r1 + i) : a0, b1 = frac ? load(r1 + i + 8) : a1;
        // Transparent in both rows: nothing to blend, and nothing to work out.
        const __m128i any = _mm_or_si128(_mm_or_si128(a0, a1), _mm_or_si128(b0, b1));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) == 0xffff) continue;
        blend4_wide(mix(a0, b0), mix(a1, b1), dst + x);
    }
#endif
    for (int i = x; i < width; ++i) {
        std::uint32_t p = 0;
        for (int c = 0; c < 4; ++c) {
            const std::size_t lane = std::size_t(i) * 4 + std::size_t(c);
            const std::uint32_t v = frac ? ((r0[lane] * keep) >> 16) + ((r1[lane] * frac) >> 16) : r0[lane];
            p |= ((v + kRowRound) >> kFractionBits) << (8 * c);
        }
        blend_pixel(p, dst + i);
    }
}

// Two rows of 8-bit pixels mixed as r0 * w0 + r1 * w1 (w0 + w1 = 1 << kFractionBits) into n
// pixels of 16-bit channels with kFractionBits fraction bits, exactly.
void mix_rows(const std::uint32_t* r0, const std::uint32_t* r1, std::uint32_t w0, std::uint32_t w1, int n,
              std::uint16_t* out) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), a = _mm_set1_epi16(short(w0)), b = _mm_set1_epi16(short(w1));
    auto load = [](const std::uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    auto store = [&](int at, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(out + std::size_t(at) * 4), v); };
    for (; x + 4 <= n; x += 4) {
        const __m128i p = load(r0 + x), q = load(r1 + x);
        store(x, _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), a), _mm_mullo_epi16(_mm_unpacklo_epi8(q, zero), b)));
        store(x + 2, _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), a), _mm_mullo_epi16(_mm_unpackhi_epi8(q, zero), b)));
    }
#endif
    for (; x < n; ++x)
        for (int c = 0; c < 4; ++c)
            out[std::size_t(x) * 4 + std::size_t(c)] =
                std::uint16_t(((r0[x] >> (8 * c)) & 0xff) * w0 + ((r1[x] >> (8 * c)) & 0xff) * w1);
}

// The horizontal pass after a vertical one: each output pixel the weighted sum of its two taps
// in src (16-bit channels), rounded to 8 bits; width pixels, blended over the target row dst
// from registers.
void gather_row(const std::uint16_t* src, const int* first, const std::uint32_t* pair, int width, std::uint32_t* dst) {
    constexpr int kShift = kPairBits + kFractionBits;
    int x = 0;
#if defined(__SSE2__)
    // A pixel's two taps are one load; their channels interleaved meet the two weights in
    // one multiply-add.
    const __m128i round = _mm_set1_epi32(1 << (kShift - 1));
    auto one = [&](int i) {
        const __m128i two = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + std::size_t(first[i]) * 4));
        const __m128i mixed = _mm_unpacklo_epi16(two, _mm_srli_si128(two, 8));
        return _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(mixed, _mm_set1_epi32(int(pair[i]))), round), kShift);
    };
    for (; x + 4 <= width; x += 4)
        blend4_wide(_mm_packs_epi32(one(x), one(x + 1)), _mm_packs_epi32(one(x + 2), one(x + 3)), dst + x);
#endif
    for (int i = x; i < width; ++i) {
        const std::uint16_t* s = src + std::size_t(first[i]) * 4;
        const std::uint32_t w0 = pair[i] & 0xffff, w1 = pair[i] >> 16;
        std::uint32_t p = 0;
        for (int c = 0; c < 4; ++c) p |= ((s[c] * w0 + s[4 + c] * w1 + (1u << (kShift - 1))) >> kShift) << (8 * c);
        blend_pixel(p, dst + i);
    }
}

// The average of four premultiplied pixels, rounded, per channel. A colour never exceeds its
// alpha in any of them, so it does not in the average either.
std::uint32_t average4(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    constexpr std::uint32_t kEven = 0x00ff00ff;
    const std::uint32_t lo = (a & kEven) + (b & kEven) + (c & kEven) + (d & kEven) + 0x00020002;
    const std::uint32_t hi = ((a >> 8) & kEven) + ((b >> 8) & kEven) + ((c >> 8) & kEven) + ((d >> 8) & kEven) + 0x00020002;
    return ((lo >> 2) & kEven) | (((hi >> 2) & kEven) << 8);
}

// A 2x box reduction of w x h pixels to (w + 1) / 2 x (h + 1) / 2, with a transparent pixel
// after them as in every Level; an odd last column or row is averaged with itself.
std::vector<std::uint32_t> halve(const std::uint32_t* src, int w, int h) {
    const int hw = (w + 1) / 2, hh = (h + 1) / 2;
    std::vector<std::uint32_t> out(std::size_t(hw) * hh + 1);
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

// A buffer is drawn afresh after every change of size, so what it held is not kept.
// Room given back whenever a window shrank came back as page faults at its next growth
// (some 350 a resize through sizes that jump about, several times the program's own work),
// or else stayed in glibc's heap, which its first large free makes keep large blocks, and
// crept there. Kept, it is allocated again only past the largest size met, with a quarter
// to spare for a live resize, and the old room goes first: never two pictures at once.
void PixelBuffer::resize(int w, int h) {
    width = w;
    height = h;
    const std::size_t n = std::size_t(w) * std::size_t(h);
    if (n > pixels.capacity()) {
        decltype(pixels)().swap(pixels);
        pixels.reserve(n + n / 4);
    }
    pixels.resize(n);
}

Rect fit_rect(int picture_width, int picture_height, int area_width, int area_height) {
    if (picture_width <= 0 || picture_height <= 0 || area_width <= 0 || area_height <= 0) return {};
    // Compare aspect ratios in 64 bits: the picture fills the width when it is relatively wider.
    const long long pw = picture_width, ph = picture_height;
    if (pw * area_height >= ph * area_width)
        return {0, 0, area_width, int(ph * area_width / pw)};
    return {0, 0, int(pw * area_height / ph), area_height};
}

Rect intersect(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

Surface Surface::part(const Rect& area) const {
    const Rect inside = intersect(clip, area);
    return {pixels, stride, dx + area.left, dy + area.top,
            {inside.left - area.left, inside.top - area.top, inside.right - area.left, inside.bottom - area.top}};
}

void fill(const Surface& target, Rect area, std::uint32_t rgb) {
    area = intersect(area, target.clip);
    if (area.empty()) return;
    const std::uint32_t colour = rgb & 0xffffff;
    const int n = area.width();
    for (int y = area.top; y < area.bottom; ++y) {
        std::uint32_t* row = target.at(area.left, y);
        int x = 0;
#if defined(__SSE2__)
        // Four pixels per store: the compiler leaves std::fill of 32-bit values scalar at -O2.
        const __m128i four = _mm_set1_epi32(int(colour));
        for (; x + 4 <= n; x += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), four);
#endif
        std::fill(row + x, row + n, colour);
    }
}

ScaledPicture::ScaledPicture(const png::Image& picture) {
    Level source{int(picture.width), int(picture.height), std::vector<std::uint32_t>(picture.rgba.size() / 4 + 1)};
    for (std::size_t i = 0; i + 1 < source.pixels.size(); ++i) source.pixels[i] = premultiply(&picture.rgba[i * 4]);
    levels_.push_back(std::move(source));
}

// Where output pixels first .. first + count - 1 of dest fall in a source of `source` pixels:
// each between source pixels first and first + 1, the second weighing frac / 65536 (frac <
// 65536), edge pixels repeated. The centre of pixel i is at ((2i + 1) * source - dest) /
// (2 * dest); scaled by 65536 and rounded, that is Q(i) = floor(P(i) / (2 * dest)) with
// P(i) = ((2i + 1) * source - dest) * 65536 + dest, and first and frac are Q's high and low
// 16 bits. P grows by the same amount from one pixel to the next, so Q is stepped with its
// remainder: exact integer arithmetic, and no division per pixel. Only the pixels asked for
// are sampled, so what a draw holds follows the part of dest that is visible.
void ScaledPicture::make_samples(int source, int dest, int first, int count, std::vector<Sample>& out) {
    size_scratch(out, std::size_t(count));
    const long long den = 2LL * dest, step = 2LL * source * 65536;
    const long long step_q = step / den, step_r = step % den;
    const long long p0 = (static_cast<long long>(source) - dest) * 65536 + dest;
    long long q = p0 / den, r = p0 % den;
    if (r < 0) r += den, q -= 1;  // floor division when the first centre lies before the first pixel
    // Q(first) from Q(0): first * step_r stays below 2^63, as first < dest and step_r < den.
    const long long skipped_r = first * step_r;
    q += first * step_q + skipped_r / den;
    r += skipped_r % den;
    if (r >= den) r -= den, q += 1;
    for (int i = 0; i < count; ++i) {
        const long long at = q >> 16;
        Sample& s = out[std::size_t(i)];
        if (q < 0) s = {0, 0};
        else if (at >= source - 1) s = {source - 1, 0};
        else s = {int(at), std::uint32_t(q & 0xffff)};
        q += step_q;
        r += step_r;
        if (r >= den) r -= den, q += 1;
    }
}

const ScaledPicture::Level& ScaledPicture::level_for(int width, int height) {
    // The smallest halving still at least as large as the target on both axes.
    int w = levels_.front().width, h = levels_.front().height;
    std::size_t k = 0;
    while (w / 2 >= width && h / 2 >= height && w > 1 && h > 1) {
        w = (w + 1) / 2, h = (h + 1) / 2;
        ++k;
    }
    while (levels_.size() <= k) {
        const Level& last = levels_.back();
        const int lw = last.width, lh = last.height;
        std::vector<std::uint32_t> pixels = halve(last.pixels.data(), lw, lh);
        levels_.push_back({(lw + 1) / 2, (lh + 1) / 2, std::move(pixels)});
    }
    return levels_[k];
}

// Where the scaled rows go: the visible part of dest in the target, the k-th visible row
// blended straight from registers over target_row(k) from the first visible column on.
struct ScaledPicture::Rows {
    const Surface& target;
    Rect visible;  // dest clipped to the target

    int width() const { return visible.width(); }
    template <class MakeRow> void each(MakeRow&& make_row) const {
        for (int k = 0; k < visible.height(); ++k) make_row(std::size_t(k), target.at(visible.left, visible.top + k));
    }
};

// Everything is worked out for the visible part alone: the samples, taps and scaled rows
// of its columns and rows, so that a draw's time and scratch follow what it shows, however
// large dest is.
void ScaledPicture::draw(const Surface& target, Rect dest) {
    if (dest.empty() || levels_.front().width <= 0 || levels_.front().height <= 0) return;
    const Rows rows{target, intersect(dest, target.clip)};
    if (rows.visible.empty()) return;
    const int width = dest.width(), height = dest.height();
    const int column = rows.visible.left - dest.left, row = rows.visible.top - dest.top;
    const Level& level = level_for(width, height);
    make_samples(level.height, height, row, rows.visible.height(), down_);
    // A square picture drawn square (as it is fitted) samples both axes alike, and so does a
    // square part of it on the diagonal.
    const bool same_axes = level.width == level.height && width == height && column == row &&
                           rows.visible.width() == rows.visible.height();
    if (!same_axes) make_samples(level.width, width, column, rows.visible.width(), columns_);
    // A vertical reduction mixes source rows first, so that the horizontal pass, which gathers
    // and costs more per pixel, runs once per output row rather than once per source row.
    if (height < level.height) scale_down_first(level, same_axes ? down_ : columns_, rows);
    else scale_across_first(level, same_axes ? down_ : columns_, rows);
}

void ScaledPicture::scale_across_first(const Level& level, const std::vector<Sample>& columns, const Rows& rows) {
    const int width = rows.width();
    make_column_taps(columns, level.width, across_);
    // The horizontal pass makes each source row once, when the vertical pass first needs it,
    // into one of two slots: row r in slot r % 2, as the rows a tap reads only move forward.
    const std::size_t lanes = std::size_t(width) * 4;
    size_scratch(ring_, lanes * 2);
    int made[2] = {-1, -1};
    auto scaled_across = [&](int r) {
        std::uint16_t* slot = ring_.data() + std::size_t(r % 2) * lanes;
        if (made[r % 2] != r) {
            horizontal_row(level.pixels.data() + std::size_t(r) * std::size_t(level.width), across_.first.data(),
                           across_.weight.data(), width, slot);
            made[r % 2] = r;
        }
        return slot;
    };
    rows.each([&](std::size_t k, std::uint32_t* to) {
        const Sample& s = down_[k];
        const std::uint16_t* r0 = scaled_across(s.first);
        vertical_row(r0, s.frac ? scaled_across(s.first + 1) : r0, s.frac, width, to);
    });
}

// Source rows are mixed only across the columns the visible part's taps read, from the
// first visible column's first tap to the last one's second (the padding pixel, zero, where
// that lies past the level's last column); the taps are counted from there.
void ScaledPicture::scale_down_first(const Level& level, const std::vector<Sample>& columns, const Rows& rows) {
    make_column_taps(down_, level.height, mix_);
    make_pair_taps(columns, level.width, across_);
    const int from = across_.first.front(), to = across_.first.back() + 2, mixed = std::min(to, level.width) - from;
    for (int& first : across_.first) first -= from;
    size_scratch(mixed_, std::size_t(to - from) * 4);
    std::fill(mixed_.begin() + std::ptrdiff_t(mixed) * 4, mixed_.end(), std::uint16_t(0));
    auto source_row = [&](int r) { return level.pixels.data() + std::size_t(r) * std::size_t(level.width) + from; };
    rows.each([&](std::size_t k, std::uint32_t* row_to) {
        const int first = mix_.first[k];
        mix_rows(source_row(first), source_row(first + 1), mix_.weight[k * 4] & 0xffff, mix_.weight[k * 4 + 2] & 0xffff,
                 mixed, mixed_.data());
        gather_row(mixed_.data(), across_.first.data(), across_.weight.data(), rows.width(), row_to);
    });
}

void render(const png::Image& picture, std::uint32_t face_rgb, int width, int height, PixelBuffer& out) {
    out.resize(width, height);
    fill(out, {0, 0, width, height}, face_rgb);
    ScaledPicture(picture).draw(out, fit_rect(int(picture.width), int(picture.height), width, height));
}

}  // namespace orv::raster
