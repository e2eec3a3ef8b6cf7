// Win32 backend: form windows. Each form is a top-level window owned by the application
// window; size changes are reported from WM_WINDOWPOSCHANGED (WM_SIZE carries only the
// client size and does not come when just the outer size changes), paints blit the
// form's pixel buffer, and keys (Win32's virtual-key codes are the toolkit's), the
// pointer, the focus, close requests, the size limits (WM_GETMINMAXINFO) and the changes
// of screen density (WM_GETDPISCALEDSIZE, WM_DPICHANGED) go to the form. The invisible
// borders come from the desktop window manager's visible frame against the window rectangle.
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

DWORD WindowStyleBits(const WindowStyle& s) {
    DWORD style = WS_CAPTION | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    if (s.frame == Frame::Sizeable) style |= WS_THICKFRAME;
    if (s.system_menu) style |= WS_SYSMENU;
    if (s.minimize_box) style |= WS_MINIMIZEBOX;
    if (s.maximize_box) style |= WS_MAXIMIZEBOX;
    return style;
}

DWORD ExtendedStyleBits(const WindowStyle& s) {
    DWORD ex = 0;
    if (s.frame == Frame::Dialog) ex |= WS_EX_DLGMODALFRAME;
    if (s.topmost) ex |= WS_EX_TOPMOST;
    if (s.layered) ex |= WS_EX_LAYERED;
    return ex;
}

class FormWindow final : public Window {
public:
    FormWindow(const WindowStyle& style, const Bounds& outer, WindowEvents& events);
    ~FormWindow() override { DestroyWindow(hwnd_); }

    Bounds GetBounds() const override {
        RECT r{};
        GetWindowRect(hwnd_, &r);
        return {int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top)};
    }
    void SetBounds(const Bounds& b) override {
        win32::Check(SetWindowPos(hwnd_, nullptr, b.left, b.top, b.width, b.height, SWP_NOZORDER | SWP_NOACTIVATE),
                     "cannot move or resize a window");
    }
    FrameInsets GetInvisibleBorders() const override;
    void GetClientSize(int& width, int& height) const override {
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
    void Minimize() override { ShowWindow(hwnd_, SW_MINIMIZE); }
    void Invalidate() override { InvalidateRect(hwnd_, nullptr, FALSE); }

    HWND hwnd() const { return hwnd_; }
    WindowEvents& events() { return events_; }
    void set_focus_child(HWND child) { focus_child_ = child; }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
    void ReportBounds();
    void Paint();
    void ReportSizeLimits(MINMAXINFO& info, bool& handled);

    HWND hwnd_ = nullptr;
    HWND focus_child_ = nullptr;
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
    return self->Handle(message, wparam, lparam);
}

