// The input of a form's X11 window: the pointer's buttons, motion and shapes, and the
// pointer grab for the toolkit's own drags; the keyboard focus, which a press or the window
// manager's WM_TAKE_FOCUS takes; the keys, translated into virtual-key codes, with the X
// server's auto-repeat told from the user's own presses and releases.
#pragma once

#include <cstdint>
#include <map>

// The toolkit's headers before Xlib's, whose macros would clash with them.
#include "x11/x11_system_drag.h"
#include "x11/x11_window.h"

namespace orv::backend::x11 {

class WindowInput {
public:
    // `drag` watches the moves and sizes asked of the window manager, which the pointer's
    // events tell about.
    WindowInput(FormWindowState& window, SystemDragWatch& drag) : w_(window), drag_(drag) {}
    ~WindowInput();
    WindowInput(const WindowInput&) = delete;
    WindowInput& operator=(const WindowInput&) = delete;

    void OnButton(const XButtonEvent& e, bool press);
    void OnMotion(const XMotionEvent& e);
    void OnFocus(const XFocusChangeEvent& e);
    void TakeFocus(Time time);
    void OnKey(const XKeyEvent& e, bool press);
    void SetPointerShape(PointerShape shape);
    bool CapturePointer(std::uint32_t time);
    void ReleasePointer(std::uint32_t time);

private:
    FormWindowState& w_;
    SystemDragWatch& drag_;
    bool focused_ = false;                    // has the keyboard focus, as the server last said
    Cursor cursor_ = 0;                       // the shape shown, none for the default
    std::map<PointerShape, Cursor> cursors_;  // each shape made once, when first shown
};

}  // namespace orv::backend::x11
