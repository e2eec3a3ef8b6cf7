// The sync counters of a form's X11 window and mutter's opacity re-assertion (see x11_sync.h).
#include "x11/x11_sync.h"

#include <algorithm>
#include <utility>

// The toolkit's headers before Xlib's, whose macros would clash with them.
#include "x11/x11_backend.h"

#include <X11/Xatom.h>

namespace orv::backend::x11 {

namespace {

// The largest sync counter value believed: the frame counter goes on from it in steps of one
// and two, far from the 64-bit counter's end.
constexpr std::int64_t kLargestSyncValue = std::int64_t(1) << 62;

// A 64-bit counter value as client messages carry it, low half first.
std::int64_t CounterValue(long low, long high) {
    return std::int64_t(std::uint64_t(std::uint32_t(low)) | std::uint64_t(high) << 32);
}

void SetCounter(XSyncCounter counter, std::int64_t value) {
    XSyncValue v;
    XSyncIntsToValue(&v, unsigned(value & 0xFFFFFFFF), int(value >> 32));
    XSyncSetCounter(Connection(), counter, v);
}

}  // namespace

SyncCounters::~SyncCounters() {
    Display* d = Connection();
    if (sync_counter_) XSyncDestroyCounter(d, sync_counter_);
    if (frame_counter_) XSyncDestroyCounter(d, frame_counter_);
}

// The counters through which the window manager learns that a resize it asked for is
// drawn: the basic one, which every window manager reads, and the extended one, which
// mutter reads instead and through which it also learns of each frame, answering with
// _NET_WM_FRAME_DRAWN once the frame is on the screen.
void SyncCounters::Create() {
    XSyncValue zero;
    XSyncIntToValue(&zero, 0);
    ErrorTrap trap;
    sync_counter_ = XSyncCreateCounter(Connection(), zero);
    frame_counter_ = XSyncCreateCounter(Connection(), zero);
    trap.Check("cannot create the sync counters of the window " + w_.style.class_name);
    const long counters[2] = {long(sync_counter_), long(frame_counter_)};
    SetCardinals(w_.window, GetAtoms().net_wm_sync_request_counter, counters, 2);
}

// mutter has shown a frame; the first one drawn since the window was last mapped is the
// sign that the window's opacity can take hold (see ReassertOpacity).
void SyncCounters::OnFrameDrawn(const XClientMessageEvent& e) {
    if (opacity_on_frame_ && CounterValue(e.data.l[0], e.data.l[1]) >= *opacity_on_frame_) {
        opacity_on_frame_.reset();
        ReassertOpacity();
    }
}

// mutter before 48, under XWayland, applies _NET_WM_WINDOW_OPACITY only when it changes
// after the window's picture on the screen (its Wayland surface) belongs to the window.
// Xwayland makes that surface, and sends it to mutter, before it reports the mapping; mutter
// joins the two once it has read both, and reads its X and Wayland clients before it paints.
// So the first _NET_WM_FRAME_DRAWN for a frame drawn after the mapping comes once the
// surface is the window's. The same value written again then (and after the map and the
// first paint, where no frame is reported) is a change to it, and costs nothing elsewhere.
// The value is the one the form gave.
void SyncCounters::ReassertOpacity() const {
    const long opacity = long(0x01010101u * w_.alpha);
    if (w_.alpha != 255) SetCardinals(w_.window, GetAtoms().net_wm_window_opacity, &opacity, 1);
}

// An odd frame counter tells mutter that a frame is being drawn, and holds it back from
// showing a half-drawn one.
void SyncCounters::BeginFrame() {
    if (frame_counter_) SetCounter(frame_counter_, ++frame_value_);
}

// The frame is drawn: the counter goes to the next even value, or, where mutter asked for a
// sync before the configure just drawn, to the value it waits for (made even, as a value
// read halfway through a frame would be odd).
void SyncCounters::EndFrame() {
    if (!frame_counter_) return;
    std::int64_t next = frame_value_ + 1;
    if (sync_pending_ && configured_since_sync_ && sync_extended_) next = std::max(next, sync_wanted_);
    frame_value_ = next + (next & 1);
    SetCounter(frame_counter_, frame_value_);
}

// The window manager asked for a sync before a configure; that configure is now drawn.
void SyncCounters::Update() {
    if (!sync_pending_ || !configured_since_sync_) return;
    sync_pending_ = configured_since_sync_ = false;
    SetCounter(sync_counter_, sync_wanted_);
    XFlush(Connection());
}

// The counter takes this value once the configure that follows is drawn; the extended one
// where the window manager says it waits on that one. Any client can send the request: a
// value no window manager counts to (below 0, or near the counter's end, where the frame
// counter's steps would overflow) is not believed.
void SyncCounters::OnSyncRequest(const XClientMessageEvent& e) {
    if (!sync_counter_) return;
    const std::int64_t wanted = CounterValue(e.data.l[2], e.data.l[3]);
    if (wanted < 0 || wanted > kLargestSyncValue) return;
    sync_wanted_ = wanted;
    sync_extended_ = e.data.l[4] != 0;
    sync_pending_ = true;
    configured_since_sync_ = false;
}

bool SyncCounters::Configured() {
    configured_since_sync_ = sync_pending_;
    return configured_since_sync_;
}

void SyncCounters::AfterPaint() {
    if (w_.mapped && std::exchange(opacity_after_paint_, false)) {
        ReassertOpacity();
        if (frame_counter_) opacity_on_frame_ = frame_value_;
    }
}

void SyncCounters::Mapped() {
    ReassertOpacity();
    opacity_after_paint_ = true;
}

}  // namespace orv::backend::x11
