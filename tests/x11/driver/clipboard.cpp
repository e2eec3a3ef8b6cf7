// The clipboard through xclip and wl-paste, the window manager's reads of it, and the test
// tree's clipboard manager.
#include "driver/clipboard.h"

#include <X11/extensions/XRes.h>
#include <poll.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "driver/properties.h"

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

WindowManagerReads::WindowManagerReads() {
    const std::vector<long> check = longs(c_, c_.root(), "_NET_SUPPORTING_WM_CHECK");
    if (check.empty() || check[0] == None) throw DriverError("no window manager names itself on the root");
    // The client that made the check window: X-Resource lists each client's range of ids.
    int count = 0;
    XResClient* clients = nullptr;
    if (!XResQueryClients(c_.display(), &count, &clients)) throw DriverError("the X server lists no clients");
    for (int i = 0; i < count; ++i)
        if ((Window(check[0]) & ~clients[i].resource_mask) == clients[i].resource_base)
            resource_base_ = clients[i].resource_base, resource_mask_ = clients[i].resource_mask;
    XFree(clients);
    if (resource_mask_ == 0) throw DriverError("no client of the X server made the window manager's check window");
    XSync(c_.display(), False);  // the connection hears the root's substructure from here on
}

void WindowManagerReads::take_in() {
    while (XPending(c_.display()) > 0) {
        XEvent e;
        XNextEvent(c_.display(), &e);
        if (e.type == CreateNotify && window_managers(e.xcreatewindow.window)) made_.push_back(e.xcreatewindow.window);
        if (e.type == DestroyNotify && std::find(made_.begin(), made_.end(), e.xdestroywindow.window) != made_.end())
            ++gone_;
    }
}

bool WindowManagerReads::wait_for(int count, Milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (take_in(); gone_ < count; take_in()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        pollfd fd{ConnectionNumber(c_.display()), POLLIN, 0};
        poll(&fd, 1, 20);
    }
    return true;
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
