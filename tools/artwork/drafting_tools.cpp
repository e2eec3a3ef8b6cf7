#include "drafting_tools.h"

#include <algorithm>
#include <cmath>

namespace artwork {
namespace {

constexpr double kSqrt2 = 1.4142135623730951;

double round_px(double v) { return std::floor(v + 0.5); }

// Colours are chosen to read on the light grey window face and on dark backgrounds:
// every tool has a dark outline and a mid-tone body.
constexpr Color kGlass{120, 185, 235, 0.42};
constexpr Color kGlassEdge{28, 96, 176, 1.0};
constexpr Color kSteel{176, 183, 194, 1.0};
constexpr Color kSteelLight{232, 236, 242, 1.0};
constexpr Color kSteelDark{104, 111, 124, 1.0};
constexpr Color kSteelEdge{46, 52, 64, 1.0};
constexpr Color kGraphite{44, 44, 50, 1.0};
constexpr Color kPaintLight{255, 222, 89, 1.0};
constexpr Color kPaint{250, 196, 24, 1.0};
constexpr Color kPaintDark{214, 142, 8, 1.0};
constexpr Color kWood{238, 200, 148, 1.0};
constexpr Color kFerrule{206, 210, 218, 1.0};
constexpr Color kEraser{240, 128, 150, 1.0};
constexpr Color kPencilEdge{66, 44, 20, 1.0};
constexpr Color kPencilEdgeSmall{150, 96, 24, 1.0};

class Artist {
public:
    explicit Artist(Canvas& canvas) : c_(canvas), n_(canvas.size()) {}

    void draw() {
        set_square();
        if (n_ < 24) {
            // At icon sizes the thin compass legs would vanish under the pencil.
            pencil();
            compasses();
        } else {
            compasses();
            pencil();
        }
    }

private:
    // A length given as a fraction of the canvas, but never thinner than min_px pixels.
    double width(double fraction, double min_px) const { return std::max(fraction * n_, min_px); }
    Vec at(double fx, double fy) const { return {fx * n_, fy * n_}; }

    // A right isosceles triangle with the right angle at (x0, y0) and legs of
    // length `leg` running up and to the right, moved inwards by `inset` on every side.
    static Contour right_triangle(double x0, double y0, double leg, double inset) {
        const double l = leg - inset * (2 + kSqrt2);
        return {{x0 + inset, y0 - inset}, {x0 + inset, y0 - inset - l}, {x0 + inset + l, y0 - inset}};
    }

    void set_square() {
        // Straight edges on pixel boundaries so the small sizes stay sharp.
        const double x0 = round_px(0.03 * n_);
        const double y0 = n_ - x0;
        const double leg = round_px(0.86 * n_);
        const double edge = std::max(round_px(0.038 * n_), 1.0);
        const double band = std::max(round_px(0.145 * n_), 2 * edge + 1);

        const Contour outer = right_triangle(x0, y0, leg, 0);
        const Contour outer_in = right_triangle(x0, y0, leg, edge);
        const Contour inner_out = right_triangle(x0, y0, leg, band - edge);
        const Contour hole = right_triangle(x0, y0, leg, band);

        const Contour glass[] = {outer_in, inner_out};
        c_.fill_even_odd(glass, kGlass);
        const Contour rim[] = {outer, outer_in};
        c_.fill_even_odd(rim, kGlassEdge);
        const Contour inner_rim[] = {inner_out, hole};
        c_.fill_even_odd(inner_rim, kGlassEdge);

        // Scale marks along both legs, clipped to the clear band between the rims.
        if (n_ < 32) return;
        const double mark = std::max(round_px(0.009 * n_), 1.0);
        // Keep at least about three pixels between marks.
        const int divisions = n_ >= 96 ? 20 : (n_ >= 40 ? 10 : 5);
        const double pitch = (leg - 2 * edge) / divisions;
        const Box band_box = bounds(outer);
        for (int i = 1; i < divisions; ++i) {
            const double length = (i % 5 == 0 ? 0.09 : 0.05) * n_;
            const double pos = round_px(i * pitch);
            // Along the bottom edge: vertical marks.
            const Box bottom{x0 + edge + pos, y0 - edge - length, x0 + edge + pos + mark, y0 - edge};
            // Along the upright edge, counted from the right angle: horizontal marks.
            const Box side{x0 + edge, y0 - edge - pos - mark, x0 + edge + length, y0 - edge - pos};
            for (const Box& b : {bottom, side}) {
                c_.fill(band_box, kGlassEdge, [&](Vec p) {
                    return p.x >= b.x0 && p.x < b.x1 && p.y >= b.y0 && p.y < b.y1 &&
                           inside_even_odd(glass, p);
                });
            }
        }
    }

