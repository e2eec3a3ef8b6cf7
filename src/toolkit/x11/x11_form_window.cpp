// X11 backend: form windows, their creation, hints and dispatch. A window whose frame the
// toolkit draws (the measuring window) is undecorated, so that its own rectangle is exactly
// its outer rectangle on every window manager; the form paints the whole of it, frame
// included, and gets its pointer input in window coordinates. Other forms are decorated by
// the window manager as _MOTIF_WM_HINTS asks; their outer rectangle is their own plus
// _NET_FRAME_EXTENTS. FormWindow holds the window's facts once (x11_window.h) and hands each
// event and request to the part that deals with it, each in a file of its own: placement
// and extents (x11_placement), the window manager's moves and resizes with the watch on a
// refused one (x11_system_drag), the sync counters with mutter's opacity re-assertion
// (x11_sync), and the pointer, focus and keys (x11_input). Sizes come back by
// ConfigureNotify and are reported then; paints blit the form's pixel buffer once the event
// queue is empty (at once where a window manager waits for a resize to be drawn), and then
// tell the window manager through the sync counters that a frame is drawn. Minimising is
// followed through WM_STATE and _NET_WM_STATE_HIDDEN, since some window managers keep
// minimised windows mapped.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

// The toolkit's headers before Xlib's, whose macros would clash with them.
#include "Backend.h"
#include "x11/x11_backend.h"
#include "x11/x11_desktop.h"
#include "x11/x11_input.h"
#include "x11/x11_placement.h"
#include "x11/x11_sync.h"
#include "x11/x11_system_drag.h"
#include "x11/x11_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace orv::backend {

namespace {

using x11::Connection;
using x11::GetAtoms;
using x11::SendToWindowManager;

constexpr long kStateAdd = 1;  // _NET_WM_STATE's action

// Resizes that come in a storm (another client's, a window manager's) are taken one at a
// time only while nothing follows: a notice of this window's size followed at once by
// another that tells as much is passed over, so that the last one wins fast. Only notices
// next to each other in the queue, so that none moves past a sync request between them.
bool FollowedAtOnceByAnother(const XConfigureEvent& e) {
    if (XEventsQueued(e.display, QueuedAlready) == 0) return false;
    XEvent next;
    XPeekEvent(e.display, &next);
    return next.type == ConfigureNotify && next.xconfigure.window == e.window &&
           (!next.xconfigure.send_event || e.send_event);
}

bool Contains(const std::vector<long>& atoms, Atom atom) {
    return std::find(atoms.begin(), atoms.end(), long(atom)) != atoms.end();
}

void PutPixels(::Window window, GC gc, const raster::PixelBuffer& buffer, int x, int y) {
    if (buffer.width <= 0 || buffer.height <= 0) return;
    Display* d = Connection();
    XImage* image = XCreateImage(d, DefaultVisual(d, DefaultScreen(d)), 24, ZPixmap, 0,
                                 reinterpret_cast<char*>(const_cast<std::uint32_t*>(buffer.pixels.data())),
                                 unsigned(buffer.width), unsigned(buffer.height), 32, buffer.width * 4);
    if (!image) throw Error("cannot describe a picture to the X server");
    XPutImage(d, window, gc, image, 0, 0, x, y, unsigned(buffer.width), unsigned(buffer.height));
    image->data = nullptr;  // the buffer stays the form's
    XDestroyImage(image);
}

class FormWindow final : public Window, public x11::EventTarget {
public:
    FormWindow(const WindowStyle& style, const Bounds& outer, WindowEvents& events);
    ~FormWindow() override;

