// The window manager's move or resize of a form's X11 window, asked for with
// _NET_WM_MOVERESIZE from a grip of the frame the toolkit draws, where the desktop profile
// says the window manager takes it, and the watch on whether it took the pointer: a window
// manager may list the request and ignore it, and then the toolkit does the drag itself.
#pragma once

#include <cstdint>
#include <optional>

// The toolkit's headers before Xlib's, whose macros would clash with them.
#include "x11/x11_backend.h"
#include "x11/x11_window.h"

namespace orv::backend::x11 {

class SystemDragWatch {
public:
    // `alarms` is told when the watch's alarm goes off (EventTarget::AlarmWentOff), and
    // hands it to AlarmWentOff.
    SystemDragWatch(FormWindowState& window, EventTarget& alarms) : w_(window), alarms_(alarms) {}
    ~SystemDragWatch() { StopAlarm(alarm_); }
    SystemDragWatch(const SystemDragWatch&) = delete;
    SystemDragWatch& operator=(const SystemDragWatch&) = delete;

    SystemDrag Begin(FrameGrip grip, const PointerEvent& press);
    void Cancel(const PointerEvent& release);
    // The first button went down or came up in the window.
    void OnFirstButton(const XButtonEvent& e, bool press);
    // A motion in the window: true where it shows the drag asked for was not taken (the
    // form is then told, instead of the motion).
    bool MotionShowsRefusal(const XMotionEvent& e);
    void OnLeave(const XCrossingEvent& e);
    void AlarmWentOff(unsigned long alarm);

private:
    // A motion or crossing event (XMotionEvent, XCrossingEvent).
    template <class PointerXEvent> bool Refused(const PointerXEvent& e);

    FormWindowState& w_;
    EventTarget& alarms_;
    // A move or size asked of the window manager (the request's serial), until it takes the
    // pointer or is seen to have left it alone; the time of the first motion after it.
    struct Asked {
        unsigned long serial = 0;
        std::optional<Time> first_motion;
    };
    std::optional<Asked> asked_;
    // Goes off kSystemDragTakenWithinMs after the request, wherever the pointer is by then.
    unsigned long alarm_ = 0;
};

}  // namespace orv::backend::x11
