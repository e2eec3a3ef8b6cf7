// The window manager's moves and resizes and the refused-drag watch (see x11_system_drag.h).
#include "x11/x11_system_drag.h"

#include <climits>
#include <utility>

namespace orv::backend::x11 {

namespace {

constexpr long kMoveResizeCancel = 11;  // _NET_WM_MOVERESIZE's direction that ends one
// How long the pointer may still come to the window, held, after a move or size was asked of
// the window manager, before the request counts as refused: far longer than a window manager
// takes to grab the pointer (a manager that takes it later finds it held by the program).
constexpr std::uint32_t kSystemDragTakenWithinMs = 150;

// _NET_WM_MOVERESIZE's direction for a grip of the frame.
long MoveResizeDirection(FrameGrip grip) {
    switch (grip) {
        case FrameGrip::TopLeft: return 0;
        case FrameGrip::Top: return 1;
        case FrameGrip::TopRight: return 2;
        case FrameGrip::Right: return 3;
        case FrameGrip::BottomRight: return 4;
        case FrameGrip::Bottom: return 5;
        case FrameGrip::BottomLeft: return 6;
        case FrameGrip::Left: return 7;
        case FrameGrip::Move: return 8;
    }
    return 8;
}

// Where the pointer is, over `window` and on the root, while the first button is held; none
// once it is up.
std::optional<PointerEvent> HeldPointer(::Window window) {
    ::Window root = 0, child = 0;
    int x = 0, y = 0, window_x = 0, window_y = 0;
    unsigned buttons = 0;
    if (!XQueryPointer(Connection(), window, &root, &child, &x, &y, &window_x, &window_y, &buttons) ||
        !(buttons & Button1Mask))
        return std::nullopt;
    return PointerEvent{window_x, window_y, x, y, PointerButton::Left, std::uint32_t(CurrentTime)};
}

}  // namespace

// The window manager moves or resizes the window from here on, following the pointer, where
// the desktop profile says it does (it lists _NET_WM_MOVERESIZE as supported). It takes the
// pointer only once the press's own grab is released, and only while the button is held
// (mutter also wants the pointer near the point named), so the grab goes first and the
// button is read afterwards. The point
// named is the press's, so that the window follows the pointer from where the hand went
// down, not from where it had got to by now. While another client holds the pointer frozen
// (a window manager's click-to-focus grab), a release may still wait in the server behind
// the press, so the request waits for the next motion. The trial grab carries the press's
// time, neither the server's nor a later motion's: the window manager stamps its own grab
// with the last time it saw, which may be the press's, and the server refuses a grab older
// than the last one (xfwm4 then never takes the pointer). Where the window manager's own
// resize stops short of the sizes a window may ask for (i3's), the profile says it takes no
// sizes, and the toolkit sizes the window itself.
SystemDrag SystemDragWatch::Begin(FrameGrip grip, const PointerEvent& press) {
    Display* display = Connection();
    const Atoms& a = GetAtoms();
    const DesktopProfile& desktop = Profile();
    if (!(grip == FrameGrip::Move ? desktop.moves_by_request : desktop.sizes_by_request)) return SystemDrag::Unavailable;
    const bool xwayland = desktop.xwayland;
    const int grab = XGrabPointer(display, w_.window, False, ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                                  GrabModeAsync, 0, 0, press.time);
    XUngrabPointer(display, CurrentTime);
    if (grab == GrabFrozen || !HeldPointer(w_.window)) return SystemDrag::NotYet;
    // Events the server makes after it has passed the request on carry its serial or a later
    // one. Not watched under Xwayland: a Wayland compositor takes the pointer for the drag with
    // no X grab, and the pointer's leave and the release then come as if nobody had it.
    if (!xwayland) {
        asked_ = Asked{NextRequest(display), std::nullopt};
        StopAlarm(std::exchange(alarm_, 0));
        alarm_ = StartAlarm(kSystemDragTakenWithinMs, alarms_);
    }
    SendToWindowManager(w_.window, a.net_wm_moveresize,
                        {press.root_x, press.root_y, MoveResizeDirection(grip), 1 /* button 1 */, 1 /* an application */});
    XFlush(display);
    return SystemDrag::Started;
}

void SystemDragWatch::Cancel(const PointerEvent& release) {
    asked_.reset();
    SendToWindowManager(w_.window, GetAtoms().net_wm_moveresize, {release.root_x, release.root_y, kMoveResizeCancel, 1, 1});
    XFlush(Connection());
}

// The pointer leaves the window: by a grab (the window manager's, taking the drag it was
// asked for), or on its own with the button held and nobody holding it. As the server tells
// it, not as another client does.
void SystemDragWatch::OnLeave(const XCrossingEvent& e) {
    if (e.send_event) return;
    if (e.mode == NotifyGrab) asked_.reset();
    if (e.mode == NotifyNormal && Refused(e)) w_.events.SystemDragNotTaken(PointerEventOf(e));
}

// Whether the pointer, as an event from the server (not one another client sent) shows it,
// tells that the window manager left alone the drag it was asked for: after the request
// reached the server, the pointer still comes to the window with the first button held,
// kSystemDragTakenWithinMs after the first such motion, or leaves it with nobody holding it.
// A window manager that takes the drag grabs the pointer (the window sees it leave by the
// grab), after which nothing comes here until the button is up; a motion with the button up
// ends the watch.
template <class PointerXEvent>
bool SystemDragWatch::Refused(const PointerXEvent& e) {
    if (!asked_ || e.send_event || e.serial < asked_->serial) return false;
    if (!(e.state & Button1Mask)) {
        asked_.reset();
        return false;
    }
    if (e.type == MotionNotify) {
        if (!asked_->first_motion) asked_->first_motion = e.time;
        // Server times are 32-bit milliseconds that wrap; one before the first is not later.
        const std::uint32_t since = std::uint32_t(e.time - *asked_->first_motion);
        if (since > UINT32_MAX / 2 || since < kSystemDragTakenWithinMs) return false;
    }
    asked_.reset();
    return true;
}

// The time a window manager takes to grab the pointer for a drag it was asked for has gone
// by, and nothing the window saw since ended the watch: where the pointer has left the
// window (a frame's edge dragged outwards) nothing else would. With the button still held
// the frame is told, and takes the drag over if nobody holds the pointer; with the button
// up the drag is over, as a quick release outside the window ends it.
void SystemDragWatch::AlarmWentOff(unsigned long alarm) {
    if (alarm != alarm_) return;
    StopAlarm(std::exchange(alarm_, 0));
    if (!std::exchange(asked_, std::nullopt)) return;
    if (const std::optional<PointerEvent> held = HeldPointer(w_.window)) w_.events.SystemDragNotTaken(*held);
}

bool SystemDragWatch::MotionShowsRefusal(const XMotionEvent& e) { return Refused(e); }

// The release came here, so the window manager never had the pointer for the drag it was
// asked for: the drag ends where the button came up, done by the toolkit. A press ends the
// watch too.
void SystemDragWatch::OnFirstButton(const XButtonEvent& e, bool press) {
    if (std::exchange(asked_, std::nullopt) && !press && !e.send_event) w_.events.SystemDragNotTaken(PointerEventOf(e));
}

}  // namespace orv::backend::x11
