// Win32 backend: native controls inside form windows. The label is a static control (its
// window text is the caption, readable by tools that read windows), coloured through
// WM_CTLCOLORSTATIC; the slider is the common controls' trackbar, subclassed so that its
// form sees every key first, however the key arrives, and may swallow it. Each takes its
// component's text or range when made and when told of a change; the system control then
// holds it.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "Backend.h"
#include "win32/win32_backend.h"

namespace orv::backend {

namespace {

COLORREF ToColorRef(std::uint32_t rgb) { return RGB((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff); }

HWND CreateChild(Window& parent, const char* window_class, DWORD style, const Bounds& b) {
    const HWND child = CreateWindowExA(0, window_class, "", WS_CHILD | WS_VISIBLE | style, b.left, b.top, b.width,
                                       b.height, win32::Handle(parent), nullptr, GetModuleHandleA(nullptr), nullptr);
    win32::Check(child != nullptr, std::string("cannot create a control of class ") + window_class);
    return child;
}

void MoveChild(HWND hwnd, const Bounds& b) {
    win32::Check(SetWindowPos(hwnd, nullptr, b.left, b.top, b.width, b.height, SWP_NOZORDER | SWP_NOACTIVATE),
                 "cannot move or resize a control");
}

class StaticLabel final : public Label, public win32::NativeChild {
public:
    StaticLabel(Window& parent, const Bounds& bounds, TextAlignment alignment, LabelEvents& events) : events_(events) {
        const DWORD align = alignment == TextAlignment::Center ? SS_CENTER
                            : alignment == TextAlignment::Right ? SS_RIGHT
                                                                 : SS_LEFT;
        hwnd_ = CreateChild(parent, "STATIC", align | SS_NOPREFIX | SS_ENDELLIPSIS, bounds);
        SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(static_cast<NativeChild*>(this)));
        TextChanged();
    }
    ~StaticLabel() override {
        DestroyWindow(hwnd_);
        if (font_) DeleteObject(font_);
        if (brush_) DeleteObject(brush_);
    }

    HWND Hwnd() const override { return hwnd_; }
    void SetBounds(const Bounds& bounds) override { MoveChild(hwnd_, bounds); }
    void TextChanged() override {
        win32::Check(SetWindowTextA(hwnd_, events_.Text().c_str()), "cannot set a label's text");
    }
    void SetLook(const FontSpec& f, std::uint32_t text_rgb, std::uint32_t back_rgb) override {
        const HFONT font = CreateFontA(f.height, 0, 0, 0, f.bold ? FW_BOLD : FW_NORMAL, f.italic, f.underline,
                                       f.strike_out, DWORD(f.win32.charset), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                       DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, f.name.c_str());
        win32::Check(font != nullptr, "cannot create the font " + f.name);
        SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        if (font_) DeleteObject(font_);
        font_ = font;
        text_ = ToColorRef(text_rgb);
        back_ = ToColorRef(back_rgb);
        if (brush_) DeleteObject(brush_);
        brush_ = CreateSolidBrush(back_);
        win32::Check(brush_ != nullptr, "cannot create a label's background brush");
        InvalidateRect(hwnd_, nullptr, TRUE);
    }

    LRESULT Reflect(UINT, WPARAM wparam, LPARAM) override {
        const HDC dc = reinterpret_cast<HDC>(wparam);
        SetTextColor(dc, text_);
        SetBkColor(dc, back_);
        return reinterpret_cast<LRESULT>(brush_ ? brush_ : GetSysColorBrush(COLOR_BTNFACE));
    }

private:
    LabelEvents& events_;
    HWND hwnd_ = nullptr;
    HFONT font_ = nullptr;
    HBRUSH brush_ = nullptr;
    COLORREF text_ = 0, back_ = 0;
};

class SystemTrackBar final : public TrackBar, public win32::NativeChild {
public:
    SystemTrackBar(Window& parent, const Bounds& bounds, const TrackBarSettings& s, TrackBarEvents& events)
        : events_(events), parent_(parent) {
        static const bool registered = [] {
            INITCOMMONCONTROLSEX init{sizeof init, ICC_BAR_CLASSES};
            return InitCommonControlsEx(&init) != FALSE;
        }();
        win32::Check(registered, "cannot register the common controls' trackbar");
        DWORD style = WS_TABSTOP | TBS_HORZ | TBS_BOTTOM | TBS_AUTOTICKS | TBS_FIXEDLENGTH;
        if (s.show_selection) style |= TBS_ENABLESELRANGE;
        hwnd_ = CreateChild(parent, TRACKBAR_CLASSA, style, bounds);
        SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(static_cast<NativeChild*>(this)));
        SetWindowSubclass(hwnd_, KeyPreviewProc, 0, reinterpret_cast<DWORD_PTR>(this));
        RangeChanged();
        SendMessageA(hwnd_, TBM_SETTICFREQ, WPARAM(s.frequency), 0);
        SendMessageA(hwnd_, TBM_SETLINESIZE, 0, LPARAM(s.line_size));
        SendMessageA(hwnd_, TBM_SETPAGESIZE, 0, LPARAM(s.page_size));
        SetThumbLength(s.thumb_length);
        if (s.selection_start == s.selection_end) SendMessageA(hwnd_, TBM_CLEARSEL, TRUE, 0);
        else SendMessageA(hwnd_, TBM_SETSEL, TRUE, MAKELPARAM(s.selection_start, s.selection_end));
    }
    ~SystemTrackBar() override {
        RemoveWindowSubclass(hwnd_, KeyPreviewProc, 0);
        DestroyWindow(hwnd_);
    }

