/*
 * Holds the geometry tests and the canvas that paints with them. Each shape method works out a
 * bounding box and an inside test and hands both to the fill template, which samples the pixels
 * and passes their coverage to blend. Colours stay premultiplied in doubles until to_rgba8
 * converts them, so rounding to 8 bits happens once. Shapes drawn later lie over earlier ones, so
 * call order matters.
 */
#include "raster.h"

#include <algorithm>
#include <cmath>

namespace artwork {

// A zero vector comes back as zero instead of being divided by its length.
Vec normalized(Vec v) {
    const double length = std::sqrt(dot(v, v));
    return length > 0 ? Vec{v.x / length, v.y / length} : Vec{};
}

Vec lerp(Vec a, Vec b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// Follows a ray from p to the right and flips the answer at each edge it crosses; an odd number of
// crossings means inside.
bool inside_polygon(std::span<const Vec> polygon, Vec p) {
    bool inside = false;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vec a = polygon[i];
        const Vec b = polygon[j];
        // Counting just one end of an edge as above p keeps a shared vertex from being counted
        // twice. It also skips horizontal edges, whose division below would be by zero.
        if ((a.y > p.y) != (b.y > p.y)) {
            const double x_cross = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (p.x < x_cross) inside = !inside;
        }
    }
    return inside;
}

bool inside_even_odd(std::span<const Contour> contours, Vec p) {
    bool inside = false;
    for (const Contour& c : contours) {
        if (inside_polygon(c, p)) inside = !inside;
    }
    return inside;
}

bool inside_capsule(Vec a, Vec b, double radius, Vec p) {
    const Vec ab = b - a;
    const Vec ap = p - a;
    const double len2 = dot(ab, ab);
    // t is the nearest point's position along the line. Coinciding ends give 0, which leaves a
    // plain disc.
    double t = len2 > 0 ? dot(ap, ab) / len2 : 0.0;
    // Holding t within the segment measures points beyond an end from that end, which makes the
    // caps round.
    t = std::clamp(t, 0.0, 1.0);
    const Vec d = ap - ab * t;
    return dot(d, d) <= radius * radius;
}

// Needs at least one point, since the first one seeds the box.
Box bounds(std::span<const Vec> points, double margin) {
    Box box{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const Vec& p : points) {
        box.x0 = std::min(box.x0, p.x);
        box.y0 = std::min(box.y0, p.y);
        box.x1 = std::max(box.x1, p.x);
        box.y1 = std::max(box.y1, p.y);
    }
    return {box.x0 - margin, box.y0 - margin, box.x1 + margin, box.y1 + margin};
}

Canvas::Canvas(int size) : size_(size), premultiplied_(static_cast<std::size_t>(size) * size * 4, 0.0) {}

void Canvas::blend(int x, int y, Color color, double coverage) {
    const double a = color.alpha * coverage;
    // The index is not checked here; fill keeps x and y within the canvas.
    double* px = &premultiplied_[(static_cast<std::size_t>(y) * size_ + x) * 4];
    const double keep = 1.0 - a;
    px[0] = color.r / 255.0 * a + px[0] * keep;
    px[1] = color.g / 255.0 * a + px[1] * keep;
    px[2] = color.b / 255.0 * a + px[2] * keep;
    px[3] = a + px[3] * keep;
}

void Canvas::fill_polygon(std::span<const Vec> polygon, Color color) {
    fill(bounds(polygon), color, [&](Vec p) { return inside_polygon(polygon, p); });
}

void Canvas::fill_even_odd(std::span<const Contour> contours, Color color) {
    Box box = bounds(contours[0]);
    for (const Contour& c : contours) {
        const Box b = bounds(c);
        box = {std::min(box.x0, b.x0), std::min(box.y0, b.y0), std::max(box.x1, b.x1), std::max(box.y1, b.y1)};
    }
    fill(box, color, [&](Vec p) { return inside_even_odd(contours, p); });
}

void Canvas::fill_circle(Vec center, double radius, Color color) {
    const Box box{center.x - radius, center.y - radius, center.x + radius, center.y + radius};
    fill(box, color, [&](Vec p) {
        const Vec d = p - center;
        return dot(d, d) <= radius * radius;
    });
}

void Canvas::stroke_line(Vec a, Vec b, double width, Color color) {
    const Vec ends[] = {a, b};
    const double r = width / 2;
    fill(bounds(ends, r), color, [&](Vec p) { return inside_capsule(a, b, r, p); });
}

void Canvas::stroke_polyline(std::span<const Vec> points, double width, bool closed, Color color) {
    const double r = width / 2;
    // A closed path has one more segment, joining the last point to the first through the modulo
    // below. An open path of a single point has none and paints nothing.
    const std::size_t segments = closed ? points.size() : points.size() - 1;
    fill(bounds(points, r), color, [&](Vec p) {
        for (std::size_t i = 0; i < segments; ++i) {
            if (inside_capsule(points[i], points[(i + 1) % points.size()], r, p)) return true;
        }
        return false;
    });
}

std::vector<std::uint8_t> Canvas::to_rgba8() const {
    std::vector<std::uint8_t> out(premultiplied_.size(), 0);
    auto to8 = [](double v) {
        // The cast truncates, so adding 0.5 rounds to nearest.
        const double scaled = std::clamp(v, 0.0, 1.0) * 255.0 + 0.5;
        return static_cast<std::uint8_t>(scaled);
    };
    for (std::size_t i = 0; i < premultiplied_.size(); i += 4) {
        const double a = premultiplied_[i + 3];
        const std::uint8_t a8 = to8(a);
        // Skipping here leaves the pixel all zeros and avoids dividing by a zero alpha.
        if (a8 == 0) continue;
        // Dividing by alpha undoes the premultiplication: 0.25 stored at alpha 0.5 is 0.5, written
        // as 128.
        out[i + 0] = to8(premultiplied_[i + 0] / a);
        out[i + 1] = to8(premultiplied_[i + 1] / a);
        out[i + 2] = to8(premultiplied_[i + 2] / a);
        out[i + 3] = a8;
    }
    return out;
}

}  // namespace artwork
