// sway's tree read through swaymsg, and the window's node found in it, by a small Python
// script: its container's rect leaves the title bar out (as i3's does), deco_rect is the
// title bar.
#include "driver/sway.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/process.h"

namespace orv::x11 {

namespace {

using namespace std::chrono_literals;

constexpr const char* kFindOuterRect = R"(
import json, subprocess, sys
tree = json.loads(subprocess.run(["swaymsg", "-s", sys.argv[3], "-r", "-t", "get_tree"], check=True, capture_output=True,
                                 timeout=10).stdout)
def find(node):
    if node.get("window") == int(sys.argv[1]):
        return node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        found = find(child)
        if found:
            return found
node = find(tree)
with open(sys.argv[2], "w") as out:
    if node:
        r, title = node["rect"], node["deco_rect"]["height"]
        print(r["x"], r["y"] - title, r["width"], r["height"] + title, file=out)
)";

// The desktop's sway, as SWAYSOCK named it when the tests began: a test may name another
// socket for the program it starts (one that fails it), and still reads the desktop's.
const std::string desktop_socket = [] {
    const char* socket = std::getenv("SWAYSOCK");
    return std::string(socket ? socket : "");
}();

}  // namespace

bool sway_runs() { return !desktop_socket.empty(); }

std::optional<Rect> sway_outer_rect(Window w) {
    const char* folder = std::getenv("TMPDIR");
    std::string path = std::string(folder && *folder ? folder : "/tmp") + "/orv-sway-XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) throw DriverError("cannot make a file for sway's answer: " + std::string(std::strerror(errno)));
    close(fd);
    Process finder({"python3", "-c", kFindOuterRect, std::to_string(w), path, desktop_socket});
    finder.allow_standard_error();
    const std::optional<int> status = finder.wait_exit(20000ms);
    Rect r;
    int read = 0;
    if (FILE* f = std::fopen(path.c_str(), "r")) {
        read = std::fscanf(f, "%d %d %d %d", &r.x, &r.y, &r.width, &r.height);
        std::fclose(f);
    }
    std::remove(path.c_str());
    if (status != 0)
        throw DriverError("reading sway's tree for window " + hex(w) + " failed: " + finder.standard_error());
    if (read != 4) return std::nullopt;
    return r;
}

}  // namespace orv::x11
