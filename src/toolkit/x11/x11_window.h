// One form's X11 window, as the X11 backend's files that act on it share it: the plain
// struct that owns each fact the backend holds for the window, once. What the form itself
// holds (its caption, its bounds as it counts them, its controls) is not copied here; what
// the server holds (the window's properties) is asked of the server.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

// The toolkit's headers before Xlib's, whose macros would clash with them.
#include "Backend.h"

#include <X11/Xlib.h>

namespace orv::backend::x11 {

// What a window manager is expected to add around a decorated window until it says (the
// frame openbox draws: a 20-pixel title bar and thin borders).
constexpr std::array<int, 4> kEstimatedExtents{1, 1, 20, 1};  // left, right, top, bottom

struct FormWindowState {
    FormWindowState(const WindowStyle& window_style, const Bounds& outer, WindowEvents& form)
        : style(window_style),
          events(form),
          extents(window_style.frame_owner == FrameOwner::Toolkit ? std::array<int, 4>{} : kEstimatedExtents),
          asked(outer) {}

    bool SelfFramed() const { return style.frame_owner == FrameOwner::Toolkit; }
    // Where the window is, frame included, as the form counts its bounds.
    Bounds Outer() const {
        const auto [l, r, t, b] = extents;
        return {x - l, y - t, width + l + r, height + t + b};
    }
    // The X window's own width and height for its frame to be at `outer`: the outer size
    // less the extents, at least a pixel each way.
    std::pair<int, int> OwnSize(const Bounds& outer) const {
        const auto [l, r, t, b] = extents;
        return {std::max(1, outer.width - l - r), std::max(1, outer.height - t - b)};
    }
    // Where the window is: as last asked for, unless the server has said since.
    Bounds Latest() const { return asked_since_report ? asked : Outer(); }

    const WindowStyle style;  // as the window was made
    WindowEvents& events;     // the form's
    ::Window window = 0;
    int x = 0, y = 0, width = 0, height = 0;  // the X window's, on the root
    // What the window manager adds around the window: estimated until it says, and for a
    // window whose frame the toolkit draws none, unless the window manager frames it anyway.
    std::array<int, 4> extents;
    Bounds asked;                    // the outer rectangle the form last asked for, or the window was put back to
    unsigned long asked_serial = 0;  // the serial of the X request that asked for it
    bool asked_since_report = true;  // that request is newer than the server's word
    Bounds reported;                 // the outer rectangle last reported to the form
    std::uint8_t alpha = 255;        // the opacity the form gave (0 transparent, 255 opaque)
    bool dirty = true;               // to be painted once the queue is empty
    bool shown = false, mapped = false;
    bool minimised = false;  // as the window manager says (WM_STATE, _NET_WM_STATE_HIDDEN)
    bool withdrawn = false;  // minimised without a taskbar entry: off the screen
};

// A button, motion or crossing event as the toolkit takes it.
template <class PointerXEvent>
PointerEvent PointerEventOf(const PointerXEvent& e, PointerButton button = PointerButton::Left) {
    return {e.x, e.y, e.x_root, e.y_root, button, std::uint32_t(e.time), (e.state & Button1Mask) != 0};
}
inline PointerEvent PointerEventOf(const XButtonEvent& e) {
    return PointerEventOf(e, e.button == Button1 ? PointerButton::Left : PointerButton::Other);
}

}  // namespace orv::backend::x11
