// X11 backend: form windows. A window whose frame the toolkit draws (the measuring window)
// is undecorated, so that its own rectangle is exactly its outer rectangle on every window
// manager; the form paints the whole of it, frame included, and gets its pointer input in
// window coordinates. For it the backend carries out what the toolkit decides: the pointer
// shapes, the window manager's moves and resizes (_NET_WM_MOVERESIZE) where it has them,
// and a pointer grab for the toolkit's own. Other forms are decorated by the window manager
// as _MOTIF_WM_HINTS asks; their outer rectangle is their own plus _NET_FRAME_EXTENTS. Sizes
// come back by ConfigureNotify and are reported then; paints blit the form's pixel buffer
// once the event queue is empty, and then tell the window manager through the sync counters
// that a frame, and a resize it asked for, is drawn. Keys are translated into virtual-key
// codes. A press in a window that lacks the keyboard focus takes it, as does the window
// manager's WM_TAKE_FOCUS. Minimising is followed through WM_STATE and
// _NET_WM_STATE_HIDDEN, since some window managers keep minimised windows mapped.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// The toolkit's headers before Xlib's, whose macros would clash with them.
#include "Backend.h"
#include "Messages.h"
#include "x11/x11_backend.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/sync.h>
#include <X11/keysym.h>

#include "x11/x11_desktop.h"
#include "x11/x11_placement.h"

