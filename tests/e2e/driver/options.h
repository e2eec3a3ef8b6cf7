// What the driver is told on its command line: the program under test and the
// picture it draws, both as Windows paths.
#pragma once

#include <string>

namespace orv::e2e {

struct Options {
    std::wstring program;  // the measuring window's executable
    std::wstring picture;  // the PNG file the program draws into its client area
    // The host's X input tool (xdotool, as a host path) and a host folder the driver may
    // write to; the mouse drags of the window frame need both (see input.h).
    std::string x_input_tool;
    std::string scratch_dir;
    // The host's xclip, which reads the clipboard as X programs see it (clipboard.h).
    std::string x_clipboard_tool;
};

// The options given to the driver; set once by main before any test runs.
const Options& options();
void set_options(Options o);

// Turns a Unix path (as Wine shows the host file system on drive Z:) into a Windows
// path; a path that already names a drive is returned unchanged.
std::wstring windows_path(const std::string& path);

}  // namespace orv::e2e
