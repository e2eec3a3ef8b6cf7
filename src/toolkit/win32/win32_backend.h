// Shared by the Win32 backend's files: the application window, how the system's refusals
// become backend::Error, and how form windows and their native controls meet.
#pragma once

#include <windows.h>

#include <exception>
#include <string>

#include "Backend.h"
#include "backend_guard.h"

namespace orv::backend::win32 {

HWND ApplicationWindow();

// Throws backend::Error with `what` and the system's reason (GetLastError) unless `ok`.
void Check(bool ok, const std::string& what);

// A native control: its window, and its answers to the notifications its parent form
// receives about it (WM_CTLCOLORSTATIC, WM_HSCROLL). Its window's GWLP_USERDATA points at it.
class NativeChild {
public:
    virtual HWND Hwnd() const = 0;
    virtual LRESULT Reflect(UINT message, WPARAM wparam, LPARAM lparam) = 0;
    static NativeChild* From(HWND hwnd) {
        return reinterpret_cast<NativeChild*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    }

protected:
    ~NativeChild() = default;
};

// A system rectangle, by its edges, as the seam's bounds.
inline Bounds BoundsOf(const RECT& r) { return {int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top)}; }

// The held modifier keys.
inline vcl::TShiftState ShiftState() {
    vcl::TShiftState shift;
    if (GetKeyState(VK_SHIFT) < 0) shift.Include(vcl::TShift::ssShift);
    if (GetKeyState(VK_MENU) < 0) shift.Include(vcl::TShift::ssAlt);
    if (GetKeyState(VK_CONTROL) < 0) shift.Include(vcl::TShift::ssCtrl);
    return shift;
}

// A function of a system DLL that older versions of Windows lack, or null. The DLL is
// looked for in the system folder only, never beside the program.
void (*SystemExport(const char* dll, const char* name))();
template <class F> F SystemFunction(const char* dll, const char* name) {
    return reinterpret_cast<F>(SystemExport(dll, name));
}

// The system's label and trackbar (WindowSystemTraits::native_controls).
NativeControls& Controls();

HWND Handle(Window& form);
WindowEvents& Events(Window& form);
// Gives back the window classes the form windows registered, once none of them is left.
void UnregisterFormClasses();

}  // namespace orv::backend::win32
