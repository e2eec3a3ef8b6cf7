// Writes the seeds for fuzz_desktop into the directory named on the command line: every
// desktop of the native tests' tables (x11_desktop_cases.h), sane and hostile, as the fuzz
// target reads a desktop, so that the fuzzer starts from each case the tests know.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "desktop_input.h"
#include "x11_desktop_cases.h"

namespace {

namespace cases = orv::backend::x11::cases;
using orv::backend::Bounds;
using orv::fuzz::DesktopInput;

std::vector<long> ValuesOf(const Bounds& b) { return {b.left, b.top, b.width, b.height}; }

std::vector<long> ValuesOf(const orv::backend::x11::Strut& s) {
    return {s.left,           s.right,          s.top,         s.bottom,    s.left_start_y,   s.left_end_y,
            s.right_start_y,  s.right_end_y,    s.top_start_x, s.top_end_x, s.bottom_start_x, s.bottom_end_x};
}

// A desktop on the tables' root with openbox's frame and a density, besides what the case names.
DesktopInput Desktop() {
    DesktopInput in;
    in.root = cases::kWide;
    in.frame_extents = {1, 1, 20, 1};
    in.resources = "Xft.dpi:\t96\n";
    return in;
}

DesktopInput FromCase(const cases::PrimaryCase& c) {
    DesktopInput in = Desktop();
    in.randr = c.randr;
    in.xinerama = c.xinerama;
    in.point_x = c.want.left, in.point_y = c.want.top;
    return in;
}

// The case's monitor as RandR's one primary; its work area for the first desktop.
DesktopInput FromCase(const cases::WorkAreaCase& c) {
    DesktopInput in = Desktop();
    in.randr = {{c.monitor, true}};
    in.current_desktop = {0};
    for (const Bounds& area : c.per_monitor)
        for (long v : ValuesOf(area)) in.per_monitor.push_back(v);
    if (c.net_workarea) in.net_workarea = ValuesOf(*c.net_workarea);
    for (const orv::backend::x11::Strut& s : c.struts) in.struts.push_back(ValuesOf(s));
    in.point_x = c.want.left, in.point_y = c.want.top;
    return in;
}

bool Write(const std::filesystem::path& file, const DesktopInput& in) {
    const std::vector<std::uint8_t> bytes = orv::fuzz::DesktopWriter().Write(in);
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_desktop_seeds DIRECTORY\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    int n = 0;
    bool ok = true;
    const auto write = [&](const auto& table) {
        for (const auto& c : table) ok = Write(dir / ("desktop" + std::to_string(++n)), FromCase(c)) && ok;
    };
    write(cases::kPrimaryCases);
    write(cases::kHostilePrimaryCases);
    write(cases::kWorkAreaCases);
    write(cases::kHostileWorkAreaCases);
    if (!ok) std::fprintf(stderr, "make_desktop_seeds: cannot write into %s\n", argv[1]);
    return ok ? 0 : 1;
}