LRESULT FormWindow::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_WINDOWPOSCHANGED:
            win32::Guarded([&] { ReportBounds(); });
            break;
        case WM_PAINT:
            Paint();
            return 0;
        case WM_ERASEBKGND:
            return 1;  // every paint covers the whole client area
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            auto key = std::uint16_t(wparam);
            win32::Guarded([&] { events_.KeyDown(key, win32::ShiftState(), false); });
            break;
        }
        case WM_KEYUP:
        case WM_SYSKEYUP: {
            auto key = std::uint16_t(wparam);
            win32::Guarded([&] { events_.KeyUp(key, win32::ShiftState(), false); });
            break;
        }
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN: {
            const PointerButton button = message == WM_LBUTTONDOWN ? PointerButton::Left : PointerButton::Other;
            win32::Guarded([&] { events_.PointerDown(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam), button); });
            break;
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP: {
            const PointerButton button = message == WM_LBUTTONUP ? PointerButton::Left : PointerButton::Other;
            win32::Guarded([&] { events_.PointerUp(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam), button); });
            break;
        }
        case WM_MOUSEMOVE:
            win32::Guarded([&] { events_.PointerMoved(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)); });
            break;
        case WM_MOUSEWHEEL: {
            POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};  // screen coordinates
            ScreenToClient(hwnd_, &at);
            const int notches = GET_WHEEL_DELTA_WPARAM(wparam) / WHEEL_DELTA;
            if (notches != 0) win32::Guarded([&] { events_.Wheel(int(at.x), int(at.y), notches); });
            break;
        }
        case WM_ACTIVATE: {
            const bool active = LOWORD(wparam) != WA_INACTIVE;
            win32::Guarded([&] { events_.FocusChanged(active); });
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
            if (auto* child = win32::ReflectingChild::From(reinterpret_cast<HWND>(lparam))) {
                LRESULT result = 0;
                win32::Guarded([&] { result = child->Reflect(message, wparam, lparam); });
                return result;
            }
            break;
        case WM_CLOSE:
            win32::Guarded([&] { events_.CloseRequested(); });
            return 0;
        case WM_GETDPISCALEDSIZE: {
            auto& size = *reinterpret_cast<SIZE*>(lparam);
            int width = int(size.cx), height = int(size.cy);
            win32::Guarded([&] { events_.SizeForDensity(int(LOWORD(wparam)), width, height); });
            size.cx = width, size.cy = height;
            return TRUE;
        }
        case WM_DPICHANGED: {
            const RECT& r = *reinterpret_cast<const RECT*>(lparam);
            const Bounds suggested{int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top)};
            win32::Guarded([&] { events_.DensityChanged(int(HIWORD(wparam)), suggested); });
            return 0;
        }
        case WM_GETMINMAXINFO: {
            bool handled = false;
            win32::Guarded([&] { ReportSizeLimits(*reinterpret_cast<MINMAXINFO*>(lparam), handled); });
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

void FormWindow::ReportBounds() {
    int cw = 0, ch = 0;
    GetClientSize(cw, ch);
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
    PAINTSTRUCT ps;
    const HDC dc = BeginPaint(hwnd_, &ps);
    win32::Guarded([&] {
        events_.Paint([dc](const raster::PixelBuffer& buffer) {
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
    });
    EndPaint(hwnd_, &ps);
}

}  // namespace

namespace win32 {

HWND Handle(Window& form) { return static_cast<FormWindow&>(form).hwnd(); }
WindowEvents& Events(Window& form) { return static_cast<FormWindow&>(form).events(); }
void SetFocusChild(Window& form, HWND child) { static_cast<FormWindow&>(form).set_focus_child(child); }

void UnregisterFormClasses() {
    for (const std::string& name : std::exchange(registered_classes, {}))
        UnregisterClassA(name.c_str(), GetModuleHandleA(nullptr));
}

}  // namespace win32

std::unique_ptr<Window> CreateFormWindow(const WindowStyle& style, const Bounds& outer, WindowEvents& events) {
    auto window = std::make_unique<FormWindow>(style, outer, events);
    if (style.frame == Frame::Dialog) {
        // A dialog frame moves and closes; nothing else.
        const HMENU menu = GetSystemMenu(window->hwnd(), FALSE);
        for (UINT command : {SC_RESTORE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE}) DeleteMenu(menu, command, MF_BYCOMMAND);
    }
    return window;
}

// The frame at the given density where the system can tell it (Windows 10 1607 and
// later), else at the desktop's one density.
void OuterSizeForClient(const WindowStyle& style, int pixels_per_inch, int& width, int& height) {
    static const auto adjust_for_density =
        win32::SystemFunction<decltype(&AdjustWindowRectExForDpi)>("user32.dll", "AdjustWindowRectExForDpi");
    RECT r{0, 0, width, height};
    const DWORD bits = WindowStyleBits(style), ex = ExtendedStyleBits(style);
    if (!adjust_for_density || !adjust_for_density(&r, bits, FALSE, ex, UINT(pixels_per_inch)))
        AdjustWindowRectEx(&r, bits, FALSE, ex);
    width = int(r.right - r.left), height = int(r.bottom - r.top);
}

}  // namespace orv::backend
