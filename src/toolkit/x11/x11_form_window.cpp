// X11 backend: form windows. A window drawn with one constant opacity (the measuring
// window) is undecorated and draws its own title bar and sizing frame, starting moves and
// resizes through the window manager (_NET_WM_MOVERESIZE), so that its own rectangle is
// exactly its outer rectangle on every window manager. Other forms are decorated by the
// window manager; their outer rectangle is their own plus _NET_FRAME_EXTENTS. Sizes come
// back by ConfigureNotify and are reported then; paints blit the form's pixel buffer once
// the event queue is empty. Keys are translated into virtual-key codes.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

// The toolkit's headers before Xlib's, whose macros would clash with them.
#include "Backend.h"
#include "Messages.h"
#include "x11/x11_backend.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

namespace orv::backend {

namespace {

using x11::Connection;
using x11::GetAtoms;

// The frame a self-drawn window draws around its client area.
constexpr int kBorder = 4, kCaption = 19;
constexpr std::uint32_t kFrameColour = 0xD4D0C8, kFrameShadow = 0x808080;
constexpr std::uint32_t kCaptionColour = 0x808080, kCaptionText = 0xFFFFFF;
const FontSpec kCaptionFont{"Tahoma", -11, true};

// What a window manager is expected to add around a decorated window until it says (the
// frame openbox draws: a 20-pixel title bar and thin borders).
constexpr std::array<int, 4> kEstimatedExtents{1, 1, 20, 1};  // left, right, top, bottom

// _NET_WM_MOVERESIZE directions, and where a press on a self-drawn frame starts one.
enum Direction { kTopLeft, kTop, kTopRight, kRight, kBottomRight, kBottom, kBottomLeft, kLeft, kMove, kClient };

Direction HitTest(int x, int y, int w, int h) {
    const int corner = kBorder + 8;
    const bool left = x < kBorder, right = x >= w - kBorder, top = y < kBorder, bottom = y >= h - kBorder;
    const bool near_left = x < corner, near_right = x >= w - corner, near_top = y < corner,
               near_bottom = y >= h - corner;
    if ((top && near_left) || (left && near_top)) return kTopLeft;
    if ((top && near_right) || (right && near_top)) return kTopRight;
    if ((bottom && near_left) || (left && near_bottom)) return kBottomLeft;
    if ((bottom && near_right) || (right && near_bottom)) return kBottomRight;
    if (top) return kTop;
    if (bottom) return kBottom;
    if (left) return kLeft;
    if (right) return kRight;
    if (y < kBorder + kCaption) return kMove;
    return kClient;
}

unsigned ShapeFor(Direction d) {
    switch (d) {
        case kTopLeft: return XC_top_left_corner;
        case kTop: return XC_top_side;
        case kTopRight: return XC_top_right_corner;
        case kRight: return XC_right_side;
        case kBottomRight: return XC_bottom_right_corner;
        case kBottom: return XC_bottom_side;
        case kBottomLeft: return XC_bottom_left_corner;
        case kLeft: return XC_left_side;
        default: return XC_left_ptr;
    }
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

unsigned Shift(unsigned state) {
    return (state & ShiftMask ? unsigned(kShift) : 0u) | (state & Mod1Mask ? unsigned(kAlt) : 0u) |
           (state & ControlMask ? unsigned(kCtrl) : 0u);
}

// The X server auto-repeats a held key as release-press pairs with one time stamp; such a
// release is not the user's.
bool IsAutoRepeat(Display* d, const XKeyEvent& release) {
    if (XEventsQueued(d, QueuedAfterReading) == 0) return false;
    XEvent next;
    XPeekEvent(d, &next);
    return next.type == KeyPress && next.xkey.keycode == release.keycode && next.xkey.time == release.time;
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

    Bounds GetBounds() const override { return bounds_; }
    void SetBounds(const Bounds& outer) override;
    void GetClientSize(int& width, int& height) const override { width = client_width_, height = client_height_; }
    void SetCaption(const std::string& text) override;
    void SetAlpha(std::uint8_t alpha) override;
    void Show(bool activate) override;
    void Hide() override;
    void Minimize() override { XIconifyWindow(Connection(), window_, DefaultScreen(Connection())); }
    void Invalidate() override { dirty_ = true; }

    void Handle(const XEvent& event) override;
    void PaintIfNeeded() override;
    void FollowIconified() override;
    void FollowRestored() override;

private:
    bool SelfFramed() const { return style_.layered; }
    int ClientLeft() const { return SelfFramed() ? kBorder : 0; }
    int ClientTop() const { return SelfFramed() ? kBorder + kCaption : 0; }
    void SetProtocolsAndHints(const Bounds& outer);
    void SetNormalHints(int x, int y, int width, int height);
    void OnConfigure(int width, int height);
    void OnProperty(const XPropertyEvent& e);
    void OnButton(const XButtonEvent& e, bool press);
    void OnMotion(const XMotionEvent& e);
    void OnKey(const XKeyEvent& e, bool press);
    void StartMoveResize(Direction d, const XButtonEvent& e);
    void Report();
    void DrawFrame();
    std::array<int, 4> Extents() const { return SelfFramed() ? std::array<int, 4>{0, 0, 0, 0} : extents_; }

    ::Window window_ = 0;
    GC gc_ = nullptr;
    WindowStyle style_;
    WindowEvents& events_;
    Bounds bounds_;
    int width_ = 0, height_ = 0;  // of the X window
    int client_width_ = 0, client_height_ = 0;
    std::array<int, 4> extents_ = kEstimatedExtents;
    std::string caption_;
    bool dirty_ = true, shown_ = false, iconic_ = false;
    raster::PixelBuffer frame_;  // the title bar and top edge, kept for the next paint
    unsigned cursor_shape_ = XC_left_ptr;
    Cursor cursor_ = 0;
};

FormWindow::FormWindow(const WindowStyle& style, const Bounds& outer, WindowEvents& events)
    : style_(style), events_(events), bounds_(outer) {
    Display* d = Connection();
    const auto [l, r, t, b] = Extents();
    width_ = std::max(1, outer.width - l - r), height_ = std::max(1, outer.height - t - b);
    XSetWindowAttributes attributes{};
    attributes.event_mask = ExposureMask | StructureNotifyMask | PropertyChangeMask | KeyPressMask | KeyReleaseMask |
                            ButtonPressMask | ButtonReleaseMask | PointerMotionMask | FocusChangeMask;
    attributes.bit_gravity = NorthWestGravity;
    window_ = XCreateWindow(d, x11::Root(), outer.left, outer.top, unsigned(width_), unsigned(height_), 0,
                            CopyFromParent, InputOutput, CopyFromParent, CWEventMask | CWBitGravity, &attributes);
    if (!window_) throw Error("cannot create the window " + style.class_name);
    gc_ = XCreateGC(d, window_, 0, nullptr);
    if (!gc_) throw Error("cannot create a graphics context for the window " + style.class_name);
    x11::Register(window_, *this);
    SetProtocolsAndHints(outer);
    client_width_ = std::max(0, width_ - (SelfFramed() ? 2 * kBorder : 0));
    client_height_ = std::max(0, height_ - (SelfFramed() ? 2 * kBorder + kCaption : 0));
}

FormWindow::~FormWindow() {
    x11::Unregister(window_);
    Display* d = Connection();
    if (cursor_) XFreeCursor(d, cursor_);
    XFreeGC(d, gc_);
    XDestroyWindow(d, window_);
    XFlush(d);
}

// Everything the window manager must know before the window is first mapped.
void FormWindow::SetProtocolsAndHints(const Bounds& outer) {
    Display* d = Connection();
    const x11::Atoms& a = GetAtoms();
    Atom protocols[] = {a.wm_delete_window};
    XSetWMProtocols(d, window_, protocols, 1);
    XClassHint class_hint{const_cast<char*>("orvanthelix"), const_cast<char*>("Orvanthelix")};
    XSetClassHint(d, window_, &class_hint);
    XWMHints wm_hints{};
    wm_hints.flags = InputHint | StateHint | WindowGroupHint;
    wm_hints.input = True;
    wm_hints.initial_state = NormalState;
    wm_hints.window_group = x11::GroupLeader();
    XSetWMHints(d, window_, &wm_hints);
    const long pid = long(getpid());
    x11::SetCardinals(window_, a.net_wm_pid, &pid, 1);
    SetNormalHints(outer.left, outer.top, width_, height_);

    std::vector<Atom> states;
    if (style_.topmost) states.push_back(a.net_wm_state_above);
    if (SelfFramed()) {
        // The application's one taskbar entry is a decorated form's.
        states.push_back(a.net_wm_state_skip_taskbar);
        states.push_back(a.net_wm_state_skip_pager);
        const long motif[5] = {2 /* decorations */, 0, 0 /* none */, 0, 0};
        XChangeProperty(d, window_, a.motif_wm_hints, a.motif_wm_hints, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(motif), 5);
    } else {
        // Asked before mapping, so that the outer size is known when the window appears.
        XEvent request{};
        request.xclient.type = ClientMessage;
        request.xclient.window = window_;
        request.xclient.message_type = a.net_request_frame_extents;
        request.xclient.format = 32;
        XSendEvent(d, x11::Root(), False, SubstructureNotifyMask | SubstructureRedirectMask, &request);
    }
    x11::SetAtoms(window_, a.net_wm_state, states.data(), int(states.size()));
    const std::vector<long>& icon = x11::Icon();
    x11::SetCardinals(window_, a.net_wm_icon, icon.data(), int(icon.size()));
}

// The size limits the form asks for; a fixed dialog frame cannot be resized at all.
void FormWindow::SetNormalHints(int x, int y, int width, int height) {
    const auto [l, r, t, b] = Extents();
    SizeLimits limits{{ScreenWidth(), ScreenHeight()}, {0, 0}, {1, 1}, {INT_MAX / 2, INT_MAX / 2}};
    events_.QuerySizeLimits(limits);
    XSizeHints hints{};
    hints.flags = USPosition | USSize | PMinSize | PWinGravity;
    hints.x = x, hints.y = y, hints.width = width, hints.height = height;
    hints.win_gravity = NorthWestGravity;
    hints.min_width = std::max(1, limits.min_track.x - l - r);
    hints.min_height = std::max(1, limits.min_track.y - t - b);
    if (style_.frame == Frame::Dialog) {
        hints.flags |= PMaxSize;
        hints.min_width = hints.max_width = width;
        hints.min_height = hints.max_height = height;
    } else if (limits.max_track.x < INT_MAX / 2 && limits.max_track.y < INT_MAX / 2) {
        hints.flags |= PMaxSize;
        hints.max_width = std::max(hints.min_width, limits.max_track.x - l - r);
        hints.max_height = std::max(hints.min_height, limits.max_track.y - t - b);
    }
    XSetWMNormalHints(Connection(), window_, &hints);
}

void FormWindow::SetBounds(const Bounds& outer) {
    const auto [l, r, t, b] = Extents();
    const int width = std::max(1, outer.width - l - r), height = std::max(1, outer.height - t - b);
    if (style_.frame == Frame::Dialog) SetNormalHints(outer.left, outer.top, width, height);
    // North-west gravity: the position asked for is the frame's, the size the window's own.
    XMoveResizeWindow(Connection(), window_, outer.left, outer.top, unsigned(width), unsigned(height));
}

void FormWindow::SetCaption(const std::string& text) {
    Display* d = Connection();
    caption_ = text;
    XStoreName(d, window_, text.c_str());
    XChangeProperty(d, window_, GetAtoms().net_wm_name, GetAtoms().utf8_string, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    if (SelfFramed()) dirty_ = true;
}

// _NET_WM_WINDOW_OPACITY is a fraction of 0xFFFFFFFF; without it a window is opaque.
void FormWindow::SetAlpha(std::uint8_t alpha) {
    const long opacity = long(0x01010101u * alpha);
    x11::SetCardinals(window_, GetAtoms().net_wm_window_opacity, &opacity, alpha == 255 ? 0 : 1);
}

void FormWindow::Show(bool activate) {
    shown_ = true;
    Display* d = Connection();
    XMapRaised(d, window_);
    if (activate) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window_;
        e.xclient.message_type = GetAtoms().net_active_window;
        e.xclient.format = 32;
        e.xclient.data.l[0] = 1;  // from an application
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, x11::Root(), False, SubstructureNotifyMask | SubstructureRedirectMask, &e);
    }
    XFlush(d);
}

void FormWindow::Hide() {
    shown_ = false;
    XWithdrawWindow(Connection(), window_, DefaultScreen(Connection()));
    XFlush(Connection());
}

void FormWindow::FollowIconified() {
    if (shown_ && !iconic_) XIconifyWindow(Connection(), window_, DefaultScreen(Connection()));
}

void FormWindow::FollowRestored() {
    if (shown_ && iconic_) XMapWindow(Connection(), window_);
}

void FormWindow::Handle(const XEvent& e) {
    switch (e.type) {
        case Expose:
            if (e.xexpose.count == 0) dirty_ = true;
            break;
        case ConfigureNotify:
            OnConfigure(e.xconfigure.width, e.xconfigure.height);
            break;
        case PropertyNotify:
            OnProperty(e.xproperty);
            break;
        case MapNotify:
            if (iconic_) {
                iconic_ = false;
                x11::GroupRestored(*this);
            }
            break;
        case ButtonPress:
        case ButtonRelease:
            OnButton(e.xbutton, e.type == ButtonPress);
            break;
        case MotionNotify:
            OnMotion(e.xmotion);
            break;
        case KeyPress:
        case KeyRelease:
            OnKey(e.xkey, e.type == KeyPress);
            break;
        case FocusIn:
        case FocusOut:
            if (e.xfocus.detail != NotifyPointer) events_.FocusChanged(e.type == FocusIn);
            break;
        case ClientMessage:
            if (e.xclient.message_type == GetAtoms().wm_protocols &&
                Atom(e.xclient.data.l[0]) == GetAtoms().wm_delete_window)
                events_.CloseRequested();
            break;
        default:
            break;
    }
}

void FormWindow::OnConfigure(int width, int height) {
    width_ = width, height_ = height;
    Report();
}

// Where the window is now, frame included, as the form counts its bounds.
void FormWindow::Report() {
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(Connection(), window_, x11::Root(), 0, 0, &x, &y, &child);
    const auto [l, r, t, b] = Extents();
    bounds_ = {x - l, y - t, width_ + l + r, height_ + t + b};
    client_width_ = std::max(0, width_ - (SelfFramed() ? 2 * kBorder : 0));
    client_height_ = std::max(0, height_ - (SelfFramed() ? 2 * kBorder + kCaption : 0));
    dirty_ = true;
    events_.BoundsChanged(bounds_, client_width_, client_height_);
}

void FormWindow::OnProperty(const XPropertyEvent& e) {
    const x11::Atoms& a = GetAtoms();
    if (e.atom == a.net_frame_extents && !SelfFramed()) {
        const std::vector<long> v = x11::GetLongs(window_, a.net_frame_extents, XA_CARDINAL, 4);
        if (v.size() == 4) {
            extents_ = {int(v[0]), int(v[1]), int(v[2]), int(v[3])};
            Report();
        }
    } else if (e.atom == a.wm_state) {
        const std::vector<long> state = x11::GetLongs(window_, a.wm_state, a.wm_state, 2);
        if (!state.empty() && state[0] == IconicState && !iconic_) {
            iconic_ = true;
            x11::GroupIconified(*this);
        }
    }
}

void FormWindow::OnButton(const XButtonEvent& e, bool press) {
    if (e.button == Button4 || e.button == Button5) {
        if (press) events_.Wheel(e.x - ClientLeft(), e.y - ClientTop(), e.button == Button4 ? 1 : -1);
        return;
    }
    const Direction where = SelfFramed() ? HitTest(e.x, e.y, width_, height_) : kClient;
    if (press && where != kClient && e.button == Button1) {
        StartMoveResize(where, e);
        return;
    }
    const PointerButton button = e.button == Button1 ? PointerButton::Left : PointerButton::Other;
    if (press) events_.PointerDown(e.x - ClientLeft(), e.y - ClientTop(), button);
    else events_.PointerUp(e.x - ClientLeft(), e.y - ClientTop(), button);
}

void FormWindow::OnMotion(const XMotionEvent& e) {
    if (SelfFramed()) {
        const unsigned shape = ShapeFor(HitTest(e.x, e.y, width_, height_));
        if (shape != cursor_shape_) {
            Display* d = Connection();
            if (cursor_) XFreeCursor(d, cursor_);
            cursor_ = XCreateFontCursor(d, shape);
            XDefineCursor(d, window_, cursor_);
            cursor_shape_ = shape;
        }
    }
    events_.PointerMoved(e.x - ClientLeft(), e.y - ClientTop());
}

void FormWindow::OnKey(const XKeyEvent& e, bool press) {
    Display* d = Connection();
    if (!press && IsAutoRepeat(d, e)) return;
    XKeyEvent copy = e;
    std::uint16_t key = VirtualKey(XLookupKeysym(&copy, 0));
    if (key == 0) return;
    if (press) events_.KeyDown(key, Shift(e.state), false);
    else events_.KeyUp(key, Shift(e.state), false);
}

// The window manager moves or resizes the window from here on, following the pointer.
void FormWindow::StartMoveResize(Direction d, const XButtonEvent& e) {
    Display* display = Connection();
    XUngrabPointer(display, CurrentTime);
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window_;
    message.xclient.message_type = GetAtoms().net_wm_moveresize;
    message.xclient.format = 32;
    message.xclient.data.l[0] = e.x_root;
    message.xclient.data.l[1] = e.y_root;
    message.xclient.data.l[2] = d;
    message.xclient.data.l[3] = 1;  // button 1
    message.xclient.data.l[4] = 1;  // from an application
    XSendEvent(display, x11::Root(), False, SubstructureNotifyMask | SubstructureRedirectMask, &message);
    XFlush(display);
}

void FormWindow::PaintIfNeeded() {
    if (!dirty_) return;
    dirty_ = false;
    events_.Paint([this](const raster::PixelBuffer& buffer) { PutPixels(window_, gc_, buffer, ClientLeft(), ClientTop()); });
    if (SelfFramed()) DrawFrame();
}

// The sizing frame and the title bar with the caption, as one picture.
void FormWindow::DrawFrame() {
    frame_.resize(width_, kBorder + kCaption);
    const int w = width_;
    raster::fill(frame_, {0, 0, w, kBorder + kCaption}, kFrameColour);
    raster::fill(frame_, {0, 0, w, 1}, kFrameShadow);
    raster::fill(frame_, {0, 0, 1, kBorder + kCaption}, kFrameShadow);
    raster::fill(frame_, {w - 1, 0, w, kBorder + kCaption}, kFrameShadow);
    const raster::Rect caption{kBorder, kBorder, std::max(kBorder, w - kBorder), kBorder + kCaption};
    raster::fill(frame_, caption, kCaptionColour);
    drawn::TextService& text = x11::Text();
    const drawn::TextMetrics m = text.Measure(kCaptionFont, caption_);
    const int baseline = kBorder + (kCaption + m.ascent - m.descent) / 2;
    text.Draw(frame_, caption, kCaptionFont, caption_, kBorder + 3, baseline, kCaptionText);
    PutPixels(window_, gc_, frame_, 0, 0);
    // The other three sides of the frame.
    Display* d = Connection();
    XSetForeground(d, gc_, kFrameColour);
    const int client_bottom = kBorder + kCaption + client_height_;
    XFillRectangle(d, window_, gc_, 0, kBorder + kCaption, kBorder, unsigned(std::max(0, height_ - kBorder - kCaption)));
    XFillRectangle(d, window_, gc_, w - kBorder, kBorder + kCaption, kBorder,
                   unsigned(std::max(0, height_ - kBorder - kCaption)));
    XFillRectangle(d, window_, gc_, 0, client_bottom, unsigned(w), unsigned(std::max(0, height_ - client_bottom)));
    XSetForeground(d, gc_, kFrameShadow);
    XDrawRectangle(d, window_, gc_, 0, 0, unsigned(std::max(0, w - 1)), unsigned(std::max(0, height_ - 1)));
}

}  // namespace

std::unique_ptr<Window> CreateFormWindow(const WindowStyle& style, const Bounds& outer, WindowEvents& events) {
    return std::make_unique<FormWindow>(style, outer, events);
}

void OuterSizeForClient(const WindowStyle& style, int, int& width, int& height) {
    if (style.layered) {
        width += 2 * kBorder, height += 2 * kBorder + kCaption;
        return;
    }
    const auto [l, r, t, b] = kEstimatedExtents;
    width += l + r, height += t + b;
}

}  // namespace orv::backend
