// libFuzzer target: arbitrary desktops (desktop_input.h) into the X11 backend's desktop
// arithmetic, in the order the backend runs it: the primary monitor, the current desktop
// and its work area from the per-monitor areas, _NET_WORKAREA and the docks' struts, the
// monitor under a point, a window's frame extents and Xft.dpi. Whatever the figures, no
// arithmetic may overflow (UBSan ends the run), and each answer must be one the program
// can use: a monitor that is on the root, a work area on that monitor, extents that fit
// the root, a density a screen can have.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "desktop_input.h"
#include "x11/x11_desktop.h"

namespace {

using orv::backend::Bounds;
namespace x11 = orv::backend::x11;

void check(bool ok) {
    if (!ok) std::abort();
}

bool Empty(const Bounds& b) { return b.width <= 0 || b.height <= 0; }

// `inner` lies wholly within `outer`, edges counted in 64 bits.
bool Within(const Bounds& inner, const Bounds& outer) {
    return inner.left >= outer.left && inner.top >= outer.top &&
           std::int64_t{inner.left} + inner.width <= std::int64_t{outer.left} + outer.width &&
           std::int64_t{inner.top} + inner.height <= std::int64_t{outer.top} + outer.height;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const orv::fuzz::DesktopInput in = orv::fuzz::DesktopReader(data, size).Read();

    const Bounds monitor = x11::PrimaryMonitor(in.randr, in.xinerama, in.root);
    check(!Empty(monitor) && Within(monitor, in.root));

    const long desktop = x11::CurrentDesktop(in.current_desktop).value_or(0);
    check(desktop >= 0 && desktop < x11::kMostDesktops);
    const std::vector<Bounds> per_monitor = x11::RectanglesFromValues(in.per_monitor);
    for (const Bounds& area : per_monitor) check(!Empty(area));
    const std::optional<Bounds> net_workarea = x11::DesktopWorkArea(in.net_workarea, desktop);
    if (net_workarea) check(!Empty(*net_workarea));
    std::vector<x11::Strut> struts;
    for (const std::vector<long>& values : in.struts)
        if (const std::optional<x11::Strut> s = x11::StrutFromValues(values, in.root)) struts.push_back(*s);
    const Bounds area = x11::MonitorWorkArea(monitor, per_monitor, net_workarea, struts, in.root);
    check(!Empty(area) && Within(area, monitor));

    const Bounds under = x11::MonitorShowing(in.randr, in.xinerama, in.root, in.point_x, in.point_y);
    check(!Empty(under) && Within(under, in.root));
    if (!Within({in.point_x, in.point_y, 1, 1}, under)) check(under == monitor);

    if (const std::optional<std::array<int, 4>> e = x11::FrameExtentsFromValues(in.frame_extents, in.root)) {
        for (int side : *e) check(side >= 0);
        check((*e)[0] + (*e)[1] <= in.root.width && (*e)[2] + (*e)[3] <= in.root.height);
    }

    if (const std::optional<int> dpi = x11::XftDpi(in.resources)) check(*dpi >= 48 && *dpi <= 960);
    return 0;
}
