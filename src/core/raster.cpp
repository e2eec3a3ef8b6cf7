// Fill, scale and blend. Scaling is separable: each output pixel is a weighted sum of the
// source pixels under a tent filter as wide as one output pixel (at least one source pixel),
// so enlarging is bilinear and reducing averages every source pixel it covers. Colours are
// scaled premultiplied by alpha, so transparent pixels lend no colour to their neighbours.
#include "raster.h"

#include <algorithm>
#include <cmath>

namespace orv::raster {

namespace {

constexpr int kWeightBits = 14;

struct Taps {
    std::vector<int> first;    // first source index of each output pixel
    std::vector<int> count;    // number of taps of each output pixel
    std::vector<int> weights;  // count[i] weights per output pixel, summing to 1 << kWeightBits
    int max_count = 0;
};

Taps make_taps(int source, int dest) {
    Taps t;
    const double scale = double(source) / dest;
    const double support = std::max(1.0, scale);
    std::vector<double> w;
    for (int i = 0; i < dest; ++i) {
        const double center = (i + 0.5) * scale - 0.5;
        int lo = int(std::floor(center - support)) + 1, hi = int(std::ceil(center + support)) - 1;
        lo = std::max(lo, 0);
        hi = std::min(hi, source - 1);
        w.clear();
        double sum = 0;
        for (int j = lo; j <= hi; ++j) {
            const double v = std::max(0.0, 1.0 - std::abs(j - center) / support);
            w.push_back(v);
            sum += v;
        }
        if (sum <= 0) {  // the tent falls between pixels at an edge: take the nearest one
            lo = hi = std::clamp(int(std::lround(center)), 0, source - 1);
            w.assign(1, 1.0);
            sum = 1.0;
        }
        // Integer weights that sum exactly to one, the rounding error put on the largest tap.
        int total = 0, largest = 0;
        const std::size_t base = t.weights.size();
        for (std::size_t k = 0; k < w.size(); ++k) {
            const int v = int(std::lround(w[k] / sum * (1 << kWeightBits)));
            t.weights.push_back(v);
            total += v;
            if (v > t.weights[base + largest]) largest = int(k);
        }
        t.weights[base + largest] += (1 << kWeightBits) - total;
        t.first.push_back(lo);
        t.count.push_back(int(w.size()));
        t.max_count = std::max(t.max_count, int(w.size()));
    }
    return t;
}

std::uint32_t premultiply(const std::uint8_t* p) {
    const unsigned a = p[3];
    auto mul = [a](unsigned c) { return (c * a + 127) / 255; };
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
    for (int y = area.top; y < area.bottom; ++y) {
        std::uint32_t* row = target.pixels.data() + std::size_t(y) * target.width;
        std::fill(row + area.left, row + area.right, rgb & 0xffffff);
    }
}

ScaledPicture::ScaledPicture(const png::Image& picture)
    : source_width_(int(picture.width)), source_height_(int(picture.height)), source_(picture.rgba.size() / 4) {
    for (std::size_t i = 0; i < source_.size(); ++i) source_[i] = premultiply(&picture.rgba[i * 4]);
}

void ScaledPicture::rescale(int width, int height) {
    const Taps across = make_taps(source_width_, width);
    const Taps down = make_taps(source_height_, height);
    // Horizontal pass into 4 x 32-bit channels per pixel, then vertical pass to 8 bits.
    std::vector<std::uint32_t> wide(std::size_t(width) * source_height_ * 4);
    for (int y = 0; y < source_height_; ++y) {
        const std::uint32_t* src = source_.data() + std::size_t(y) * source_width_;
        std::uint32_t* out = wide.data() + std::size_t(y) * width * 4;
        const int* w = across.weights.data();
        for (int x = 0; x < width; ++x, out += 4) {
            std::uint32_t a = 0, r = 0, g = 0, b = 0;
            const std::uint32_t* s = src + across.first[x];
            for (int k = 0; k < across.count[x]; ++k, ++w) {
                const std::uint32_t p = s[k];
                a += (p >> 24) * std::uint32_t(*w);
                r += ((p >> 16) & 0xff) * std::uint32_t(*w);
                g += ((p >> 8) & 0xff) * std::uint32_t(*w);
                b += (p & 0xff) * std::uint32_t(*w);
            }
            out[0] = a, out[1] = r, out[2] = g, out[3] = b;
        }
    }
    scaled_.assign(std::size_t(width) * height, 0);
    const int* w = down.weights.data();
    constexpr std::uint64_t kRound = std::uint64_t{1} << (2 * kWeightBits - 1);
    for (int y = 0; y < height; ++y) {
        std::uint32_t* out = scaled_.data() + std::size_t(y) * width;
        const int taps = down.count[y];
        for (int x = 0; x < width; ++x) {
            std::uint64_t acc[4] = {kRound, kRound, kRound, kRound};
            for (int k = 0; k < taps; ++k) {
                const std::uint32_t* p = wide.data() + (std::size_t(down.first[y] + k) * width + x) * 4;
                for (int c = 0; c < 4; ++c) acc[c] += std::uint64_t(p[c]) * std::uint64_t(w[k]);
            }
            std::uint32_t v[4];
            for (int c = 0; c < 4; ++c) v[c] = std::uint32_t(std::min<std::uint64_t>(acc[c] >> (2 * kWeightBits), 255));
            // Premultiplied colour never exceeds its alpha; rounding must not break that.
            for (int c = 1; c < 4; ++c) v[c] = std::min(v[c], v[0]);
            out[x] = (v[0] << 24) | (v[1] << 16) | (v[2] << 8) | v[3];
        }
        w += taps;
    }
    scaled_width_ = width;
    scaled_height_ = height;
}

void ScaledPicture::draw(PixelBuffer& target, Rect dest) {
    if (dest.empty() || source_.empty()) return;
    if (dest.width() != scaled_width_ || dest.height() != scaled_height_) rescale(dest.width(), dest.height());
    const int x0 = std::max(dest.left, 0), x1 = std::min(dest.right, target.width);
    const int y0 = std::max(dest.top, 0), y1 = std::min(dest.bottom, target.height);
    for (int y = y0; y < y1; ++y) {
        const std::uint32_t* src = scaled_.data() + std::size_t(y - dest.top) * scaled_width_ - dest.left;
        std::uint32_t* row = target.pixels.data() + std::size_t(y) * target.width;
        for (int x = x0; x < x1; ++x) {
            const std::uint32_t s = src[x];
            if (s >> 24) row[x] = over(s, row[x]);
        }
    }
}

void render(const png::Image& picture, std::uint32_t face_rgb, int width, int height, PixelBuffer& out) {
    out.resize(width, height);
    fill(out, {0, 0, width, height}, face_rgb);
    ScaledPicture(picture).draw(out, fit_rect(int(picture.width), int(picture.height), width, height));
}

}  // namespace orv::raster