    HWND Hwnd() const override { return hwnd_; }
    void SetBounds(const Bounds& bounds) override { MoveChild(hwnd_, bounds); }
    void RangeChanged() override {
        const SliderRange& range = events_.Range();
        SendMessageA(hwnd_, TBM_SETRANGEMIN, FALSE, range.min);
        SendMessageA(hwnd_, TBM_SETRANGEMAX, FALSE, range.max);
        SendMessageA(hwnd_, TBM_SETPOS, TRUE, range.position);
    }
    void SetThumbLength(int length) override { SendMessageA(hwnd_, TBM_SETTHUMBLENGTH, WPARAM(length), 0); }

    // WM_HSCROLL: the user moved the slider, by mouse, keyboard or wheel; the component is
    // told when the control's position is no longer the component's.
    LRESULT Reflect(UINT, WPARAM, LPARAM) override {
        const int position = Position();
        if (position != events_.Range().position) events_.PositionChanged(position);
        return 0;
    }

private:
    static LRESULT CALLBACK KeyPreviewProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                           DWORD_PTR self_data) {
        auto* self = reinterpret_cast<SystemTrackBar*>(self_data);
        const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        if (down || message == WM_KEYUP || message == WM_SYSKEYUP) {
            // The form's handler may close the form (and destroy this control) or swallow the key.
            auto key = std::uint16_t(wparam);
            WindowEvents& form = win32::Events(self->parent_);
            Guarded([&] {
                if (down) form.KeyDown(key, win32::ShiftState(), true);
                else form.KeyUp(key, win32::ShiftState(), true);
            });
            if (!IsWindow(hwnd) || key == 0) return 0;
        }
        if (message == WM_MOUSEWHEEL) {
            const int before = self->Position();
            const LRESULT result = DefSubclassProc(hwnd, message, wparam, lparam);
            if (self->Position() == before) self->ApplyWheel(GET_WHEEL_DELTA_WPARAM(wparam));
            return result;
        }
        return DefSubclassProc(hwnd, message, wparam, lparam);
    }

    // Some versions of the control pass the wheel on to the parent instead of moving: move
    // it as the keyboard would, a line a notch, turning away from the user moving it down
    // the range, and notify the parent as the control does.
    void ApplyWheel(int delta) {
        wheel_remainder_ += delta;
        const int notches = wheel_remainder_ / WHEEL_DELTA;
        wheel_remainder_ %= WHEEL_DELTA;
        if (notches == 0) return;
        const int line = int(SendMessageA(hwnd_, TBM_GETLINESIZE, 0, 0));
        SendMessageA(hwnd_, TBM_SETPOS, TRUE, Position() - notches * line);
        const HWND parent = GetParent(hwnd_);
        const LPARAM from = reinterpret_cast<LPARAM>(hwnd_);
        SendMessageA(parent, WM_HSCROLL, notches > 0 ? TB_LINEUP : TB_LINEDOWN, from);
        SendMessageA(parent, WM_HSCROLL, TB_ENDTRACK, from);
    }

    int Position() const { return int(SendMessageA(hwnd_, TBM_GETPOS, 0, 0)); }

    HWND hwnd_ = nullptr;
    int wheel_remainder_ = 0;
    TrackBarEvents& events_;
    Window& parent_;
};

// The system's controls, made as the toolkit asks for them.
class SystemControls final : public NativeControls {
public:
    std::unique_ptr<Label> CreateLabel(Window& parent, const Bounds& bounds, TextAlignment alignment,
                                       LabelEvents& events) override {
        return std::make_unique<StaticLabel>(parent, bounds, alignment, events);
    }
    std::unique_ptr<TrackBar> CreateTrackBar(Window& parent, const Bounds& bounds, const TrackBarSettings& settings,
                                             TrackBarEvents& events) override {
        return std::make_unique<SystemTrackBar>(parent, bounds, settings, events);
    }
};

}  // namespace

NativeControls& win32::Controls() {
    static SystemControls controls;
    return controls;
}

}  // namespace orv::backend