    // Where the window is, frame included, as the form counts its bounds.
    Bounds GetBounds() const override { return w_.Outer(); }
    void SetBounds(const Bounds& outer) override { placement_->SetBounds(outer); }
    // The X window is the content area: the client area, or the whole window where the
    // toolkit draws the frame.
    void GetContentSize(int& width, int& height) const override { width = w_.width, height = w_.height; }
    void SetCaption(const std::string& text) override;
    void SetAlpha(std::uint8_t alpha) override;
    void Show(bool activate) override;
    void Hide() override;
    void Minimize() override;
    void Restore() override;
    // The form hands its keys to the controls it draws itself; nothing to tell the server.
    void SetFocusChild(ChildWindow*) override {}
    void Invalidate() override { w_.dirty = true; }
    void SetPointerShape(PointerShape shape) override { input_.SetPointerShape(shape); }
    SystemDrag BeginSystemDrag(FrameGrip grip, const PointerEvent& press) override { return drag_.Begin(grip, press); }
    void CancelSystemDrag(const PointerEvent& release) override { drag_.Cancel(release); }
    bool CapturePointer(std::uint32_t time) override { return input_.CapturePointer(time); }
    void ReleasePointer(std::uint32_t time) override { input_.ReleasePointer(time); }

    void Handle(const XEvent& event) override;
    void PaintIfNeeded() override;
    void FollowDensity(int pixels_per_inch) override;
    void AlarmWentOff(unsigned long alarm) override { drag_.AlarmWentOff(alarm); }

private:
    void SetProtocolsAndHints(const Bounds& outer);
    void SetStates();
    void Activate();
    void OnMapped();
    void OnConfigure(const XConfigureEvent& e);
    void OnProperty(const XPropertyEvent& e);
    void FollowMinimisedState();
    void OnProtocol(const XClientMessageEvent& e);
    raster::Rect OnScreen() const;

