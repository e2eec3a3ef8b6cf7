// Shared by the Win32 backend's files: the module, the application window and the way
// an exception escaping a handler is reported.
#pragma once

#include <windows.h>

#include <exception>

namespace orv::backend::win32 {

HWND ApplicationWindow();
// Runs `handler`; an exception escaping it is shown in a message box and the loop goes on.
template <class F> void Guarded(F&& handler);
void ReportException(const std::exception& e);

template <class F> void Guarded(F&& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        ReportException(e);
    }
}

}  // namespace orv::backend::win32
