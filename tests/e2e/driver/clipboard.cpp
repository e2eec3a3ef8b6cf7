// The clipboard through Windows' calls, and through xclip as a host program.
#include "clipboard.h"

#include <windows.h>

#include "host_tool.h"
#include "options.h"

namespace orv::e2e {

// Gives nothing when the clipboard cannot be opened, holds no Unicode text or its memory cannot be
// locked.
std::optional<std::string> windows_clipboard_text() {
    if (!OpenClipboard(nullptr)) return std::nullopt;
    std::optional<std::string> text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
            // This first call only measures. With -1 as input length the count includes the
            // terminating zero: "abc" gives 4, and pop_back cuts the result to 3. A failed
            // conversion counts 0; the length of 1 then keeps pop_back valid and yields an empty
            // text.
            const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
            std::string utf8(length > 0 ? std::size_t(length) : 1, '\0');
            if (length > 0) WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), length, nullptr, nullptr);
            utf8.pop_back();  // the terminating zero
            text = utf8;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

std::optional<std::string> x_clipboard_text(const std::string& target) {
    return run_host_tool(options().x_clipboard_tool, {"-o", "-selection", "clipboard", "-t", target}, 5000);
}

}  // namespace orv::e2e
