// The clipboard as other programs read it: an X client through xclip, a Wayland client
// through wl-paste (each a host tool, run with a time limit); and the test tree's small
// clipboard manager, for desktops that keep no clipboard of their own.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driver/connection.h"
#include "driver/process.h"

namespace orv::x11 {

// CLIPBOARD as `target`, as xclip reads it; nothing when it has no owner, the owner refused
// the target, or xclip failed.
std::optional<std::string> x_clipboard(const std::string& target = "UTF8_STRING");

// The Wayland clipboard's text as wl-paste reads it; what wl-paste said instead when it
// could not read one (a seat without a keyboard, for instance), with `read` false.
struct WaylandPaste {
    bool read = false;
    std::string text;  // the clipboard's text, or wl-paste's own words
};
WaylandPaste wayland_clipboard();

// Polls `read` (an optional text) until it gives `want`, at most three seconds; the last
// text seen, or nothing.
template <class Read>
std::optional<std::string> wait_for_text(Connection& c, const std::string& want, Read read) {
    std::optional<std::string> seen;
    wait_until(c, [&] { return (seen = read()) == want; }, 3000ms, 50ms);
    return seen;
}

// The windows the window manager reads the clipboard through, counted as they go: a window
// manager that keeps the clipboard's text itself (mutter) reads a new owner's targets and
// then its text, each through a window of its own that it destroys once the text is read
// (mutter 43: src/x11/meta-x11-selection-input-stream.c), and keeps the text only when both
// reads were done before the owner ended. Heard from when it is made, so made before the
// copy; on a connection of its own, whose events no other wait takes in.
class WindowManagerReads {
public:
    WindowManagerReads();  // throws when no window manager names itself on the root
    // Waits until `count` windows of the window manager's, made since, have gone again.
    bool wait_for(int count, Milliseconds timeout);

private:
    bool window_managers(Window w) const { return (w & ~resource_mask_) == resource_base_; }
    void take_in();

    Connection c_;
    unsigned long resource_base_ = 0, resource_mask_ = 0;  // the window manager's client's ids
    std::vector<Window> made_;
    int gone_ = 0;
};

// The test tree's clipboard manager (`manager`, its path), started unless some client owns
// CLIPBOARD_MANAGER already, and once it owns that selection; null when another runs.
std::unique_ptr<Process> clipboard_manager_unless_one_runs(Connection& c, const std::string& manager);

}  // namespace orv::x11
