// --help, --version and --desktop-report for the native program (see command_line.h).
#include "command_line.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "orv_version.h"
#include "x11/x11_report.h"

namespace {

// These adjacent literals join into one string, so each line needs its own \n and the whole text
// goes out in a single write.
constexpr const char* kHelp =
    "Usage: orvanthelix [--help | --version | --desktop-report]\n"
    "\n"
    "A pixel ruler for the desktop: a translucent measuring window that stays above other\n"
    "windows, and a small control panel. Drag the measuring window over what you want to\n"
    "measure and resize it by its frame; its outer width and height in pixels show in its\n"
    "title and in the panel. The panel's slider sets how opaque the measuring window is.\n"
    "In the measuring window an arrow key moves it by a pixel and Ctrl+arrow sizes it by\n"
    "one, with Shift by ten; Ctrl+C in either window copies the size to the clipboard.\n"
    "Esc in either window, or closing the panel, ends the program.\n"
    "\n"
    "  --help            show this help and exit\n"
    "  --version         show the version and exit\n"
    "  --desktop-report  show what the program finds of the desktop (window manager,\n"
    "                    monitors, work area, frame extents), for a bug report, and exit\n";

// ORV_VERSION has to be a string literal macro, because the preprocessor output is joined to its
// neighbours as one literal.
constexpr const char* kVersion = "orvanthelix " ORV_VERSION "\n";

// Writes the whole answer; a full disk or a closed pipe is an error, not a silent success.
int Write(const char* text, std::FILE* out) {
    // The flush pushes buffered text out now, so a full disk shows here and not after the exit
    // code is settled. When fputs fails the flush is skipped, and errno still tells of the first
    // failure.
    if (std::fputs(text, out) >= 0 && std::fflush(out) == 0) return 0;
    std::fprintf(stderr, "orvanthelix: cannot write to standard output: %s\n", std::strerror(errno));
    return 1;
}

}  // namespace

// Arguments are taken from left to right and the first one known decides: "--other --version
// --help" prints the version alone.
std::optional<int> AnswerCommandLine(int argc, const char* const* argv, std::FILE* out) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help") return Write(kHelp, out);
        if (argument == "--version") return Write(kVersion, out);
        if (argument == "--desktop-report") {
            // Without a report nothing is written to `out`, and the exit code is 1.
            const std::optional<std::string> report = orv::backend::x11::DesktopReport();
            return report ? Write(report->c_str(), out) : 1;
        }
    }
    return std::nullopt;
}
