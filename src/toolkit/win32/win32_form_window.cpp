// Win32 backend: form windows. Each form is a top-level window owned by the application
// window; size changes are reported from WM_WINDOWPOSCHANGED (WM_SIZE carries only the
// client size and does not come when just the outer size changes), paints blit the
// form's pixel buffer, and keys (Win32's virtual-key codes are the toolkit's; a key the
// form swallows gets no default handling), the pointer, the focus, close requests,
// minimising, the size limits (WM_GETMINMAXINFO) and the changes of screen density
// (WM_GETDPISCALEDSIZE, WM_DPICHANGED) go to the form. An exception escaping the form's
// handling of a message is reported once, in the window procedure. The invisible borders
// come from the desktop window manager's visible frame against the window rectangle.
#include <windows.h>
#include <dwmapi.h>
#include <windowsx.h>

#include <set>
#include <utility>

#include "Backend.h"
#include "win32/win32_backend.h"

namespace orv::backend {

namespace {

SizeLimits::Point ToPoint(POINT p) { return {int(p.x), int(p.y)}; }
POINT ToPOINT(SizeLimits::Point p) { return {p.x, p.y}; }

// The window system draws every frame here (Traits), and the application window carries
// the taskbar entry, so frame_owner and taskbar_entry ask for nothing of their own. The
// window menu and the close button are one thing on Win32, the system menu.
DWORD WindowStyleBits(const WindowStyle& s) {
    DWORD style = WS_CAPTION | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    if (s.resizable) style |= WS_THICKFRAME;
    if (s.window_menu || s.close_button) style |= WS_SYSMENU;
    if (s.minimize_button) style |= WS_MINIMIZEBOX;
    if (s.maximize_button) style |= WS_MAXIMIZEBOX;
    return style;
}

DWORD ExtendedStyleBits(const WindowStyle& s) {
    DWORD ex = 0;
    if (s.win32.dialog_frame) ex |= WS_EX_DLGMODALFRAME;
    if (s.kept_above) ex |= WS_EX_TOPMOST;
    if (s.constant_opacity) ex |= WS_EX_LAYERED;
    return ex;
}

// BeginPaint and EndPaint, paired whatever happens between them.
class PaintScope {
public:
    explicit PaintScope(HWND hwnd) : hwnd_(hwnd), dc_(BeginPaint(hwnd, &paint_)) {}
    ~PaintScope() { EndPaint(hwnd_, &paint_); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    HDC dc() const { return dc_; }

private:
    HWND hwnd_;
    PAINTSTRUCT paint_{};
    HDC dc_;
};

class FormWindow final : public Window {
public:
    FormWindow(const WindowStyle& style, const Bounds& outer, WindowEvents& events);
    ~FormWindow() override { DestroyWindow(hwnd_); }

