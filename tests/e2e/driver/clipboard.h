// The clipboard as other programs read it: a Windows program through the clipboard's own
// calls, and an X program through the host's xclip (Wine hands the Windows clipboard to
// the X server's CLIPBOARD selection).
#pragma once

#include <optional>
#include <string>

namespace orv::e2e {

// The clipboard's Unicode text in UTF-8; nothing when it holds none or cannot be opened.
std::optional<std::string> windows_clipboard_text();
// CLIPBOARD as an X client reads it as `target` ("UTF8_STRING", "STRING"); nothing when the
// X tool failed or is missing.
std::optional<std::string> x_clipboard_text(const std::string& target);

}  // namespace orv::e2e
