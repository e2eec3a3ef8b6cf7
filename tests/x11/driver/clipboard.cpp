// The clipboard through xclip and wl-paste, and the test tree's clipboard manager.
#include "driver/clipboard.h"

#include <sys/wait.h>

#include <cstdio>
#include <vector>

namespace orv::x11 {

namespace {

// What `command` writes to its standard output (its standard error with it when asked),
// and whether it exited with 0.
std::pair<bool, std::string> run(const std::string& command) {
    std::string text;
    FILE* out = popen(command.c_str(), "r");
    if (!out) return {false, text};
    char buffer[256];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
    const int status = pclose(out);
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0, text};
}

}  // namespace

std::optional<std::string> x_clipboard(const std::string& target) {
    const auto [ok, text] = run("timeout 5 xclip -o -selection clipboard -t " + target + " 2>/dev/null");
    return ok ? std::optional<std::string>(text) : std::nullopt;
}

WaylandPaste wayland_clipboard() {
    const auto [ok, text] = run("timeout 5 wl-paste --no-newline 2>&1");
    return {ok, text};
}

std::unique_ptr<Process> clipboard_manager_unless_one_runs(Connection& c, const std::string& manager) {
    const Atom selection = c.atom("CLIPBOARD_MANAGER");
    if (XGetSelectionOwner(c.display(), selection) != None) return nullptr;
    auto process = std::make_unique<Process>(std::vector<std::string>{manager});
    if (!wait_until(c, [&] { return XGetSelectionOwner(c.display(), selection) != None; }, 3000ms))
        throw DriverError("the clipboard manager " + manager + " did not take CLIPBOARD_MANAGER");
    return process;
}

}  // namespace orv::x11
