// The driver's options, and the conversion of host paths to the drive Wine maps them to.
#include "options.h"

#include <utility>

namespace orv::e2e {

namespace {
Options g_options;
}

const Options& options() { return g_options; }
void set_options(Options o) { g_options = std::move(o); }

std::wstring windows_path(const std::string& path) {
    std::wstring out;
    if (!path.empty() && path.front() == '/') out = L"Z:";
    for (unsigned char c : path) out += c == '/' ? L'\\' : static_cast<wchar_t>(c);
    return out;
}

}  // namespace orv::e2e
