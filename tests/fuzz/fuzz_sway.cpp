// libFuzzer target: arbitrary bytes as sway's answers to the X11 backend (a command's
// results, the workspaces, the tree). Nothing may crash, and what comes out must be what
// the backend can use: a work area that is not empty and lies on the monitor, and a frame
// whose extents are not below 0 and fit the root both ways.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "x11/x11_sway_ipc.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orv::backend;
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    const Bounds root{0, 0, 1920, 1080}, monitor{0, 0, 1920, 1080};

    (void)x11::sway::CommandFailure(answer);

    if (const auto area = x11::sway::WorkspaceArea(answer, monitor)) {
        check(area->width > 0 && area->height > 0);
        check(area->left >= monitor.left && area->top >= monitor.top);
        check(area->left + area->width <= monitor.left + monitor.width);
        check(area->top + area->height <= monitor.top + monitor.height);
    }

    const x11::sway::TreeAnswer tree = x11::sway::FindWindow(answer, 4194310, root);
    check(tree.readable || !tree.window);
    if (tree.window) {
        const auto [left, right, top, bottom] = tree.window->extents;
        check(left >= 0 && right >= 0 && top >= 0 && bottom >= 0);
        check(left + right <= root.width && top + bottom <= root.height);
    }
    return 0;
}
