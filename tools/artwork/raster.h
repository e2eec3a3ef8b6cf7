// A small anti-aliased vector rasteriser for the artwork generator.
//
// Shapes are described by an "inside" test in pixel coordinates (x to the right,
// y down, pixel (i, j) covering [i, i+1) x [j, j+1)). Each pixel is sampled on a
// regular 16 x 16 grid; the fraction of samples inside is the pixel's coverage,
// and the shape's colour, weighted by that coverage, is composited over the
// canvas with the premultiplied-alpha "over" operator.
//
// Only +, -, *, / and sqrt are used on doubles, so the output is the same at any
// optimisation level: the generated files are compared byte for byte in a test.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace artwork {

struct Vec {
    double x = 0;
    double y = 0;
};

inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
inline Vec operator*(Vec a, double k) { return {a.x * k, a.y * k}; }
inline double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
Vec normalized(Vec v);
// The vector turned a quarter to the left on screen (y down): (x, y) -> (y, -x).
inline Vec perpendicular(Vec v) { return {v.y, -v.x}; }
Vec lerp(Vec a, Vec b, double t);

// A straight (not premultiplied) colour: 8-bit sRGB channels and an opacity 0..1.
struct Color {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    double alpha = 1.0;
};

using Contour = std::vector<Vec>;

// The tests behind the fill functions, exposed so shapes can be combined.
bool inside_even_odd(std::span<const Contour> contours, Vec p);
bool inside_polygon(std::span<const Vec> polygon, Vec p);  // even-odd, one contour
bool inside_capsule(Vec a, Vec b, double radius, Vec p);    // a thick line with round caps

struct Box {
    double x0, y0, x1, y1;
};
Box bounds(std::span<const Vec> points, double margin = 0);

class Canvas {
public:
    explicit Canvas(int size);

    int size() const { return size_; }

    // Composites `color`, weighted by per-pixel coverage of `inside`, over the
    // canvas within the box `area` (clipped to the canvas).
    template <class Inside>
    void fill(Box area, Color color, Inside&& inside);

    void fill_polygon(std::span<const Vec> polygon, Color color);
    // Several contours under the even-odd rule, e.g. a shape with holes.
    void fill_even_odd(std::span<const Contour> contours, Color color);
    void fill_circle(Vec center, double radius, Color color);
    // A line of the given width with round caps.
    void stroke_line(Vec a, Vec b, double width, Color color);
    // Joined segments; every pixel is painted once even where segments overlap.
    void stroke_polyline(std::span<const Vec> points, double width, bool closed, Color color);

    // 8-bit straight-alpha RGBA, rows top to bottom; fully transparent pixels are 0,0,0,0.
    std::vector<std::uint8_t> to_rgba8() const;

private:
    void blend(int x, int y, Color color, double coverage);

    int size_;
    std::vector<double> premultiplied_;  // r, g, b, a per pixel, 0..1
};

inline constexpr int kSamplesPerAxis = 16;

template <class Inside>
void Canvas::fill(Box area, Color color, Inside&& inside) {
    auto clamp = [this](double v) { return v < 0 ? 0 : (v > size_ ? size_ : static_cast<int>(v)); };
    const int x_begin = clamp(std::floor(area.x0));
    const int y_begin = clamp(std::floor(area.y0));
    const int x_end = clamp(std::floor(area.x1) + 1);
    const int y_end = clamp(std::floor(area.y1) + 1);
    constexpr double step = 1.0 / kSamplesPerAxis;
    for (int y = y_begin; y < y_end; ++y) {
        for (int x = x_begin; x < x_end; ++x) {
            int hits = 0;
            for (int j = 0; j < kSamplesPerAxis; ++j) {
                const double sy = y + (j + 0.5) * step;
                for (int i = 0; i < kSamplesPerAxis; ++i) {
                    if (inside(Vec{x + (i + 0.5) * step, sy})) ++hits;
                }
            }
            if (hits > 0) {
                blend(x, y, color, static_cast<double>(hits) / (kSamplesPerAxis * kSamplesPerAxis));
            }
        }
    }
}

}  // namespace artwork
