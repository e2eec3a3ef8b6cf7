// The X11 backend's desktop arithmetic, free of Xlib: see x11_desktop.h.
#include "x11/x11_desktop.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace orv::backend::x11 {

namespace {

int Right(const Bounds& b) { return b.left + b.width; }
int Bottom(const Bounds& b) { return b.top + b.height; }

std::optional<Bounds> Intersection(const Bounds& a, const Bounds& b) {
    const int left = std::max(a.left, b.left), top = std::max(a.top, b.top);
    const int right = std::min(Right(a), Right(b)), bottom = std::min(Bottom(a), Bottom(b));
    if (right <= left || bottom <= top) return std::nullopt;
    return Bounds{left, top, right - left, bottom - top};
}

bool Meets(const Bounds& a, long left, long top, long width, long height) {
    return width > 0 && height > 0 && Intersection(a, {int(left), int(top), int(width), int(height)}).has_value();
}

// Takes a dock's reserved edges off `area` wherever that edge's band meets the monitor.
void TakeOff(Bounds& area, const Bounds& monitor, const Strut& s, const Bounds& root) {
    int left = area.left, top = area.top, right = Right(area), bottom = Bottom(area);
    if (s.left > 0 && Meets(monitor, root.left, s.left_start_y, s.left, s.left_end_y - s.left_start_y + 1))
        left = std::max(left, root.left + int(s.left));
    if (s.right > 0 &&
        Meets(monitor, Right(root) - s.right, s.right_start_y, s.right, s.right_end_y - s.right_start_y + 1))
        right = std::min(right, Right(root) - int(s.right));
    if (s.top > 0 && Meets(monitor, s.top_start_x, root.top, s.top_end_x - s.top_start_x + 1, s.top))
        top = std::max(top, root.top + int(s.top));
    if (s.bottom > 0 &&
        Meets(monitor, s.bottom_start_x, Bottom(root) - s.bottom, s.bottom_end_x - s.bottom_start_x + 1, s.bottom))
        bottom = std::min(bottom, Bottom(root) - int(s.bottom));
    area = {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

std::string_view Trimmed(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

Bounds PrimaryMonitor(const std::vector<Monitor>& randr, const std::vector<Bounds>& xinerama, const Bounds& root) {
    if (!randr.empty()) {
        const auto primary = std::find_if(randr.begin(), randr.end(), [](const Monitor& m) { return m.primary; });
        return (primary != randr.end() ? *primary : randr.front()).bounds;
    }
    if (!xinerama.empty()) return xinerama.front();
    return root;
}

std::optional<Strut> StrutFromValues(const std::vector<long>& v, const Bounds& root) {
    if (v.size() == 12)
        return Strut{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]};
    if (v.size() != 4) return std::nullopt;
    // The older property reserves whole edges.
    const long last_y = root.top + root.height - 1, last_x = root.left + root.width - 1;
    return Strut{v[0], v[1], v[2], v[3], root.top, last_y, root.top, last_y, root.left, last_x, root.left, last_x};
}

Bounds MonitorWorkArea(const Bounds& monitor, const std::vector<Bounds>& per_monitor,
                       const std::optional<Bounds>& net_workarea, const std::vector<Strut>& dock_struts,
                       const Bounds& root) {
    for (const Bounds& area : per_monitor)
        if (const std::optional<Bounds> on_monitor = Intersection(monitor, area)) return *on_monitor;
    Bounds area = monitor;
    if (net_workarea)
        if (const std::optional<Bounds> clipped = Intersection(monitor, *net_workarea)) area = *clipped;
    for (const Strut& s : dock_struts) TakeOff(area, monitor, s, root);
    return area;
}

std::optional<int> XftDpi(std::string_view resources) {
    std::optional<int> dpi;
    while (!resources.empty()) {
        const std::size_t end = std::min(resources.find('\n'), resources.size());
        const std::string_view line = resources.substr(0, end);
        resources.remove_prefix(std::min(end + 1, resources.size()));
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || Trimmed(line.substr(0, colon)) != "Xft.dpi") continue;
        const std::string value(Trimmed(line.substr(colon + 1)));
        char* rest = nullptr;
        const double d = std::strtod(value.c_str(), &rest);
        if (value.empty() || *rest != '\0' || !(d >= 48 && d <= 960)) dpi.reset();
        else dpi = int(std::lround(d));
    }
    return dpi;
}

namespace {

// The window managers whose minimise button is their minimise function (see MotifHintsFor).
bool MinimiseButtonIsTheFunction(std::string_view window_manager) {
    for (std::string_view name : {"Metacity", "Metacity (Marco)", "Mutter (Muffin)", "Xfwm4"})
        if (window_manager == name) return true;
    return false;
}

}  // namespace

MotifHints MotifHintsFor(const WindowStyle& style, std::string_view window_manager) {
    constexpr long kFunctionsFlag = 1, kDecorationsFlag = 2;
    constexpr long kResize = 2, kMove = 4, kMinimizeFn = 8, kMaximizeFn = 16, kClose = 32;
    constexpr long kBorder = 2, kResizeHandles = 4, kTitle = 8, kMenu = 16, kMinimizeButton = 32, kMaximizeButton = 64;
    if (style.frame_owner == FrameOwner::Toolkit) return {kDecorationsFlag, 0, 0, 0, 0};
    const bool sizeable = style.resizable;
    MotifHints h;
    h.flags = kFunctionsFlag | kDecorationsFlag;
    const bool minimisable = style.minimize_button || !MinimiseButtonIsTheFunction(window_manager);
    h.functions = kMove | (minimisable ? kMinimizeFn : 0) | (sizeable ? kResize : 0) | (style.maximize_button ? kMaximizeFn : 0) |
                  (style.close_button ? kClose : 0);
    h.decorations = kBorder | kTitle | (sizeable ? kResizeHandles : 0) | (style.window_menu ? kMenu : 0) |
                    (style.minimize_button ? kMinimizeButton : 0) | (style.maximize_button ? kMaximizeButton : 0);
    return h;
}

}  // namespace orv::backend::x11
