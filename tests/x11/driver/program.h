// The program under test on the desktop, as most of its tests begin: a connection, XTEST
// input, the program started, and its two windows once both are viewable, the ruler
// (titled "Orvanthelix: W/H px") and the panel (titled "Orvanthelix").
#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <memory>
#include <string>

#include "driver/connection.h"
#include "driver/input.h"
#include "driver/process.h"

namespace orv::x11 {

inline constexpr const char* ruler_title_prefix = "Orvanthelix:";
inline constexpr const char* panel_title = "Orvanthelix";
std::string ruler_title(int width, int height);  // "Orvanthelix: W/H px"

class ProgramOnDesktop {
public:
    // What is made before the program starts and kept while it runs: something it inherits
    // (an environment variable, a file) or finds on the desktop (another client's windows).
    using Preparation = std::function<std::shared_ptr<void>(Connection&)>;

    // Starts `argv` (the program's path first) once `prepare` has run; throws a DriverError
    // when either window does not appear. Then waits, three seconds at most, until both are
    // placed as the program places them at the start (the panel beneath the ruler's frame,
    // the ruler titled for its outer size), where the window manager may move them first.
    explicit ProgramOnDesktop(const std::vector<std::string>& argv, const Preparation& prepare = {});
    // Kills the program, then waits (three seconds at most) until the window manager has let
    // go of both windows, so that its focus moving elsewhere cannot land in the next test.
    ~ProgramOnDesktop();
    ProgramOnDesktop(const ProgramOnDesktop&) = delete;
    ProgramOnDesktop& operator=(const ProgramOnDesktop&) = delete;

    Connection x;
    std::shared_ptr<void> prepared;
    Input input{x};
    Process program;
    Window ruler = None, panel = None;
};

}  // namespace orv::x11
