// The X11 backend's desktop arithmetic, free of Xlib: see x11_desktop.h.
#include "x11/x11_desktop.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace orv::backend::x11 {

namespace {

// A rectangle by its edges in 64 bits: any edge worked out from 32-bit figures fits.
struct Edges {
    // Right and bottom are exclusive, so a rectangle at 0 that is 100 wide has right 100 and does
    // not contain x = 100.
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
    bool Contains(std::int64_t x, std::int64_t y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// The left and top are widened before the sum: 2000000000 + 2000000000 would overflow an int but
// is exact here.
Edges EdgesOf(const Bounds& b) {
    return {b.left, b.top, std::int64_t{b.left} + b.width, std::int64_t{b.top} + b.height};
}

// Rectangles that do not meet need no case of their own. Spans 0..100 and 150..200 give left 150
// and right 100, which Empty() reports, so callers must ask Empty() before using the result.
Edges Intersection(const Edges& a, const Edges& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// Back to a rectangle: only for edges inside one (clipped to it), which then fit an int.
Bounds BoundsOf(const Edges& e) {
    return {int(e.left), int(e.top), int(e.right - e.left), int(e.bottom - e.top)};
}

// Must be asked before a published long is cast to int, since the cast would silently change a
// value that is too large.
bool FitsInt(long v) { return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max(); }

// The monitors as far as they lie on the root: RandR's, the primary first, else (where
// RandR reports none on the root) Xinerama's heads.
std::vector<Bounds> MonitorsOnRoot(const std::vector<Monitor>& randr, const std::vector<Bounds>& xinerama,
                                   const Bounds& root) {
    std::vector<Bounds> on_root;
    const auto add = [&](const Bounds& m) {
        if (const std::optional<Bounds> clipped = ClippedTo(m, root)) on_root.push_back(*clipped);
    };
    // Two passes put the primary at the front whatever its place in RandR's list. PrimaryMonitor
    // and MonitorShowing rely on that when they take front().
    for (const Monitor& m : randr)
        if (m.primary) add(m.bounds);
    for (const Monitor& m : randr)
        if (!m.primary) add(m.bounds);
    // The test is on what survived clipping, so the heads also serve when RandR lists monitors but
    // none lies on the root.
    if (on_root.empty())
        for (const Bounds& head : xinerama) add(head);
    return on_root;
}

// Takes a dock's reserved edges off `area` wherever that edge's band meets the monitor. A
// band that would reach across the whole monitor is not believed.
void TakeOff(Edges& area, const Edges& monitor, const Strut& s, const Edges& root) {
    const auto meets = [&](const Edges& band) { return !band.Empty() && !Intersection(band, monitor).Empty(); };
    // Struts are measured from the root's edges, not the monitor's. On a root 1440 high, a bottom
    // strut of 400 starts at 1040, so a monitor spanning 0..1080 loses only its last 40 rows.
    const std::int64_t left = root.left + s.left, right = root.right - s.right;
    const std::int64_t top = root.top + s.top, bottom = root.bottom - s.bottom;
    // The span's end is inclusive, hence the + 1 to make it an exclusive edge. Taking the max
    // means two docks on one edge reserve the larger thickness, not the sum, and the area never
    // grows.
    if (s.left > 0 && left < monitor.right && meets({root.left, s.left_start_y, left, s.left_end_y + 1}))
        area.left = std::max(area.left, left);
    if (s.right > 0 && right > monitor.left && meets({right, s.right_start_y, root.right, s.right_end_y + 1}))
        area.right = std::min(area.right, right);
    if (s.top > 0 && top < monitor.bottom && meets({s.top_start_x, root.top, s.top_end_x + 1, top}))
        area.top = std::max(area.top, top);
    if (s.bottom > 0 && bottom > monitor.top && meets({s.bottom_start_x, bottom, s.bottom_end_x + 1, root.bottom}))
        area.bottom = std::min(area.bottom, bottom);
}

std::string_view Trimmed(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

// The result lies inside `on`, so its edges fit an int again even where those of `b` did not.
// Rectangles that merely touch share no pixel and give none.
std::optional<Bounds> ClippedTo(const Bounds& b, const Bounds& on) {
    const Edges e = Intersection(EdgesOf(b), EdgesOf(on));
    if (e.Empty()) return std::nullopt;
    return BoundsOf(e);
}

Bounds PrimaryMonitor(const std::vector<Monitor>& randr, const std::vector<Bounds>& xinerama, const Bounds& root) {
    const std::vector<Bounds> monitors = MonitorsOnRoot(randr, xinerama, root);
    return monitors.empty() ? root : monitors.front();
}

Bounds MonitorShowing(const std::vector<Monitor>& randr, const std::vector<Bounds>& xinerama, const Bounds& root,
                      int x, int y) {
    const std::vector<Bounds> monitors = MonitorsOnRoot(randr, xinerama, root);
    // Where monitors overlap, as when mirrored, the first match wins, and that is the primary if
    // it holds the point.
    for (const Bounds& m : monitors)
        if (EdgesOf(m).Contains(x, y)) return m;
    return monitors.empty() ? root : monitors.front();
}

// `v` must point at four readable values. The position may be negative, and position plus size may
// still exceed an int, which is why later sums go through EdgesOf.
std::optional<Bounds> RectangleFromValues(const long* v) {
    if (!std::all_of(v, v + 4, FitsInt) || v[2] <= 0 || v[3] <= 0) return std::nullopt;
    return Bounds{int(v[0]), int(v[1]), int(v[2]), int(v[3])};
}

std::vector<Bounds> RectanglesFromValues(const std::vector<long>& values) {
    std::vector<Bounds> rects;
    // A count that is not a multiple of 4 discards the whole list, while a bad rectangle in a
    // well-formed list is skipped alone. The result can therefore be shorter than values.size() /
    // 4, and an index into it is not an index into the property.
    if (values.size() % 4 != 0) return rects;
    for (std::size_t i = 0; i < values.size(); i += 4)
        if (const std::optional<Bounds> r = RectangleFromValues(&values[i])) rects.push_back(*r);
    return rects;
}

std::optional<Bounds> DesktopWorkArea(const std::vector<long>& values, long desktop) {
    // The range is checked before the multiplication, which keeps 4 * (desktop + 1) small. Desktop
    // 1 needs at least 8 values and reads values[4] to values[7].
    if (desktop < 0 || desktop >= kMostDesktops || values.size() < 4 * std::size_t(desktop + 1)) return std::nullopt;
    return RectangleFromValues(&values[4 * std::size_t(desktop)]);
}

std::optional<long> CurrentDesktop(const std::vector<long>& values) {
    if (values.size() != 1 || values[0] < 0 || values[0] >= kMostDesktops) return std::nullopt;
    return values[0];
}

std::optional<Strut> StrutFromValues(const std::vector<long>& v, const Bounds& root) {
    // The count is tested first: only then is begin() + 4 sure to be within the vector.
    if ((v.size() != 12 && v.size() != 4) || !std::all_of(v.begin(), v.end(), FitsInt) ||
        std::any_of(v.begin(), v.begin() + 4, [](long thickness) { return thickness < 0; }))
        return std::nullopt;
    if (v.size() == 12)
        return Strut{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]};
    // The older property reserves whole edges.
    const Edges r = EdgesOf(root);
    // Ends are inclusive, as in the 12-value form: a root 1080 high gives 1079, and TakeOff adds
    // the 1 back.
    const long last_y = long(r.bottom - 1), last_x = long(r.right - 1);
    return Strut{v[0], v[1], v[2], v[3], root.top, last_y, root.top, last_y, root.left, last_x, root.left, last_x};
}

Bounds MonitorWorkArea(const Bounds& monitor, const std::vector<Bounds>& per_monitor,
                       const std::optional<Bounds>& net_workarea, const std::vector<Strut>& dock_struts,
                       const Bounds& root) {
    // The window manager's own area is final: once one meets the monitor, neither `net_workarea`
    // nor the struts are applied to it.
    for (const Bounds& area : per_monitor)
        if (const std::optional<Bounds> on_monitor = ClippedTo(area, monitor)) return *on_monitor;
    const Edges whole = EdgesOf(monitor);
    Edges area = whole;
    // A work area that misses this monitor altogether is ignored, leaving the whole monitor to
    // start from.
    if (net_workarea)
        if (const Edges clipped = Intersection(whole, EdgesOf(*net_workarea)); !clipped.Empty()) area = clipped;
    // Each strut is tested against the whole monitor, not the area left so far, so the order of
    // the docks does not change the result.
    for (const Strut& s : dock_struts) TakeOff(area, whole, s, EdgesOf(root));
    // Struts that are each believable can still cross: 600 from the left and 600 from the right of
    // a monitor 1000 wide leave left 600 and right 400. That is empty, so the monitor is returned.
    return area.Empty() ? monitor : BoundsOf(area);
}

std::optional<int> XftDpi(std::string_view resources) {
    std::optional<int> dpi;
    while (!resources.empty()) {
        // Without a final newline find() gives npos, and the min turns that into the end of the
        // text.
        const std::size_t end = std::min(resources.find('\n'), resources.size());
        const std::string_view line = resources.substr(0, end);
        // Steps over the newline too. The min keeps the last line from removing more than is left,
        // which string_view does not allow.
        resources.remove_prefix(std::min(end + 1, resources.size()));
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || Trimmed(line.substr(0, colon)) != "Xft.dpi") continue;
        const std::string value(Trimmed(line.substr(colon + 1)));
        char* rest = nullptr;
        const double d = std::strtod(value.c_str(), &rest);
        // strtod stops at the first character it cannot use, so anything left over rejects the
        // value. An empty value leaves nothing over and needs its own test, and the negated range
        // also turns away NaN. A bad later line clears an earlier good one: 96 followed by "abc"
        // gives none.
        if (value.empty() || *rest != '\0' || !(d >= 48 && d <= 960)) dpi.reset();
        else dpi = int(std::lround(d));
    }
    return dpi;
}

std::optional<std::array<int, 4>> FrameExtentsFromValues(const std::vector<long>& v, const Bounds& root) {
    // The sums are reached only once every value is known to be a non-negative int. A frame
    // exactly as wide or high as the root still passes.
    if (v.size() != 4 || std::any_of(v.begin(), v.end(), [](long e) { return e < 0 || !FitsInt(e); }) ||
        v[0] + v[1] > root.width || v[2] + v[3] > root.height)
        return std::nullopt;
    return std::array<int, 4>{int(v[0]), int(v[1]), int(v[2]), int(v[3])};
}

bool NoticeTellsNothingNew(unsigned long notice_serial, unsigned long asked_serial, const Bounds& now,
                           const Bounds& reported) {
    // Unsigned subtraction wraps, so a notice of serial 9 against a request of 10 gives ULONG_MAX,
    // in the upper half: made before. Equal serials give 0, which counts as after, so such a
    // notice is not dropped.
    const unsigned long since_request = notice_serial - asked_serial;  // modulo the serials' range
    const bool made_before_request = since_request > ULONG_MAX / 2;
    return made_before_request && now == reported;
}

MotifHints MotifHintsFor(const WindowStyle& style, bool minimise_button_is_function) {
    constexpr long kFunctionsFlag = 1, kDecorationsFlag = 2;
    constexpr long kResize = 2, kMove = 4, kMinimizeFn = 8, kMaximizeFn = 16, kClose = 32;
    constexpr long kBorder = 2, kResizeHandles = 4, kTitle = 8, kMenu = 16, kMinimizeButton = 32, kMaximizeButton = 64;
    // Only the decorations flag is set, so the zero for functions is not read as a window that
    // allows none.
    if (style.frame_owner == FrameOwner::Toolkit) return {kDecorationsFlag, 0, 0, 0, 0};
    const bool sizeable = style.resizable;
    MotifHints h;
    h.flags = kFunctionsFlag | kDecorationsFlag;
    const bool minimisable = style.minimize_button || !minimise_button_is_function;
    // For a fixed-size window with only a close button, this gives 4 + 8 + 32 = 44 where the
    // minimise button is not the function, and 36 where it is. The button itself, in the
    // decorations below, follows the style alone.
    h.functions = kMove | (minimisable ? kMinimizeFn : 0) | (sizeable ? kResize : 0) | (style.maximize_button ? kMaximizeFn : 0) |
                  (style.close_button ? kClose : 0);
    h.decorations = kBorder | kTitle | (sizeable ? kResizeHandles : 0) | (style.window_menu ? kMenu : 0) |
                    (style.minimize_button ? kMinimizeButton : 0) | (style.maximize_button ? kMaximizeButton : 0);
    return h;
}

}  // namespace orv::backend::x11
