// Where a compositor owns the screen and the pointer, as in a Wayland session (made by
// scripts/wayland-desktop.sh), X11 can neither read the rootless XWayland screen nor move
// the compositor's pointer. The session names commands for both: one that writes a PNG of
// the whole screen as the compositor shows it (ORV_SCREENSHOT_COMMAND), out of which the
// area asked for is cut, and one that takes pointer requests (ORV_POINTER_COMMAND).
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "driver/screen.h"

namespace orv::x11 {

// ORV_SCREENSHOT_COMMAND, when it is set and not empty.
std::optional<std::string> compositor_screenshot_command();
// Runs `command PATH` and returns `area` of the PNG it wrote to PATH; throws a DriverError
// naming the command when it fails, or the image when it is not a PNG or too small.
Image compositor_screenshot(const std::string& command, const Rect& area);

// The compositor's own pointer, which its frames, moves and resizes follow, where XTEST's
// reaches only X clients. The command runs while this lives and takes one request a line
// ("move X Y", "press N", "release N", "click N"), answering "ok" once the compositor has it.
class CompositorPointer {
public:
    static std::optional<std::string> command();  // ORV_POINTER_COMMAND, when set and not empty
    explicit CompositorPointer(const std::string& command);  // throws when it cannot start
    ~CompositorPointer();
    CompositorPointer(const CompositorPointer&) = delete;
    CompositorPointer& operator=(const CompositorPointer&) = delete;

    void move(int x, int y);  // root coordinates
    void press(unsigned button);
    void release(unsigned button);
    void click(unsigned button);  // down and up at once, both taken before any X client answers

private:
    void request(const std::string& line);  // throws with the command's answer unless "ok"

    std::string command_;
    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;  // the command's standard input and output
};

}  // namespace orv::x11