    Bounds GetBounds() const override {
        RECT r{};
        GetWindowRect(hwnd_, &r);
        return win32::BoundsOf(r);
    }
    void SetBounds(const Bounds& b) override {
        win32::Check(SetWindowPos(hwnd_, nullptr, b.left, b.top, b.width, b.height, SWP_NOZORDER | SWP_NOACTIVATE),
                     "cannot move or resize a window");
    }
    FrameInsets GetInvisibleBorders() const override;
    void GetContentSize(int& width, int& height) const override {
        RECT r{};
        GetClientRect(hwnd_, &r);
        width = int(r.right), height = int(r.bottom);
    }
    void SetCaption(const std::string& text) override {
        win32::Check(SetWindowTextA(hwnd_, text.c_str()), "cannot set a window's title");
    }
    void SetAlpha(std::uint8_t alpha) override {
        win32::Check(SetLayeredWindowAttributes(hwnd_, 0, alpha, LWA_ALPHA), "cannot set a window's opacity");
    }
    void Show(bool activate) override {
        ShowWindow(hwnd_, activate ? SW_SHOW : SW_SHOWNA);
        if (activate) SetForegroundWindow(hwnd_);
    }
    void Hide() override { ShowWindow(hwnd_, SW_HIDE); }
    void Minimize() override {
        if (IsWindowVisible(hwnd_) && !IsIconic(hwnd_)) ShowWindow(hwnd_, SW_MINIMIZE);
    }
    void Restore() override {
        if (IsIconic(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
    }
    void SetFocusChild(ChildWindow* child) override {
        const auto* native = dynamic_cast<win32::NativeChild*>(child);
        focus_child_ = native ? native->Hwnd() : nullptr;
    }
    void Invalidate() override { InvalidateRect(hwnd_, nullptr, FALSE); }

    HWND hwnd() const { return hwnd_; }
    WindowEvents& events() { return events_; }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT Key(UINT message, WPARAM wparam, LPARAM lparam);
    // A mouse message's point in the client area, with where it is on the screen and when.
    PointerEvent PointerEventOf(LPARAM lparam, bool left) const;
    void ReportMinimised(WPARAM size_type);
    void ReportBounds();
    void Paint();
    void ReportSizeLimits(MINMAXINFO& info, bool& handled);

    HWND hwnd_ = nullptr;
    HWND focus_child_ = nullptr;
    bool minimised_ = false;  // as last reported
    WindowEvents& events_;
};

std::set<std::string> registered_classes;  // one window class per form class, until the end

void RegisterFormClass(const std::string& name, WNDPROC proc) {
    if (registered_classes.count(name)) return;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.lpszClassName = name.c_str();
    win32::Check(RegisterClassExA(&wc) != 0, "cannot register the window class " + name);
    registered_classes.insert(name);
}

FormWindow::FormWindow(const WindowStyle& style, const Bounds& outer, WindowEvents& events) : events_(events) {
    RegisterFormClass(style.class_name, Proc);
    const HWND created = CreateWindowExA(ExtendedStyleBits(style), style.class_name.c_str(), "",
                                         WindowStyleBits(style), outer.left, outer.top, outer.width, outer.height,
                                         win32::ApplicationWindow(), nullptr, GetModuleHandleA(nullptr), this);
    win32::Check(created != nullptr, "cannot create the window " + style.class_name);
}

LRESULT CALLBACK FormWindow::Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<FormWindow*>(reinterpret_cast<CREATESTRUCTA*>(lparam)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<FormWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcA(hwnd, message, wparam, lparam);
    if (message == WM_NCDESTROY) SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    LRESULT result = 0;  // what a message answered by the form returns when its handling failed
    Guarded([&] { result = self->Handle(message, wparam, lparam); });
    return result;
}

LRESULT FormWindow::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_WINDOWPOSCHANGED:
            ReportBounds();
            break;
        case WM_SIZE:
            ReportMinimised(wparam);
            break;
        case WM_PAINT:
            Paint();
            return 0;
        case WM_ERASEBKGND:
            return 1;  // every paint covers the whole client area
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYUP:
            return Key(message, wparam, lparam);
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            events_.PointerDown(PointerEventOf(lparam, message == WM_LBUTTONDOWN));
            break;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
            events_.PointerUp(PointerEventOf(lparam, message == WM_LBUTTONUP));
            break;
        case WM_MOUSEMOVE: {
            PointerEvent e = PointerEventOf(lparam, true);
            e.left_held = (wparam & MK_LBUTTON) != 0;
            events_.PointerMoved(e);
            break;
        }
        case WM_MOUSEWHEEL: {
            POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};  // screen coordinates
            ScreenToClient(hwnd_, &at);
            const int notches = GET_WHEEL_DELTA_WPARAM(wparam) / WHEEL_DELTA;
            if (notches != 0) events_.Wheel(int(at.x), int(at.y), notches);
            break;
        }
        case WM_ACTIVATE: {
            const bool active = LOWORD(wparam) != WA_INACTIVE;
            events_.FocusChanged(active);
            if (active && focus_child_) {
                SetFocus(focus_child_);
                return 0;
            }
            break;
        }
        case WM_SETFOCUS:
            if (focus_child_) SetFocus(focus_child_);
            return 0;
        case WM_CTLCOLORSTATIC:
        case WM_HSCROLL:
            if (auto* child = win32::NativeChild::From(reinterpret_cast<HWND>(lparam)))
                return child->Reflect(message, wparam, lparam);
            break;
        case WM_CLOSE:
            events_.CloseRequested();
            return 0;
        case WM_GETDPISCALEDSIZE: {
            auto& size = *reinterpret_cast<SIZE*>(lparam);
            int width = int(size.cx), height = int(size.cy);
            events_.SizeForDensity(int(LOWORD(wparam)), width, height);
            size.cx = width, size.cy = height;
            return TRUE;
        }
        case WM_DPICHANGED: {
            events_.DensityChanged(int(HIWORD(wparam)), win32::BoundsOf(*reinterpret_cast<const RECT*>(lparam)));
            return 0;
        }
        case WM_GETMINMAXINFO: {
            bool handled = false;
            ReportSizeLimits(*reinterpret_cast<MINMAXINFO*>(lparam), handled);
            if (handled) return 0;
            break;
        }
        default:
            break;
    }
    return DefWindowProcA(hwnd_, message, wparam, lparam);
}

// Windows 10 and 11 report the frame they draw (DWMWA_EXTENDED_FRAME_BOUNDS, in device
// pixels like the window rectangle under per-monitor awareness) inside a window rectangle
// that holds invisible resize borders. Where the call fails (Windows 7 without composition;
// Wine 8, which answers E_NOTIMPL) or the frame is not inside the rectangle, there are no
// borders to leave out. dwmapi.dll is looked up at run
// time, in the system folder only, so the program does not import it.
FrameInsets FormWindow::GetInvisibleBorders() const {
    static const auto frame_attribute =
        win32::SystemFunction<decltype(&DwmGetWindowAttribute)>("dwmapi.dll", "DwmGetWindowAttribute");
    RECT outer{}, frame{};
    if (!frame_attribute || !GetWindowRect(hwnd_, &outer) ||
        FAILED(frame_attribute(hwnd_, DWMWA_EXTENDED_FRAME_BOUNDS, &frame, sizeof frame)))
        return {};
    const FrameInsets borders{int(frame.left - outer.left), int(frame.top - outer.top), int(outer.right - frame.right),
                              int(outer.bottom - frame.bottom)};
    const bool inside = borders.left >= 0 && borders.top >= 0 && borders.right >= 0 && borders.bottom >= 0 &&
                        frame.right > frame.left && frame.bottom > frame.top;
    return inside ? borders : FrameInsets{};
}

// A key the form swallowed (set to 0) gets no default handling: no Alt+F4, no menu key.
PointerEvent FormWindow::PointerEventOf(LPARAM lparam, bool left) const {
    POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    PointerEvent e{int(at.x), int(at.y), 0, 0, left ? PointerButton::Left : PointerButton::Other,
                   std::uint32_t(GetMessageTime())};
    ClientToScreen(hwnd_, &at);
    e.root_x = int(at.x), e.root_y = int(at.y);
    return e;
}

LRESULT FormWindow::Key(UINT message, WPARAM wparam, LPARAM lparam) {
    auto key = std::uint16_t(wparam);
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) events_.KeyDown(key, win32::ShiftState(), false);
    else events_.KeyUp(key, win32::ShiftState(), false);
    return key == 0 ? 0 : DefWindowProcA(hwnd_, message, wparam, lparam);
}

// WM_SIZE says whether the window was minimised, or restored or maximised from it.
void FormWindow::ReportMinimised(WPARAM size_type) {
    const bool minimised = size_type == SIZE_MINIMIZED;
    if (minimised == minimised_ || (size_type != SIZE_MINIMIZED && size_type != SIZE_RESTORED && size_type != SIZE_MAXIMIZED))
        return;
    minimised_ = minimised;
    events_.MinimizedChanged(minimised);
}

void FormWindow::ReportBounds() {
    int cw = 0, ch = 0;
    GetContentSize(cw, ch);
    events_.BoundsChanged(GetBounds(), cw, ch);
}

// The system's limits go to the form as they are, and its answer replaces them.
void FormWindow::ReportSizeLimits(MINMAXINFO& info, bool& handled) {
    SizeLimits limits{ToPoint(info.ptMaxSize), ToPoint(info.ptMaxPosition), ToPoint(info.ptMinTrackSize),
                      ToPoint(info.ptMaxTrackSize)};
    handled = events_.QuerySizeLimits(limits);
    if (!handled) return;
    info.ptMaxSize = ToPOINT(limits.max_size);
    info.ptMaxPosition = ToPOINT(limits.max_position);
    info.ptMinTrackSize = ToPOINT(limits.min_track);
    info.ptMaxTrackSize = ToPOINT(limits.max_track);
}

void FormWindow::Paint() {
    const PaintScope paint(hwnd_);
    const HDC dc = paint.dc();
    int width = 0, height = 0;
    GetContentSize(width, height);
    events_.Paint({0, 0, width, height}, [dc](const raster::PixelBuffer& buffer) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = buffer.width;
        info.bmiHeader.biHeight = -buffer.height;  // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SetDIBitsToDevice(dc, 0, 0, DWORD(buffer.width), DWORD(buffer.height), 0, 0, 0, UINT(buffer.height),
                          buffer.pixels.data(), &info, DIB_RGB_COLORS);
    });
}

}  // namespace

