// The system clipboard, as the component library offers it: `Clipboard()->AsText = "..."`
// puts plain text there, replacing what was there, for any other program to paste. The
// backend hands it to the window system (backend::SetClipboardText), which keeps it after
// the program has ended where it can.
#pragma once

#include <string>

#include "Property.h"

namespace orv::vcl {

class TClipboard {
public:
    // UTF-8 text.
    void SetAsText(std::string text);

    WriteOnlyProperty<TClipboard, std::string, &TClipboard::SetAsText> AsText{this};
};

// The one clipboard of the program.
TClipboard* Clipboard();

}  // namespace orv::vcl
