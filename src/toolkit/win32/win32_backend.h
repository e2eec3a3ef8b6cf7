// Shared by the Win32 backend's files: the application window, how failures are reported
// (the system's refusals as backend::Error, an exception escaping a handler in a message
// box), and how form windows and their native controls meet.
#pragma once

#include <windows.h>

#include <exception>
#include <string>

#include "Backend.h"

namespace orv::backend::win32 {

HWND ApplicationWindow();
void ReportException(const std::exception& e);

// Throws backend::Error with `what` and the system's reason (GetLastError) unless `ok`.
void Check(bool ok, const std::string& what);

// Runs `handler`; an exception escaping it is shown in a message box and the loop goes on.
template <class F> void Guarded(F&& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        ReportException(e);
    }
}

// A native control that answers the notifications its parent form receives about it
// (WM_CTLCOLORSTATIC, WM_HSCROLL). Its window's GWLP_USERDATA points at it.
class ReflectingChild {
public:
    virtual LRESULT Reflect(UINT message, WPARAM wparam, LPARAM lparam) = 0;
    static ReflectingChild* From(HWND hwnd) {
        return reinterpret_cast<ReflectingChild*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    }

protected:
    ~ReflectingChild() = default;
};

// The held modifier keys, as ShiftBits.
inline unsigned ShiftState() {
    unsigned shift = 0;
    if (GetKeyState(VK_SHIFT) < 0) shift |= kShift;
    if (GetKeyState(VK_MENU) < 0) shift |= kAlt;
    if (GetKeyState(VK_CONTROL) < 0) shift |= kCtrl;
    return shift;
}

// A function of a system DLL that older versions of Windows lack, or null. The DLL is
// looked for in the system folder only, never beside the program.
void (*SystemExport(const char* dll, const char* name))();
template <class F> F SystemFunction(const char* dll, const char* name) {
    return reinterpret_cast<F>(SystemExport(dll, name));
}

HWND Handle(Window& form);
WindowEvents& Events(Window& form);
// The control that takes the keyboard focus when the form is activated.
void SetFocusChild(Window& form, HWND child);
// Gives back the window classes the form windows registered, once none of them is left.
void UnregisterFormClasses();

}  // namespace orv::backend::win32
