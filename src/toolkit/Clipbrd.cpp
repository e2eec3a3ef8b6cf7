// The system clipboard, through the backend.
#include "Clipbrd.h"

#include "Backend.h"

namespace orv::vcl {

void TClipboard::SetAsText(std::string text) { backend::SetClipboardText(text); }

TClipboard* Clipboard() {
    static TClipboard clipboard;
    return &clipboard;
}

}  // namespace orv::vcl