namespace orv::backend {

namespace {

using x11::Connection;
using x11::GetAtoms;
using x11::SendToWindowManager;


constexpr long kMoveResizeCancel = 11;  // _NET_WM_MOVERESIZE's direction that ends one
// How long the pointer may still come to the window, held, after a move or size was asked of
// the window manager, before the request counts as refused: far longer than a window manager
// takes to grab the pointer (a manager that takes it later finds it held by the program).
constexpr std::uint32_t kSystemDragTakenWithinMs = 150;
constexpr long kStateAdd = 1;           // _NET_WM_STATE's action
// The largest sync counter value believed: the frame counter goes on from it in steps of one
// and two, far from the 64-bit counter's end.
constexpr std::int64_t kLargestSyncValue = std::int64_t(1) << 62;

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

// A button, motion or crossing event as the toolkit takes it.
template <class PointerXEvent>
PointerEvent PointerEventOf(const PointerXEvent& e, PointerButton button = PointerButton::Left) {
    return {e.x, e.y, e.x_root, e.y_root, button, std::uint32_t(e.time)};
}
PointerEvent PointerEventOf(const XButtonEvent& e) {
    return PointerEventOf(e, e.button == Button1 ? PointerButton::Left : PointerButton::Other);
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

// Without Xkb's detectable auto-repeat (a server without it, or a repeat that began before
// it was asked for), the X server auto-repeats a held key as release-press pairs with one
// time stamp; such a release is not the user's.
bool IsAutoRepeat(Display* d, const XKeyEvent& release) {
    if (XEventsQueued(d, QueuedAfterReading) == 0) return false;
    XEvent next;
    XPeekEvent(d, &next);
    return next.type == KeyPress && next.xkey.keycode == release.keycode && next.xkey.time == release.time;
}

// A 64-bit counter value as client messages carry it, low half first.
std::int64_t CounterValue(long low, long high) {
    return std::int64_t(std::uint64_t(std::uint32_t(low)) | std::uint64_t(high) << 32);
}

void SetCounter(XSyncCounter counter, std::int64_t value) {
    XSyncValue v;
    XSyncIntsToValue(&v, unsigned(value & 0xFFFFFFFF), int(value >> 32));
    XSyncSetCounter(Connection(), counter, v);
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
    void SetPointerShape(PointerShape shape) override;
    SystemDrag BeginSystemDrag(FrameGrip grip, const PointerEvent& press) override;
    void CancelSystemDrag(const PointerEvent& release) override;
    bool CapturePointer(std::uint32_t time) override;
    void ReleasePointer(std::uint32_t time) override;

    void Handle(const XEvent& event) override;
    void PaintIfNeeded() override;
    void FollowDensity(int pixels_per_inch) override;
    void AlarmWentOff(unsigned long alarm) override;

private:
    void SetProtocolsAndHints(const Bounds& outer);
    void CreateSyncCounters();
    void SetStates();
    void Activate();
    void OnMapped();
    void OnConfigure(const XConfigureEvent& e);
    void OnProperty(const XPropertyEvent& e);
    void FollowMinimisedState();
    void OnProtocol(const XClientMessageEvent& e);
    void OnFrameDrawn(const XClientMessageEvent& e);
    void OnButton(const XButtonEvent& e, bool press);
    void OnMotion(const XMotionEvent& e);
    void OnLeave(const XCrossingEvent& e);
    // A motion or crossing event (XMotionEvent, XCrossingEvent).
    template <class PointerXEvent> bool SystemDragRefused(const PointerXEvent& e);
    void OnFocus(const XFocusChangeEvent& e);
    void TakeFocus(Time time);
    void OnKey(const XKeyEvent& e, bool press);
    void ReassertOpacity();
    void BeginFrame();
    void EndFrame();
    void UpdateSyncCounter();
    raster::Rect OnScreen() const;

    x11::FormWindowState w_;
    std::unique_ptr<x11::Placement> placement_;  // X requests, or sway's IPC, as the profile says
    GC gc_ = nullptr;
    bool focused_ = false;  // has the keyboard focus, as the server last said
    bool opacity_after_paint_ = false;
    std::optional<std::int64_t> opacity_on_frame_;  // written again once this frame is on the screen
    XSyncCounter sync_counter_ = 0;   // the value a window manager asked for, once that configure is drawn
    XSyncCounter frame_counter_ = 0;  // odd while a frame is drawn, even once it is (mutter's extension)
    std::int64_t frame_value_ = 0;
    std::int64_t sync_wanted_ = 0;  // the value the window manager waits for, once drawn
    bool sync_pending_ = false, sync_extended_ = false, configured_since_sync_ = false;
    Cursor cursor_ = 0;                         // the shape shown, none for the default
    // A move or size asked of the window manager (the request's serial), until it takes the
    // pointer or is seen to have left it alone; the time of the first motion after it.
    struct SystemDragAsked {
        unsigned long serial = 0;
        std::optional<Time> first_motion;
    };
    std::optional<SystemDragAsked> system_drag_;
    // Goes off kSystemDragTakenWithinMs after the request, wherever the pointer is by then.
    unsigned long system_drag_alarm_ = 0;
    std::map<PointerShape, Cursor> cursors_;  // each shape made once, when first shown
};

FormWindow::FormWindow(const WindowStyle& style, const Bounds& outer, WindowEvents& events)
    : w_(style, outer, events), placement_(x11::PlacementFor(w_)) {
    Display* d = Connection();
    const auto [l, r, t, b] = w_.extents;
    w_.x = outer.left + l, w_.y = outer.top + t;
    w_.width = std::max(1, outer.width - l - r), w_.height = std::max(1, outer.height - t - b);
    XSetWindowAttributes attributes{};
    attributes.event_mask = ExposureMask | StructureNotifyMask | PropertyChangeMask | KeyPressMask | KeyReleaseMask |
                            ButtonPressMask | ButtonReleaseMask | PointerMotionMask | FocusChangeMask |
                            (w_.SelfFramed() ? LeaveWindowMask : 0);
    attributes.bit_gravity = NorthWestGravity;
    {
        x11::ErrorTrap trap;
        w_.window = XCreateWindow(d, x11::Root(), placement_->AskedX(outer.left), placement_->AskedY(outer.top),
                                  unsigned(w_.width), unsigned(w_.height), 0,
                                CopyFromParent, InputOutput, CopyFromParent, CWEventMask | CWBitGravity, &attributes);
        gc_ = XCreateGC(d, w_.window, 0, nullptr);
        trap.Check("cannot create the window " + style.class_name + " and its graphics context");
    }
    SetProtocolsAndHints(outer);
    x11::Register(w_.window, *this);  // once nothing more can throw
}

FormWindow::~FormWindow() {
    x11::Unregister(w_.window);
    x11::StopAlarm(system_drag_alarm_);
    Display* d = Connection();
    for (const auto& [shape, cursor] : cursors_)
        if (cursor) XFreeCursor(d, cursor);
    if (sync_counter_) XSyncDestroyCounter(d, sync_counter_);
    if (frame_counter_) XSyncDestroyCounter(d, frame_counter_);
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
        CreateSyncCounters();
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

    const x11::MotifHints h = x11::MotifHintsFor(w_.style, x11::Profile().minimise_button_is_function);
    const long motif[5] = {h.flags, h.functions, h.decorations, h.input_mode, h.status};
    XChangeProperty(d, w_.window, a.motif_wm_hints, a.motif_wm_hints, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(motif), 5);
    // Asked before mapping, so that the outer size is known when the window appears; a
    // window manager may answer with estimates (mutter with zeros) and tell the truth later.
    if (!w_.SelfFramed()) SendToWindowManager(w_.window, a.net_request_frame_extents, {});
    const std::vector<long>& icon = x11::Icon();
    x11::SetCardinals(w_.window, a.net_wm_icon, icon.data(), int(icon.size()));
}

// The counters through which the window manager learns that a resize it asked for is
// drawn: the basic one, which every window manager reads, and the extended one, which
// mutter reads instead and through which it also learns of each frame, answering with
// _NET_WM_FRAME_DRAWN once the frame is on the screen.
void FormWindow::CreateSyncCounters() {
    XSyncValue zero;
    XSyncIntToValue(&zero, 0);
    x11::ErrorTrap trap;
    sync_counter_ = XSyncCreateCounter(Connection(), zero);
    frame_counter_ = XSyncCreateCounter(Connection(), zero);
    trap.Check("cannot create the sync counters of the window " + w_.style.class_name);
    const long counters[2] = {long(sync_counter_), long(frame_counter_)};
    x11::SetCardinals(w_.window, GetAtoms().net_wm_sync_request_counter, counters, 2);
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

// mutter before 48, under XWayland, applies _NET_WM_WINDOW_OPACITY only when it changes
// after the window's picture on the screen (its Wayland surface) belongs to the window.
// Xwayland makes that surface, and sends it to mutter, before it reports the mapping; mutter
// joins the two once it has read both, and reads its X and Wayland clients before it paints.
// So the first _NET_WM_FRAME_DRAWN for a frame drawn after the mapping comes once the
// surface is the window's. The same value written again then (and after the map and the
// first paint, where no frame is reported) is a change to it, and costs nothing elsewhere.
// The value is the one the form gave.
void FormWindow::ReassertOpacity() {
    const long opacity = long(0x01010101u * w_.alpha);
    if (w_.alpha != 255) x11::SetCardinals(w_.window, GetAtoms().net_wm_window_opacity, &opacity, 1);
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
            OnButton(e.xbutton, e.type == ButtonPress);
            break;
        case MotionNotify:
            OnMotion(e.xmotion);
            break;
        case LeaveNotify:
            OnLeave(e.xcrossing);
            break;
        case KeyPress:
        case KeyRelease:
            OnKey(e.xkey, e.type == KeyPress);
            break;
        case FocusIn:
        case FocusOut:
            OnFocus(e.xfocus);
            break;
        case ClientMessage:
            if (e.xclient.message_type == GetAtoms().wm_protocols) OnProtocol(e.xclient);
            else if (e.xclient.message_type == GetAtoms().net_wm_frame_drawn) OnFrameDrawn(e.xclient);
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
    ReassertOpacity();
    opacity_after_paint_ = true;
}

// A notice another client sent (send_event: a window manager's after a move, as ICCCM
// has it, or anyone's) tells a position at most, which Report asks the server for; the
// size is taken only from the server's own notices.
void FormWindow::OnConfigure(const XConfigureEvent& e) {
    if (!e.send_event) w_.width = e.width, w_.height = e.height;
    configured_since_sync_ = sync_pending_;
    placement_->Report();
    placement_->AfterConfigure();
    // A window manager pacing a live resize waits for this size to be drawn (xfwm4 drops
    // the pointer's moves meanwhile): drawn and told at once, not once the queue is empty.
    if (configured_since_sync_) PaintIfNeeded();
}

void FormWindow::OnProtocol(const XClientMessageEvent& e) {
    const x11::Atoms& a = GetAtoms();
    const Atom protocol = Atom(e.data.l[0]);
    if (protocol == a.wm_delete_window) {
        w_.events.CloseRequested();
    } else if (protocol == a.wm_take_focus) {
        TakeFocus(Time(e.data.l[1]));
    } else if (protocol == a.net_wm_ping) {
        // The same message back, about the root, to show the program is alive.
        const long* l = e.data.l;
        SendToWindowManager(x11::Root(), e.message_type, {l[0], l[1], l[2], l[3], l[4]});
    } else if (protocol == a.net_wm_sync_request && sync_counter_) {
        // The counter takes this value once the configure that follows is drawn; the
        // extended one where the window manager says it waits on that one. Any client can
        // send the request: a value no window manager counts to (below 0, or near the
        // counter's end, where the frame counter's steps would overflow) is not believed.
        const std::int64_t wanted = CounterValue(e.data.l[2], e.data.l[3]);
        if (wanted < 0 || wanted > kLargestSyncValue) return;
        sync_wanted_ = wanted;
        sync_extended_ = e.data.l[4] != 0;
        sync_pending_ = true;
        configured_since_sync_ = false;
    }
}

// mutter has shown a frame; the first one drawn since the window was last mapped is the
// sign that the window's opacity can take hold (see ReassertOpacity).
void FormWindow::OnFrameDrawn(const XClientMessageEvent& e) {
    if (opacity_on_frame_ && CounterValue(e.data.l[0], e.data.l[1]) >= *opacity_on_frame_) {
        opacity_on_frame_.reset();
        ReassertOpacity();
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

void FormWindow::OnButton(const XButtonEvent& e, bool press) {
    if (press && !focused_) TakeFocus(e.time);
    if (e.button == Button4 || e.button == Button5) {
        if (press) w_.events.Wheel(e.x, e.y, e.button == Button4 ? 1 : -1);
        return;
    }
    // The release came here, so the window manager never had the pointer for the drag it
    // was asked for: the drag ends where the button came up, done by the toolkit.
    if (e.button == Button1 && std::exchange(system_drag_, std::nullopt) && !press && !e.send_event)
        w_.events.SystemDragNotTaken(PointerEventOf(e));
    if (press) w_.events.PointerDown(PointerEventOf(e));
    else w_.events.PointerUp(PointerEventOf(e));
}

void FormWindow::OnMotion(const XMotionEvent& e) {
    if (SystemDragRefused(e)) w_.events.SystemDragNotTaken(PointerEventOf(e));
    else w_.events.PointerMoved(PointerEventOf(e));
}

// The pointer leaves the window: by a grab (the window manager's, taking the drag it was
// asked for), or on its own with the button held and nobody holding it.
void FormWindow::OnLeave(const XCrossingEvent& e) {
    if (e.mode == NotifyGrab) system_drag_.reset();
    if (e.mode == NotifyNormal && SystemDragRefused(e)) w_.events.SystemDragNotTaken(PointerEventOf(e));
}

// Whether the pointer, as an event from the server (not one another client sent) shows it,
// tells that the window manager left alone the drag it was asked for: after the request
// reached the server, the pointer still comes to the window with the first button held,
// kSystemDragTakenWithinMs after the first such motion, or leaves it with nobody holding it.
// A window manager that takes the drag grabs the pointer (the window sees it leave by the
// grab), after which nothing comes here until the button is up; a motion with the button up
// ends the watch.
template <class PointerXEvent>
bool FormWindow::SystemDragRefused(const PointerXEvent& e) {
    if (!system_drag_ || e.send_event || e.serial < system_drag_->serial) return false;
    if (!(e.state & Button1Mask)) {
        system_drag_.reset();
        return false;
    }
    if (e.type == MotionNotify) {
        if (!system_drag_->first_motion) system_drag_->first_motion = e.time;
        // Server times are 32-bit milliseconds that wrap; one before the first is not later.
        const std::uint32_t since = std::uint32_t(e.time - *system_drag_->first_motion);
        if (since > UINT32_MAX / 2 || since < kSystemDragTakenWithinMs) return false;
    }
    system_drag_.reset();
    return true;
}

// The time a window manager takes to grab the pointer for a drag it was asked for has gone
// by, and nothing the window saw since ended the watch: where the pointer has left the
// window (a frame's edge dragged outwards) nothing else would. With the button still held
// the frame is told, and takes the drag over if nobody holds the pointer; with the button
// up the drag is over, as a quick release outside the window ends it.
void FormWindow::AlarmWentOff(unsigned long alarm) {
    if (alarm != system_drag_alarm_) return;
    x11::StopAlarm(std::exchange(system_drag_alarm_, 0));
    if (!std::exchange(system_drag_, std::nullopt)) return;
    if (const std::optional<PointerEvent> held = HeldPointer(w_.window)) w_.events.SystemDragNotTaken(*held);
}

// Not the focus that a grab takes and gives back (a window manager's move, a menu), nor
// the pointer's window's while the focus is elsewhere.
void FormWindow::OnFocus(const XFocusChangeEvent& e) {
    if (e.mode == NotifyGrab || e.mode == NotifyUngrab || e.detail == NotifyPointer) return;
    focused_ = e.type == FocusIn;
    w_.events.FocusChanged(focused_);
}

// The window takes the keyboard itself, as ICCCM lets a window whose input hint is set: when
// the window manager offers it (WM_TAKE_FOCUS), and at a press in it, since some window
// managers (xfwm4, once another client's window has gone) leave the focus elsewhere.
void FormWindow::TakeFocus(Time time) {
    if (!w_.mapped) return;
    x11::ErrorTrap trap(x11::Expected::FocusWindowUnmapped);
    XSetInputFocus(Connection(), w_.window, RevertToParent, time);
}

void FormWindow::OnKey(const XKeyEvent& e, bool press) {
    Display* d = Connection();
    if (press) x11::UseDetectableAutoRepeat();
    else if (IsAutoRepeat(d, e)) return;
    XKeyEvent copy = e;
    std::uint16_t key = VirtualKey(XLookupKeysym(&copy, 0));
    if (key == 0) return;
    if (press) w_.events.KeyDown(key, Shift(e.state), false);
    else w_.events.KeyUp(key, Shift(e.state), false);
}

void FormWindow::SetPointerShape(PointerShape shape) {
    // Not waited for: the pointer's moves go on while the server makes it, and a refusal
    // is reported like any other error.
    const auto [known, fresh] = cursors_.try_emplace(shape, 0);
    if (fresh) known->second = XCreateFontCursor(Connection(), CursorFontShape(shape));
    cursor_ = known->second;
    XDefineCursor(Connection(), w_.window, cursor_);
}

// The window manager moves or resizes the window from here on, following the pointer, where
// the desktop profile says it does (it lists _NET_WM_MOVERESIZE as supported). It takes the pointer only once the press's own
// grab is released, and only while the button is held (mutter also wants the pointer near
// the point named), so the grab goes first and the button is read afterwards. The point
// named is the press's, so that the window follows the pointer from where the hand went
// down, not from where it had got to by now. While another client holds the pointer frozen
// (a window manager's click-to-focus grab), a release may still wait in the server behind
// the press, so the request waits for the next motion. The trial grab carries the press's
// time, neither the server's nor a later motion's: the window manager stamps its own grab
// with the last time it saw, which may be the press's, and the server refuses a grab older
// than the last one (xfwm4 then never takes the pointer). Where the window manager's own
// resize stops short of the sizes a window may ask for (i3's), the profile says it takes no
// sizes, and the toolkit sizes the window itself.
SystemDrag FormWindow::BeginSystemDrag(FrameGrip grip, const PointerEvent& press) {
    Display* display = Connection();
    const x11::Atoms& a = GetAtoms();
    const x11::DesktopProfile& desktop = x11::Profile();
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
        system_drag_ = SystemDragAsked{NextRequest(display), std::nullopt};
        x11::StopAlarm(std::exchange(system_drag_alarm_, 0));
        system_drag_alarm_ = x11::StartAlarm(kSystemDragTakenWithinMs, *this);
    }
    SendToWindowManager(w_.window, a.net_wm_moveresize,
                        {press.root_x, press.root_y, MoveResizeDirection(grip), 1 /* button 1 */, 1 /* an application */});
    XFlush(display);
    return SystemDrag::Started;
}

void FormWindow::CancelSystemDrag(const PointerEvent& release) {
    system_drag_.reset();
    SendToWindowManager(w_.window, GetAtoms().net_wm_moveresize, {release.root_x, release.root_y, kMoveResizeCancel, 1, 1});
    XFlush(Connection());
}

// Every motion and the release come to this window, wherever the pointer goes, with the
// shape it has now.
bool FormWindow::CapturePointer(std::uint32_t time) {
    return XGrabPointer(Connection(), w_.window, False, ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                        GrabModeAsync, 0, cursor_, time) == GrabSuccess;
}

void FormWindow::ReleasePointer(std::uint32_t time) {
    XUngrabPointer(Connection(), time);
    XFlush(Connection());
}

// The part of the window that lies on the screen (the root), in the window's coordinates:
// all that is painted, however large another client or the window manager makes it.
raster::Rect FormWindow::OnScreen() const {
    const Bounds root = x11::RootBounds();
    const auto clamped = [](long long v, long long hi) { return int(std::clamp<long long>(v, 0, hi)); };
    return {clamped(-(long long)w_.x, w_.width), clamped(-(long long)w_.y, w_.height), clamped((long long)root.width - w_.x, w_.width),
            clamped((long long)root.height - w_.y, w_.height)};
}

void FormWindow::PaintIfNeeded() {
    if (w_.dirty) {
        w_.dirty = false;
        BeginFrame();
        const raster::Rect area = OnScreen();
        w_.events.Paint(area, [&](const raster::PixelBuffer& buffer) { PutPixels(w_.window, gc_, buffer, area.left, area.top); });
        EndFrame();
        if (w_.mapped && std::exchange(opacity_after_paint_, false)) {
            ReassertOpacity();
            if (frame_counter_) opacity_on_frame_ = frame_value_;
        }
    }
    UpdateSyncCounter();
}

// An odd frame counter tells mutter that a frame is being drawn, and holds it back from
// showing a half-drawn one.
void FormWindow::BeginFrame() {
    if (frame_counter_) SetCounter(frame_counter_, ++frame_value_);
}

// The frame is drawn: the counter goes to the next even value, or, where mutter asked for a
// sync before the configure just drawn, to the value it waits for (made even, as a value
// read halfway through a frame would be odd).
void FormWindow::EndFrame() {
    if (!frame_counter_) return;
    std::int64_t next = frame_value_ + 1;
    if (sync_pending_ && configured_since_sync_ && sync_extended_) next = std::max(next, sync_wanted_);
    frame_value_ = next + (next & 1);
    SetCounter(frame_counter_, frame_value_);
}

// The window manager asked for a sync before a configure; that configure is now drawn.
void FormWindow::UpdateSyncCounter() {
    if (!sync_pending_ || !configured_since_sync_) return;
    sync_pending_ = configured_since_sync_ = false;
    SetCounter(sync_counter_, sync_wanted_);
    XFlush(Connection());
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
