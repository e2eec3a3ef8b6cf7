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

}  // namespace

ProgramOnDesktop::ProgramOnDesktop(const std::vector<std::string>& argv, const Preparation& prepare)
    : prepared(prepare ? prepare(x) : nullptr), program(argv) {
    ruler = wait_for_window(x, {.pid = program.pid(), .title_prefix = ruler_title_prefix, .viewable = true});
    panel = wait_for_window(x, {.pid = program.pid(), .title = panel_title, .viewable = true});
}

ProgramOnDesktop::~ProgramOnDesktop() {
    program.kill();
    try {
        wait_until(x, [&] { return !managed(x, ruler) && !managed(x, panel); }, 3000ms);
    } catch (const DriverError&) {  // the root's client list unreadable: nothing to wait for
    }
}

}  // namespace orv::x11