namespace win32 {

HWND Handle(Window& form) { return static_cast<FormWindow&>(form).hwnd(); }
WindowEvents& Events(Window& form) { return static_cast<FormWindow&>(form).events(); }

void UnregisterFormClasses() {
    for (const std::string& name : std::exchange(registered_classes, {}))
        UnregisterClassA(name.c_str(), GetModuleHandleA(nullptr));
}

}  // namespace win32

std::unique_ptr<Window> CreateFormWindow(const WindowStyle& style, const Bounds& outer, WindowEvents& events) {
    auto window = std::make_unique<FormWindow>(style, outer, events);
    if (style.win32.dialog_frame) {
        // A dialog frame moves and closes; nothing else.
        const HMENU menu = GetSystemMenu(window->hwnd(), FALSE);
        for (UINT command : {SC_RESTORE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE}) DeleteMenu(menu, command, MF_BYCOMMAND);
    }
    return window;
}

// The frame at the given density where the system can tell it (Windows 10 1607 and
// later), else at the desktop's one density.
void OuterSizeForContent(const WindowStyle& style, int pixels_per_inch, int& width, int& height) {
    static const auto adjust_for_density =
        win32::SystemFunction<decltype(&AdjustWindowRectExForDpi)>("user32.dll", "AdjustWindowRectExForDpi");
    RECT r{0, 0, width, height};
    const DWORD bits = WindowStyleBits(style), ex = ExtendedStyleBits(style);
    if (!adjust_for_density || !adjust_for_density(&r, bits, FALSE, ex, UINT(pixels_per_inch)))
        AdjustWindowRectEx(&r, bits, FALSE, ex);
    width = int(r.right - r.left), height = int(r.bottom - r.top);
}

}  // namespace orv::backend