    static Contour tapered(Vec a, Vec b, double width_a, double width_b) {
        const Vec n = perpendicular(normalized(b - a));
        return {a + n * (width_a / 2), b + n * (width_b / 2), b - n * (width_b / 2), a - n * (width_a / 2)};
    }

    void compasses() {
        const bool detailed = n_ >= 32;
        const double edge = width(0.018, 1.0);
        const Vec hinge = at(0.68, 0.15);
        const Vec needle_end = at(0.47, 0.83);
        const Vec needle_tip = at(0.445, 0.93);
        const Vec lead_end = at(0.92, 0.74);
        const Vec lead_tip = at(0.955, 0.84);
        const double top = width(0.085, 2.6);
        const double bottom = width(0.045, 1.6);

        if (n_ < 40) {
            // At icon sizes outlined legs would merge into a blur: draw plain steel
            // strokes, the points and a solid hinge.
            const double stroke = width(0.05, 1.3);
            c_.stroke_line(hinge, needle_tip, stroke, kSteelEdge);
            c_.stroke_line(hinge, lead_end, stroke, kSteelEdge);
            c_.stroke_line(lead_end, lead_tip, width(0.0, 1.0), kGraphite);
            c_.fill_circle(hinge, width(0.07, 1.6), kSteelEdge);
            c_.fill_circle(hinge, width(0.035, 0.8), kSteel);
            return;
        }

        // Handle: a knurled grip above the hinge.
        const Vec grip_top = at(0.68, 0.035);
        const double grip = width(0.05, 1.6);
        c_.stroke_line(grip_top, hinge, grip + edge, kSteelEdge);
        c_.stroke_line(grip_top, hinge, grip - edge, kSteelDark);
        if (n_ >= 48) {
            for (double f : {0.035, 0.06, 0.085}) {
                c_.stroke_line(at(0.68, f) + Vec{-grip / 2 + edge / 2, 0}, at(0.68, f) + Vec{grip / 2 - edge / 2, 0},
                               edge * 0.8, kSteelEdge);
            }
        }

        // The needle and the lead, under the ends of the legs.
        const Vec needle_dir = normalized(needle_tip - needle_end);
        const Vec needle_back = needle_end - needle_dir * (0.03 * n_);
        const Contour needle = tapered(needle_back, needle_tip, width(0.02, 1.0), 0);
        c_.fill_polygon(needle, kSteelEdge);
        const Vec lead_dir = normalized(lead_tip - lead_end);
        const Contour lead = tapered(lead_end - lead_dir * (0.03 * n_), lead_tip, width(0.03, 1.2), 0);
        c_.fill_polygon(lead, kGraphite);

        for (const auto& [end, lit_left] : {std::pair{needle_end, true}, std::pair{lead_end, false}}) {
            const Contour leg = tapered(hinge, end, top, bottom);
            c_.fill_polygon(leg, kSteel);
            if (detailed) {
                // A bright line down the lit side gives the leg a polished look.
                const Vec n = perpendicular(normalized(end - hinge));
                const double side = lit_left ? -1.0 : 1.0;
                const Vec off_top = n * (side * top * 0.18);
                const Vec off_bottom = n * (side * bottom * 0.12);
                c_.stroke_line(hinge + off_top, end + off_bottom, width(0.012, 1.0), kSteelLight);
            }
            c_.stroke_polyline(leg, edge, true, kSteelEdge);
        }
        if (detailed) {
            // The clamp that holds the lead.
            const Vec d = normalized(lead_end - hinge);
            const Contour clamp = tapered(lead_end - d * (0.07 * n_), lead_end, bottom * 1.9, bottom * 1.7);
            c_.fill_polygon(clamp, kSteelDark);
            c_.stroke_polyline(clamp, edge, true, kSteelEdge);
        }

        // The hinge disc with its pivot.
        const double r = width(0.07, 2.0);
        c_.fill_circle(hinge, r + edge / 2, kSteelEdge);
        c_.fill_circle(hinge, r - edge / 2, kSteel);
        if (detailed) {
            c_.fill_circle(hinge + Vec{-r * 0.25, -r * 0.25}, r * 0.35, kSteelLight);
            c_.fill_circle(hinge, r * 0.3, kSteelDark);
        }
    }

