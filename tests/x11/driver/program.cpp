// The program under test on the desktop: see program.h.
#include "driver/program.h"

#include <algorithm>

#include "driver/windows.h"

namespace orv::x11 {

namespace {

bool managed(Connection& x, Window w) {
    const std::vector<Window> all = managed_windows(x);
    return std::find(all.begin(), all.end(), w) != all.end();
}

// Placed as the program places its windows at the start: the ruler titled for its outer
// size, the panel's frame right beneath the ruler's. A window manager that frames the ruler
// all the same (awesome) and places it by its own rules passes through states where the
// title matches a frame that is not yet where the program puts it back.
bool placed_at_start(Connection& x, Window ruler, Window panel) {
    const Rect r = framed_geometry(x, ruler), p = outer_geometry(x, panel);
    return wm_name(x, ruler) == ruler_title(r.width, r.height) && p.x == r.x && p.y == r.y + r.height;
}

}  // namespace

std::string ruler_title(int width, int height) {
    return "Orvanthelix: " + std::to_string(width) + "/" + std::to_string(height) + " px";
}

ProgramOnDesktop::ProgramOnDesktop(const std::vector<std::string>& argv, const Preparation& prepare)
    : prepared(prepare ? prepare(x) : nullptr), program(argv) {
    ruler = wait_for_window(x, {.pid = program.pid(), .title_prefix = ruler_title_prefix, .viewable = true});
    panel = wait_for_window(x, {.pid = program.pid(), .title = panel_title, .viewable = true});
    // Not a condition of the start: a test that looks at the start itself says what it saw.
    wait_until(x, [&] { return placed_at_start(x, ruler, panel); }, 3000ms);
}

ProgramOnDesktop::~ProgramOnDesktop() {
    program.kill();
    try {
        wait_until(x, [&] { return !managed(x, ruler) && !managed(x, panel); }, 3000ms);
    } catch (const DriverError&) {  // the root's client list unreadable: nothing to wait for
    }
}

}  // namespace orv::x11