    x11::FormWindowState w_;
    std::unique_ptr<x11::Placement> placement_;  // X requests, or sway's IPC, as the profile says
    x11::SystemDragWatch drag_;
    x11::SyncCounters sync_;
    x11::WindowInput input_;
    GC gc_ = nullptr;
};

FormWindow::FormWindow(const WindowStyle& style, const Bounds& outer, WindowEvents& events)
    : w_(style, outer, events), placement_(x11::PlacementFor(w_)), drag_(w_, *this), sync_(w_), input_(w_, drag_) {
    Display* d = Connection();
    w_.x = outer.left + w_.extents[0], w_.y = outer.top + w_.extents[2];
    std::tie(w_.width, w_.height) = w_.OwnSize(outer);
    XSetWindowAttributes attributes{};
    attributes.event_mask = ExposureMask | StructureNotifyMask | PropertyChangeMask | KeyPressMask | KeyReleaseMask |
                            ButtonPressMask | ButtonReleaseMask | PointerMotionMask | FocusChangeMask |
                            (w_.SelfFramed() ? LeaveWindowMask : 0);
    attributes.bit_gravity = NorthWestGravity;
    {
        x11::ErrorTrap trap;
        w_.window = XCreateWindow(d, x11::Root(), placement_->AskedX(outer.left), placement_->AskedY(outer.top),
                                  unsigned(w_.width), unsigned(w_.height), 0, CopyFromParent, InputOutput,
                                  CopyFromParent, CWEventMask | CWBitGravity, &attributes);
        gc_ = XCreateGC(d, w_.window, 0, nullptr);
        trap.Check("cannot create the window " + style.class_name + " and its graphics context");
    }
    SetProtocolsAndHints(outer);
    x11::Register(w_.window, *this);  // once nothing more can throw
}

FormWindow::~FormWindow() {
    x11::Unregister(w_.window);
    Display* d = Connection();
    XFreeGC(d, gc_);
    XDestroyWindow(d, w_.window);
    XFlush(d);
}

// Everything the window manager must know before the window is first mapped.
void FormWindow::SetProtocolsAndHints(const Bounds& outer) {
    Display* d = Connection();
    const x11::Atoms& a = GetAtoms();
    std::vector<Atom> protocols{a.wm_delete_window, a.wm_take_focus, a.net_wm_ping};
    if (x11::SyncAvailable()) {
        sync_.Create();
        protocols.push_back(a.net_wm_sync_request);
    }
    XSetWMProtocols(d, w_.window, protocols.data(), int(protocols.size()));
    XClassHint class_hint{const_cast<char*>(x11::ResourceName().c_str()),
                          const_cast<char*>(x11::ResourceClass().c_str())};
    XSetClassHint(d, w_.window, &class_hint);
    // With the host and the pid, a desktop can offer to end the program when it hangs.
    char* host = const_cast<char*>(x11::HostName().c_str());
    XTextProperty machine{};
    if (!x11::HostName().empty() && XStringListToTextProperty(&host, 1, &machine)) {
        XSetWMClientMachine(d, w_.window, &machine);
        XFree(machine.value);
    }
    XWMHints wm_hints{};
    wm_hints.flags = InputHint | StateHint | WindowGroupHint;
    wm_hints.input = True;
    wm_hints.initial_state = NormalState;
    wm_hints.window_group = x11::GroupLeader();
    XSetWMHints(d, w_.window, &wm_hints);
    const long pid = long(getpid());
    x11::SetCardinals(w_.window, a.net_wm_pid, &pid, 1);
    placement_->SetNormalHints(outer);

    x11::SetFrameHints(w_.window, w_.style);
    // Asked before mapping, so that the outer size is known when the window appears; a
    // window manager may answer with estimates (mutter with zeros) and tell the truth later.
    if (!w_.SelfFramed()) SendToWindowManager(w_.window, a.net_request_frame_extents, {});
    const std::vector<long>& icon = x11::Icon();
    x11::SetCardinals(w_.window, a.net_wm_icon, icon.data(), int(icon.size()));
}

// The states the window manager reads when it takes the window in; it drops them when the
// window is withdrawn, so they are set before every mapping.
void FormWindow::SetStates() {
    const x11::Atoms& a = GetAtoms();
    std::vector<Atom> states;
    if (w_.style.kept_above) states.push_back(a.net_wm_state_above);
    if (!w_.style.taskbar_entry) {
        states.push_back(a.net_wm_state_skip_taskbar);
        states.push_back(a.net_wm_state_skip_pager);
    }
    x11::SetAtoms(w_.window, a.net_wm_state, states.data(), int(states.size()));
}

void FormWindow::SetCaption(const std::string& text) {
    Display* d = Connection();
    XStoreName(d, w_.window, text.c_str());
    XChangeProperty(d, w_.window, GetAtoms().net_wm_name, GetAtoms().utf8_string, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
}

// _NET_WM_WINDOW_OPACITY is a fraction of 0xFFFFFFFF; without it a window is opaque.
void FormWindow::SetAlpha(std::uint8_t alpha) {
    w_.alpha = alpha;
    const long opacity = long(0x01010101u * alpha);
    x11::SetCardinals(w_.window, GetAtoms().net_wm_window_opacity, &opacity, alpha != 255 ? 1 : 0);
    placement_->OpacityChanged();
}

void FormWindow::Show(bool activate) {
    w_.shown = true;
    w_.withdrawn = false;
    placement_->BeforeMapping();
    SetStates();
    XMapRaised(Connection(), w_.window);
    placement_->AfterMapping();
    if (activate) Activate();
    XFlush(Connection());
}

void FormWindow::Activate() {
    SendToWindowManager(w_.window, GetAtoms().net_active_window, {1 /* from an application */, CurrentTime, 0, 0, 0});
}

void FormWindow::Hide() {
    w_.shown = false;
    w_.withdrawn = false;
    XWithdrawWindow(Connection(), w_.window, DefaultScreen(Connection()));
    XFlush(Connection());
}

// A window with a taskbar entry is iconified; one without leaves the screen instead, since
// it has no entry to come back from and some window managers (mutter) will not minimise a
// window that skips the taskbar. It is mapped again, its states set anew, by Restore.
void FormWindow::Minimize() {
    if (!w_.shown || w_.minimised || w_.withdrawn) return;
    if (!w_.style.taskbar_entry) {
        w_.withdrawn = true;
        XWithdrawWindow(Connection(), w_.window, DefaultScreen(Connection()));
    } else {
        XIconifyWindow(Connection(), w_.window, DefaultScreen(Connection()));
    }
}

// A window manager that keeps a minimised window mapped restores it when asked to
// activate it; the others when it is mapped again.
void FormWindow::Restore() {
    if (std::exchange(w_.withdrawn, false)) {
        placement_->BeforeMapping();
        SetStates();
        XMapRaised(Connection(), w_.window);
        placement_->AfterMapping();
    } else if (w_.shown && w_.minimised) {
        XMapWindow(Connection(), w_.window);
        if (w_.mapped) Activate();
    }
}

// Laid out again for the new density, as on WM_DPICHANGED, where it is now.
void FormWindow::FollowDensity(int pixels_per_inch) {
    // Where the window is now, asked of the server: the last report may have been read
    // while the window manager was still placing its frame, and the form keeps its place.
    placement_->Report();
    const Bounds now = GetBounds();
    int width = now.width, height = now.height;
    w_.events.SizeForDensity(pixels_per_inch, width, height);
    w_.events.DensityChanged(pixels_per_inch, {now.left, now.top, width, height});
}

void FormWindow::Handle(const XEvent& e) {
    switch (e.type) {
        case Expose:
            if (e.xexpose.count == 0) w_.dirty = true;
            break;
        case ConfigureNotify:
            if (!FollowedAtOnceByAnother(e.xconfigure)) OnConfigure(e.xconfigure);
            break;
        case PropertyNotify:
            OnProperty(e.xproperty);
            break;
        case MapNotify:
            OnMapped();
            break;
        case UnmapNotify:
            w_.mapped = false;
            break;
        case ButtonPress:
        case ButtonRelease:
            input_.OnButton(e.xbutton, e.type == ButtonPress);
            break;
        case MotionNotify:
            input_.OnMotion(e.xmotion);
            break;
        case LeaveNotify:
            drag_.OnLeave(e.xcrossing);
            break;
        case KeyPress:
        case KeyRelease:
            input_.OnKey(e.xkey, e.type == KeyPress);
            break;
        case FocusIn:
        case FocusOut:
            input_.OnFocus(e.xfocus);
            break;
        case ClientMessage:
            if (e.xclient.message_type == GetAtoms().wm_protocols) OnProtocol(e.xclient);
            else if (e.xclient.message_type == GetAtoms().net_wm_frame_drawn) sync_.OnFrameDrawn(e.xclient);
            break;
        default:
            break;
    }
}

// Where the window is once mapped, asked of the server: a report read while the window
// manager was still placing its frame (openbox: at 0,0 just after it reparents the window)
// is followed by no other when the frame then moves to where the form asked, and the arrow
// keys move the window from where the form believes it is.
void FormWindow::OnMapped() {
    w_.mapped = true;
    placement_->Report();
    // mutter and muffin mishandle a toggle of ABOVE; an add is safe everywhere.
    const Atom above = GetAtoms().net_wm_state_above;
    if (w_.style.kept_above) SendToWindowManager(w_.window, GetAtoms().net_wm_state, {kStateAdd, long(above), 0, 1, 0});
    sync_.Mapped();
}

// A notice another client sent (send_event: a window manager's after a move, as ICCCM
// has it, or anyone's) tells a position at most, which Report asks the server for; the
// size is taken only from the server's own notices.
void FormWindow::OnConfigure(const XConfigureEvent& e) {
    if (!e.send_event) w_.width = e.width, w_.height = e.height;
    const bool awaited = sync_.Configured();
    placement_->ReportConfigure(e.serial);
    placement_->AfterConfigure();
    // A window manager pacing a live resize waits for this size to be drawn (xfwm4 drops
    // the pointer's moves meanwhile): drawn and told at once, not once the queue is empty.
    if (awaited) PaintIfNeeded();
}

void FormWindow::OnProtocol(const XClientMessageEvent& e) {
    const x11::Atoms& a = GetAtoms();
    const Atom protocol = Atom(e.data.l[0]);
    if (protocol == a.wm_delete_window) {
        w_.events.CloseRequested();
    } else if (protocol == a.wm_take_focus) {
        input_.TakeFocus(Time(e.data.l[1]));
    } else if (protocol == a.net_wm_ping) {
        // The same message back, about the root, to show the program is alive.
        const long* l = e.data.l;
        SendToWindowManager(x11::Root(), e.message_type, {l[0], l[1], l[2], l[3], l[4]});
    } else if (protocol == a.net_wm_sync_request) {
        sync_.OnSyncRequest(e);
    }
}

void FormWindow::OnProperty(const XPropertyEvent& e) {
    const x11::Atoms& a = GetAtoms();
    if (e.atom == a.net_frame_extents) {
        placement_->OnFrameExtents();
    } else if (e.atom == a.wm_state || e.atom == a.net_wm_state) {
        FollowMinimisedState();
    }
}

// Minimised: WM_STATE iconic, or _NET_WM_STATE_HIDDEN where the window manager keeps the
// window mapped; restored: WM_STATE normal again without HIDDEN. Reported to the form.
void FormWindow::FollowMinimisedState() {
    const x11::Atoms& a = GetAtoms();
    const std::vector<long> wm_state = x11::GetLongs(w_.window, a.wm_state, a.wm_state, 1);
    const bool hidden = Contains(x11::GetLongs(w_.window, a.net_wm_state, XA_ATOM, 64), a.net_wm_state_hidden);
    const bool iconic = !wm_state.empty() && wm_state[0] == IconicState;
    const bool normal = !wm_state.empty() && wm_state[0] == NormalState;
    if (!w_.minimised && (iconic || (hidden && normal))) {
        w_.minimised = true;
        w_.events.MinimizedChanged(true);
    } else if (w_.minimised && normal && !hidden) {
        w_.minimised = false;
        w_.events.MinimizedChanged(false);
    }
}

// The part of the window that lies on the screen (the root), in the window's coordinates:
// all that is painted, however large another client or the window manager makes it.
raster::Rect FormWindow::OnScreen() const {
    const Bounds root = x11::RootBounds();
    const auto clamped = [](long long v, long long hi) { return int(std::clamp<long long>(v, 0, hi)); };
    return {clamped(-(long long)w_.x, w_.width), clamped(-(long long)w_.y, w_.height),
            clamped((long long)root.width - w_.x, w_.width), clamped((long long)root.height - w_.y, w_.height)};
}

void FormWindow::PaintIfNeeded() {
    if (w_.dirty) {
        w_.dirty = false;
        sync_.BeginFrame();
        const raster::Rect area = OnScreen();
        w_.events.Paint(area, [&](const raster::PixelBuffer& buffer) { PutPixels(w_.window, gc_, buffer, area.left, area.top); });
        sync_.EndFrame();
        sync_.AfterPaint();
    }
    sync_.Update();
}

}  // namespace

std::unique_ptr<Window> CreateFormWindow(const WindowStyle& style, const Bounds& outer, WindowEvents& events) {
    return std::make_unique<FormWindow>(style, outer, events);
}

void OuterSizeForContent(const WindowStyle& style, int, int& width, int& height) {
    if (style.frame_owner == FrameOwner::Toolkit) return;  // the window is all content
    const auto [l, r, t, b] = x11::kEstimatedExtents;
    width += l + r, height += t + b;
}

}  // namespace orv::backend