    void pencil() {
        const bool detailed = n_ >= 32;
        const Vec back = at(0.985, 0.40);
        const Vec tip = at(0.17, 0.72);
        const Vec axis = tip - back;
        const Vec d = normalized(axis);
        const Vec side = perpendicular(d) * -1.0;  // towards the upper, lit face
        const double length = std::sqrt(dot(axis, axis));
        const double hw = width(0.08, 2.0);
        const double edge = width(0.016, 1.0);
        auto p = [&](double t, double s) { return back + d * (t * length) + side * s; };

        const double t_eraser = 0.07, t_ferrule = 0.15, t_cone = 0.74, t_lead = 0.92;
        const double lead_hw = hw * 0.34;

        // Wood cone and graphite point.
        const Contour cone = {p(t_cone, -hw), p(t_cone, hw), p(t_lead, lead_hw), p(t_lead, -lead_hw)};
        c_.fill_polygon(cone, kWood);
        const Contour point = {p(t_lead, -lead_hw), p(t_lead, lead_hw), p(1.0, 0)};
        c_.fill_polygon(point, kGraphite);

        // Three visible faces of the hexagonal body; each ends in the curve where the
        // sharpener cut through the paint, reaching furthest at the middle of the face.
        const double ridges[] = {hw, 0.36 * hw, -0.36 * hw, -hw};
        const Color faces[] = {kPaintLight, kPaint, kPaintDark};
        const double bulge = detailed ? 0.035 : 0.0;
        for (int f = 0; f < 3; ++f) {
            const double a = ridges[f], b = ridges[f + 1];
            Contour face = {p(t_ferrule, a)};
            const int steps = 8;
            for (int i = 0; i <= steps; ++i) {
                const double u = static_cast<double>(i) / steps;
                const double bow = 4 * u * (1 - u);
                face.push_back(p(t_cone + bulge * bow, a + (b - a) * u));
            }
            face.push_back(p(t_ferrule, b));
            c_.fill_polygon(face, faces[f]);
        }

        // Metal ferrule and eraser.
        const Contour ferrule = {p(t_eraser, -hw), p(t_eraser, hw), p(t_ferrule, hw), p(t_ferrule, -hw)};
        c_.fill_polygon(ferrule, kFerrule);
        const Contour eraser = {p(0, -hw), p(0, hw), p(t_eraser, hw), p(t_eraser, -hw)};
        c_.fill_polygon(eraser, kEraser);
        if (detailed) {
            for (double t : {t_eraser + 0.027, t_eraser + 0.053}) {
                c_.stroke_line(p(t, -hw), p(t, hw), edge * 0.9, kSteelDark);
            }
            c_.stroke_line(p(t_eraser, -hw), p(t_eraser, hw), edge, kPencilEdge);
            c_.stroke_line(p(t_ferrule, -hw), p(t_ferrule, hw), edge, kPencilEdge);
        }

        const Contour outline = {p(0, -hw), p(0, hw), p(t_cone, hw), p(t_lead, lead_hw), p(1.0, 0),
                                 p(t_lead, -lead_hw), p(t_cone, -hw)};
        // Small sizes get a lighter outline so the thin body keeps its colour.
        // Small sizes get a lighter outline so the thin body keeps its colour.
        c_.stroke_polyline(outline, edge, true, n_ >= 24 ? kPencilEdge : kPencilEdgeSmall);
    }

    Canvas& c_;
    int n_;
};

}  // namespace

void draw_drafting_tools(Canvas& canvas) { Artist(canvas).draw(); }

}  // namespace artwork
