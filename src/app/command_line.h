// The native program's command line: --help and --version are answered on standard
// output before any window opens, as a Linux program is expected to, and --desktop-report
// with what the program finds of the desktop, for a bug report, once it has connected to
// the X server; every other argument is ignored, as the Windows program ignores all of
// its arguments.
#pragma once

#include <cstdio>
#include <optional>

// The exit code when an argument asked for an answer (0 once it is written, 1 when it
// could not be), or nothing when the program should start.
std::optional<int> AnswerCommandLine(int argc, const char* const* argv, std::FILE* out);
