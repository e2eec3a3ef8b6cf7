// Win32 backend: the clipboard. Text goes there as CF_UNICODETEXT in memory the system
// takes over, so that it stays on the clipboard after the program has ended.
#include <windows.h>

#include <string>

#include "Backend.h"
#include "win32/win32_backend.h"

namespace orv::backend {

namespace {

// UTF-16 with its terminating zero, in movable global memory as the clipboard takes it;
// freed unless the clipboard took it (Release).
class ClipboardMemory {
public:
    explicit ClipboardMemory(const std::string& utf8) {
        const int length = utf8.empty() ? 0 : MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
        win32::Check(utf8.empty() || length > 0, "cannot convert the text for the clipboard");
        memory_ = GlobalAlloc(GMEM_MOVEABLE, (SIZE_T(length) + 1) * sizeof(wchar_t));
        win32::Check(memory_ != nullptr, "cannot allocate the clipboard's text");
        auto* text = static_cast<wchar_t*>(GlobalLock(memory_));
        win32::Check(text != nullptr, "cannot lock the clipboard's text");
        if (length > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), text, length);
        text[length] = L'\0';
        GlobalUnlock(memory_);
    }
    ~ClipboardMemory() {
        if (memory_) GlobalFree(memory_);
    }
    ClipboardMemory(const ClipboardMemory&) = delete;
    ClipboardMemory& operator=(const ClipboardMemory&) = delete;
    HGLOBAL Get() const { return memory_; }
    void Release() { memory_ = nullptr; }

private:
    HGLOBAL memory_ = nullptr;
};

// The clipboard open for the application window, closed whatever happens. Another program
// may hold it open for a moment, so opening is tried a few times.
class OpenClipboardScope {
public:
    OpenClipboardScope() {
        bool open = OpenClipboard(win32::ApplicationWindow()) != FALSE;
        for (int tries = 1; !open && tries < kTries; ++tries) {
            Sleep(10);
            open = OpenClipboard(win32::ApplicationWindow()) != FALSE;
        }
        win32::Check(open, "cannot open the clipboard");
    }
    ~OpenClipboardScope() { CloseClipboard(); }
    OpenClipboardScope(const OpenClipboardScope&) = delete;
    OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;

private:
    static constexpr int kTries = 10;
};

}  // namespace

void SetClipboardText(const std::string& text) {
    ClipboardMemory memory(text);
    const OpenClipboardScope clipboard;
    win32::Check(EmptyClipboard() != FALSE, "cannot empty the clipboard");
    win32::Check(SetClipboardData(CF_UNICODETEXT, memory.Get()) != nullptr, "cannot put text on the clipboard");
    memory.Release();  // the system's now
}

}  // namespace orv::backend
