// The pointer, focus and keys of a form's X11 window (see x11_input.h).
#include "x11/x11_input.h"

#include <utility>

// The toolkit's headers before Xlib's, whose macros would clash with them.
#include "Messages.h"
#include "x11/x11_backend.h"

#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

namespace orv::backend::x11 {

namespace {

unsigned CursorFontShape(PointerShape shape) {
    switch (shape) {
        case PointerShape::TopLeft: return XC_top_left_corner;
        case PointerShape::Top: return XC_top_side;
        case PointerShape::TopRight: return XC_top_right_corner;
        case PointerShape::Right: return XC_right_side;
        case PointerShape::BottomRight: return XC_bottom_right_corner;
        case PointerShape::Bottom: return XC_bottom_side;
        case PointerShape::BottomLeft: return XC_bottom_left_corner;
        case PointerShape::Left: return XC_left_side;
        case PointerShape::Arrow: return XC_left_ptr;
    }
    return XC_left_ptr;
}

std::uint16_t VirtualKey(KeySym sym) {
    switch (sym) {
        case XK_Escape: return vcl::VK_ESCAPE;
        case XK_Prior: case XK_KP_Prior: return vcl::VK_PRIOR;
        case XK_Next: case XK_KP_Next: return vcl::VK_NEXT;
        case XK_End: case XK_KP_End: return vcl::VK_END;
        case XK_Home: case XK_KP_Home: return vcl::VK_HOME;
        case XK_Left: case XK_KP_Left: return vcl::VK_LEFT;
        case XK_Up: case XK_KP_Up: return vcl::VK_UP;
        case XK_Right: case XK_KP_Right: return vcl::VK_RIGHT;
        case XK_Down: case XK_KP_Down: return vcl::VK_DOWN;
        default: break;
    }
    if (sym >= XK_a && sym <= XK_z) return std::uint16_t('A' + (sym - XK_a));
    if ((sym >= XK_A && sym <= XK_Z) || (sym >= XK_0 && sym <= XK_9)) return std::uint16_t(sym);
    return 0;
}

vcl::TShiftState Shift(unsigned state) {
    vcl::TShiftState shift;
    if (state & ShiftMask) shift.Include(vcl::TShift::ssShift);
    if (state & Mod1Mask) shift.Include(vcl::TShift::ssAlt);
    if (state & ControlMask) shift.Include(vcl::TShift::ssCtrl);
    return shift;
}

// Without Xkb's detectable auto-repeat (a server without it, or a repeat that began before
// it was asked for), the X server auto-repeats a held key as release-press pairs with one
// time stamp; such a release is not the user's.
bool IsAutoRepeat(Display* d, const XKeyEvent& release) {
    if (XEventsQueued(d, QueuedAfterReading) == 0) return false;
    XEvent next;
    XPeekEvent(d, &next);
    return next.type == KeyPress && next.xkey.keycode == release.keycode && next.xkey.time == release.time;
}

}  // namespace

WindowInput::~WindowInput() {
    for (const auto& [shape, cursor] : cursors_)
        if (cursor) XFreeCursor(Connection(), cursor);
}

// Pointer and key events another client sent (send_event) are no one's input: the server's
// own come from the devices or from XTEST. Taken, they could start a drag or a grab with no
// button held, or step the ruler.
void WindowInput::OnButton(const XButtonEvent& e, bool press) {
    if (e.send_event) return;
    if (press && !focused_) TakeFocus(e.time);
    if (e.button == Button4 || e.button == Button5) {
        if (press) w_.events.Wheel(e.x, e.y, e.button == Button4 ? 1 : -1);
        return;
    }
    if (e.button == Button1) drag_.OnFirstButton(e, press);
    if (press) w_.events.PointerDown(PointerEventOf(e));
    else w_.events.PointerUp(PointerEventOf(e));
}

void WindowInput::OnMotion(const XMotionEvent& e) {
    if (e.send_event) return;
    if (drag_.MotionShowsRefusal(e)) w_.events.SystemDragNotTaken(PointerEventOf(e));
    else w_.events.PointerMoved(PointerEventOf(e));
}

// Not the focus that a grab takes and gives back (a window manager's move, a menu), nor
// the pointer's window's while the focus is elsewhere.
void WindowInput::OnFocus(const XFocusChangeEvent& e) {
    if (e.mode == NotifyGrab || e.mode == NotifyUngrab || e.detail == NotifyPointer) return;
    focused_ = e.type == FocusIn;
    w_.events.FocusChanged(focused_);
}

// The window takes the keyboard itself, as ICCCM lets a window whose input hint is set: when
// the window manager offers it (WM_TAKE_FOCUS), and at a press in it, since some window
// managers (xfwm4, once another client's window has gone) leave the focus elsewhere.
void WindowInput::TakeFocus(Time time) {
    if (!w_.mapped) return;
    ErrorsNotWaitedFor unmapped(Expected::FocusWindowUnmapped);
    XSetInputFocus(Connection(), w_.window, RevertToParent, time);
}

void WindowInput::OnKey(const XKeyEvent& e, bool press) {
    if (e.send_event) return;
    Display* d = Connection();
    if (press) UseDetectableAutoRepeat();
    else if (IsAutoRepeat(d, e)) return;
    XKeyEvent copy = e;
    std::uint16_t key = VirtualKey(XLookupKeysym(&copy, 0));
    if (key == 0) return;
    if (press) w_.events.KeyDown(key, Shift(e.state), false);
    else w_.events.KeyUp(key, Shift(e.state), false);
}

void WindowInput::SetPointerShape(PointerShape shape) {
    // Not waited for: the pointer's moves go on while the server makes it, and a refusal
    // is reported like any other error.
    const auto [known, fresh] = cursors_.try_emplace(shape, 0);
    if (fresh) known->second = XCreateFontCursor(Connection(), CursorFontShape(shape));
    cursor_ = known->second;
    XDefineCursor(Connection(), w_.window, cursor_);
}

// Every motion and the release come to this window, wherever the pointer goes, with the
// shape it has now.
bool WindowInput::CapturePointer(std::uint32_t time) {
    return XGrabPointer(Connection(), w_.window, False, ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                        GrabModeAsync, 0, cursor_, time) == GrabSuccess;
}

void WindowInput::ReleasePointer(std::uint32_t time) {
    XUngrabPointer(Connection(), time);
    XFlush(Connection());
}

}  // namespace orv::backend::x11
