// The seam between the toolkit and a window system. Everything the toolkit needs from the
// platform goes through these calls, in the toolkit's own vocabulary: bounds in screen
// pixels, the component library's virtual-key codes (Messages.h) and modifier keys, named
// system colours, a typed record for size limits, window styles as intentions, the window
// system's own controls where it has them, and pointer events and requests for what the
// toolkit draws itself: its controls where the window system has none, and the frame of a
// window it cannot measure (X11's translucent ruler; see drawn/drawn_frame.h). Each
// backend translates from its own events into these and reports back through
// WindowEvents; the backend reports and carries out, the toolkit decides. A report may
// come at once (Win32 answers a move before the call returns) or later and different (an
// X server answers with ConfigureNotify, after the window manager has had its say): the
// form keeps what it asked for and takes each report as the truth. Failures of the window
// system throw backend::Error naming what failed.
//
// A backend keeps what it needs to speak to the window system: its connection and what it
// holds for it (the application's own window, window classes, atoms, its text service),
// from CreateApplicationWindow to CloseApplicationWindow, and for each window its handles,
// the style it was made with, its geometry and state as the window system last gave them
// (focus, minimised), what it has learnt of the window manager's ways with it, and where
// its exchanges with the window system stand (a request the window manager is still to
// answer, a drag asked for). What the program decides stays in the toolkit: a form's
// bounds, caption and opacity are told to the backend, and a native control reads its
// component's state (a label's text, a slider's range) from the component, which tells it
// of each change.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ShiftState.h"
#include "raster.h"

namespace orv::drawn {
class TextService;
}

namespace orv::backend {

// What the window system refused, and why.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Bounds {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Bounds&) const = default;
    // The same area as the drawing code names it, by its edges.
    raster::Rect Edges() const { return {left, top, left + width, top + height}; }
};

// How far a window's outer rectangle reaches past the frame the user sees, on each side:
// the invisible resize borders Windows 10 and 11 keep around a window. All zero where the
// window system shows the whole rectangle, or cannot tell.
struct FrameInsets {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const FrameInsets&) const = default;
};

// The frame the user sees of a window whose outer rectangle is `outer`, and back.
inline Bounds VisibleBounds(const Bounds& outer, const FrameInsets& borders) {
    return {outer.left + borders.left, outer.top + borders.top, outer.width - borders.left - borders.right,
            outer.height - borders.top - borders.bottom};
}
inline Bounds OuterBounds(const Bounds& visible, const FrameInsets& borders) {
    return {visible.left - borders.left, visible.top - borders.top, visible.width + borders.left + borders.right,
            visible.height + borders.top + borders.bottom};
}

// Who draws a window's frame and title bar: the window system, or the toolkit into the
// window itself (its own rectangle is then exactly its outer one).
enum class FrameOwner { WindowSystem, Toolkit };

// What a form asks of its window, as intentions; the toolkit decides them (TForm) and each
// backend carries them out in its own terms.
struct WindowStyle {
    std::string class_name;  // the form's class ("TForm1"), which names its kind of window
    bool resizable = true;   // a frame the user sizes; else a fixed one
    FrameOwner frame_owner = FrameOwner::WindowSystem;
    bool taskbar_entry = false;     // an entry of its own in the taskbar
    bool kept_above = false;        // above every window that is not
    bool constant_opacity = false;  // shown at one opacity as a whole (Window::SetAlpha)
    // The title bar's controls: the window menu (an icon where it has one), the close,
    // minimise and maximise buttons.
    bool window_menu = false, close_button = false, minimize_button = false, maximize_button = false;
    // What only Win32 has words for.
    struct Win32Part {
        bool dialog_frame = false;  // a dialog's border, without an icon (WS_EX_DLGMODALFRAME)
    } win32{};
};

class NativeControls;

// How the window system's own model differs, which the toolkit's decisions follow.
struct WindowSystemTraits {
    // The application has a window of its own that carries its one taskbar entry (Win32's
    // hidden owner window); where not, the forms the window system frames carry it.
    bool application_window_in_taskbar = true;
    // A frame the window system draws is known when the window is created (Win32); where a
    // window manager adds it later and tells its size afterwards (X11), a translucent form
    // draws its own frame, so that the rectangle it measures is exact from the start.
    bool frame_known_at_creation = true;
    // The window system's own label and slider (Win32's), which draw themselves and take
    // their input from it; none where it has no such controls (X11), and the toolkit then
    // draws them into the form's picture, with TextForDrawing, and feeds them the form's
    // input (drawn/drawn_controls.h).
    NativeControls* native_controls = nullptr;
};
WindowSystemTraits Traits();

// The limits of a window's outer size while the user drags its frame, and its size and
// place when maximised. Whoever asks (WindowEvents::QuerySizeLimits) fills in its defaults
// and the form may change them: the Win32 backend asks with the system's own values, the
// X11 backend with the screen's size and no limits to the drag, and reads only the drag's
// limits back (its window manager maximises by its own rules); the toolkit's frame asks
// for its own drags with no limits.
struct SizeLimits {
    struct Point {
        int x = 0, y = 0;
        bool operator==(const Point&) const = default;
    };
    Point max_size, max_position, min_track, max_track;
    bool operator==(const SizeLimits&) const = default;
};

enum class PointerButton { Left, Other };

// A press, release or motion of the pointer in a window.
struct PointerEvent {
    int x = 0, y = 0;            // in the window's content area (see Window::GetContentSize)
    int root_x = 0, root_y = 0;  // on the screen
    PointerButton button = PointerButton::Left;  // the one pressed or released
    std::uint32_t time = 0;      // the window system's time stamp of the event
    bool left_held = true;       // of a motion: the left button is down, as the window system says
};

// Where a press on a frame takes the window: the title bar moves it, an edge or corner
// sizes it from there.
enum class FrameGrip { Move, Left, Top, Right, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };

// The pointer's look over a window: the arrow, or the double arrow of an edge or corner.
enum class PointerShape { Arrow, Left, Top, Right, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };

// What became of asking the window system to move or size a window by the pointer.
enum class SystemDrag {
    Started,      // asked: the window manager follows the pointer until the button is released,
                  // unless it refuses after all (WindowEvents::SystemDragNotTaken)
    Unavailable,  // it cannot (it offers no such move, or there is none): the toolkit does it
    NotYet,       // not now (the pointer is held by another client, or the button is up): ask again
};

// What a window tells its form.
class WindowEvents {
public:
    // The window's outer rectangle and the size of its content area (Window::GetContentSize)
    // as the window system now has them.
    virtual void BoundsChanged(const Bounds& outer, int content_width, int content_height) = 0;
    // The form's picture of `area`, the part of the content area to show (what of it lies
    // on the screen, in content coordinates), handed to `blit`: the buffer covers exactly
    // that part, its first pixel at area's top-left corner. So what painting costs follows
    // the screen's size, whatever the window's.
    virtual void Paint(const raster::Rect& area, const std::function<void(const raster::PixelBuffer&)>& blit) = 0;
    // A key pressed or released in the window or, from_child, in one of its native
    // controls, before the control sees it. `key` is a virtual-key code; a form that sets
    // it to 0 has swallowed the key: neither the control nor the window system's default
    // handling (Alt+F4, the menu keys) gets it.
    virtual void KeyDown(std::uint16_t& key, vcl::TShiftState shift, bool from_child) = 0;
    virtual void KeyUp(std::uint16_t& key, vcl::TShiftState shift, bool from_child) = 0;
    // The pointer in the content area, for controls and a frame the toolkit draws; over a
    // native control that takes the pointer, the window system gives it to the control.
    // While the pointer is captured (Window::CapturePointer), every motion and release is
    // reported, wherever it is.
    virtual void PointerDown(const PointerEvent& e) = 0;
    virtual void PointerUp(const PointerEvent& e) = 0;
    virtual void PointerMoved(const PointerEvent& e) = 0;
    // The window manager has not taken the pointer for the move or size that
    // Window::BeginSystemDrag asked of it (Started; a window manager may list the request
    // and ignore it): a while after the request the pointer still comes to the window with
    // the button held, or has left the window held and nobody holds it, or the button came
    // up in the window before anybody took it. `now` is where the pointer is, in place of
    // that motion, or before that release, which is reported next.
    virtual void SystemDragNotTaken(const PointerEvent& now) = 0;
    // The wheel turned by `notches` at a position of the content area: positive away from
    // the user.
    virtual void Wheel(int x, int y, int notches) = 0;
    // The window became or stopped being the one that takes the keyboard.
    virtual void FocusChanged(bool focused) = 0;
    virtual void CloseRequested() = 0;
    // The user or the window manager minimised the window, or restored it.
    virtual void MinimizedChanged(bool minimized) = 0;
    // The size limits the window system is about to apply; true when the form answered,
    // and then no other handling adds to its answer.
    virtual bool QuerySizeLimits(SizeLimits& limits) = 0;
    // The window is about to move to a monitor of another density (pixels per inch): the
    // outer size it would take there. `width` and `height` come in as the size the window
    // system proposes.
    virtual void SizeForDensity(int pixels_per_inch, int& width, int& height) = 0;
    // The window now shows on a monitor of that density; `suggested` is where the window
    // system proposes its outer rectangle goes, at the size SizeForDensity gave.
    virtual void DensityChanged(int pixels_per_inch, const Bounds& suggested) = 0;

protected:
    ~WindowEvents() = default;
};

class ChildWindow;

class Window {
public:
    virtual ~Window() = default;
    // The outer rectangle as last reported by the window system.
    virtual Bounds GetBounds() const = 0;
    // Asks for a new outer rectangle; the answer comes through WindowEvents::BoundsChanged.
    virtual void SetBounds(const Bounds& outer) = 0;
    // The invisible borders around the frame the window shows now; none by default.
    virtual FrameInsets GetInvisibleBorders() const { return {}; }
    // The part of the window the form draws and gets pointer input in, in pixels: its client
    // area where the window system draws the frame, the whole window where the toolkit does.
    virtual void GetContentSize(int& width, int& height) const = 0;
    virtual void SetCaption(const std::string& text) = 0;
    virtual void SetAlpha(std::uint8_t alpha) = 0;
    virtual void Show(bool activate) = 0;
    virtual void Hide() = 0;
    // Minimize minimises a shown window and Restore brings back a minimised one; each does
    // nothing otherwise. A window without a taskbar entry may leave the screen instead (X11),
    // since it has no entry to come back from. Reported through MinimizedChanged.
    virtual void Minimize() = 0;
    virtual void Restore() = 0;
    // The child that takes the keyboard whenever the window is activated, where the window
    // system gives the keyboard to native controls itself; until set, none. Controls the
    // toolkit draws get their keys from the form instead.
    virtual void SetFocusChild(ChildWindow* child) = 0;
    virtual void Invalidate() = 0;

    // For a frame the toolkit draws (FrameOwner::Toolkit), which a window system that frames
    // every window itself (Win32) never has, so these do nothing there: the pointer's look
    // over the window; the window manager's move or size of the window from `grip`,
    // following the pointer from where the button went down (`press`); its cancel, where
    // the button came up before the window manager took the pointer; and every pointer
    // event to this window, for the toolkit's own move or size, until released (false when
    // the window system refused the pointer).
    virtual void SetPointerShape(PointerShape) {}
    virtual SystemDrag BeginSystemDrag(FrameGrip, const PointerEvent& /*press*/) {
        return SystemDrag::Unavailable;
    }
    virtual void CancelSystemDrag(const PointerEvent& /*release*/) {}
    virtual bool CapturePointer(std::uint32_t /*time*/) { return false; }
    virtual void ReleasePointer(std::uint32_t /*time*/) {}
};

// A native control inside a form window: the window system draws it and gives it its
// input itself. The toolkit places it, in the parent's client coordinates.
class ChildWindow {
public:
    virtual ~ChildWindow() = default;
    virtual void SetBounds(const Bounds& bounds) = 0;
};

struct FontSpec {
    std::string name;
    int height = 0;  // negative: character height in pixels
    bool bold = false, italic = false, underline = false, strike_out = false;
    // What only Win32 has words for.
    struct Win32Part {
        int charset = 1;  // the character set asked for; 1 is DEFAULT_CHARSET
    } win32{};
};

// A label's component, which holds its text.
class LabelEvents {
public:
    virtual const std::string& Text() const = 0;

protected:
    ~LabelEvents() = default;
};

// A line of text, centred or aligned at the top of its area, on a solid background. A
// native label's text is its window text, so tools that read windows can read it.
class Label : public ChildWindow {
public:
    // The component's text is another now.
    virtual void TextChanged() = 0;
    virtual void SetLook(const FontSpec& font, std::uint32_t text_rgb, std::uint32_t back_rgb) = 0;
};
enum class TextAlignment { Left, Right, Center };

// A slider's range and its position, always within it: the component holds it, and the
// component and the drawn slider share its clamping.
struct SliderRange {
    int min = 0, max = 10, position = 0;
    // A maximum below the minimum is raised to it; the position is kept within the range.
    void Set(int new_min, int new_max) {
        min = new_min, max = std::max(new_max, new_min);
        position = Clamped(position);
    }
    int Clamped(long long p) const { return int(std::clamp<long long>(p, min, max)); }
    bool operator==(const SliderRange&) const = default;
};

// What a slider is made with, besides its range.
struct TrackBarSettings {
    int frequency = 1, line_size = 1, page_size = 2, thumb_length = 20;
    int selection_start = 0, selection_end = 0;
    bool show_selection = true;
};

// The system's horizontal slider, ticks along the bottom.
class TrackBar : public ChildWindow {
public:
    // The component's range or position is another now, set by the program: followed
    // without a change notification.
    virtual void RangeChanged() = 0;
    virtual void SetThumbLength(int length) = 0;
};

// A slider's component, which holds its range and position.
class TrackBarEvents {
public:
    virtual const SliderRange& Range() const = 0;
    // The user moved the slider (mouse, keyboard or wheel) to a new position, within Range.
    virtual void PositionChanged(int position) = 0;

protected:
    ~TrackBarEvents() = default;
};

// The window system's own controls (WindowSystemTraits::native_controls), each made inside
// a form window at `bounds` of its client area, taking its component's state from `events`.
class NativeControls {
public:
    virtual std::unique_ptr<Label> CreateLabel(Window& parent, const Bounds& bounds, TextAlignment alignment,
                                               LabelEvents& events) = 0;
    virtual std::unique_ptr<TrackBar> CreateTrackBar(Window& parent, const Bounds& bounds,
                                                     const TrackBarSettings& settings, TrackBarEvents& events) = 0;

protected:
    ~NativeControls() = default;
};

enum class SystemColorRole { ButtonFace, WindowText };

// The application as a whole, as the window system knows it: its title, and the class its
// own window is of where it has one (see WindowSystemTraits).
struct ApplicationIdentity {
    std::string title;       // the program's name: the taskbar entry's text, the X resource name
    std::string class_name;  // "TApplication"
};
// Connects to the window system and makes what stands for the application as a whole:
// the window that carries its taskbar entry and owns every form (Win32), or the group its
// forms belong to (X11). `close_requested` runs when the window system asks the
// application as a whole to close (from its taskbar entry); X11 never does.
void CreateApplicationWindow(const ApplicationIdentity& application, std::function<void()> close_requested);
// Gives back everything CreateApplicationWindow and the forms took from the window system
// for the process: the application's window, the window classes, the connection. Called
// once, after every form window has been destroyed; also after CreateApplicationWindow
// failed part of the way.
void CloseApplicationWindow();
std::unique_ptr<Window> CreateFormWindow(const WindowStyle& style, const Bounds& outer, WindowEvents& events);
// The outer size of a window of `style` whose content area (Window::GetContentSize) is
// width x height, on a monitor of `pixels_per_inch` (the frame and title bar grow with the
// density). A window whose frame the toolkit draws is all content.
void OuterSizeForContent(const WindowStyle& style, int pixels_per_inch, int& width, int& height);
// The text service for what the toolkit draws itself (its controls, a frame), for the
// whole connection: always one where the window system has no native controls; none where
// it draws every text (Win32).
drawn::TextService* TextForDrawing();

// Puts plain text (UTF-8) on the system clipboard in place of what was there, for other
// programs to paste. Where the window system keeps it only while the program runs (X11,
// where the program itself serves it), it is handed at the close to a clipboard manager,
// where one runs. Throws Error where the window system refuses.
void SetClipboardText(const std::string& text);

// Dispatches events until Quit; `after_each_event` runs once each event has been handled.
void RunMessageLoop(const std::function<void()>& after_each_event);
void Quit();
void ShowError(const std::string& title, const std::string& text);

int ScreenWidth();
int ScreenHeight();
Bounds WorkArea();                      // of the primary monitor: the screen less the taskbar
Bounds MonitorAt(int x, int y);         // the monitor showing that point; the primary where none does
int PixelsPerInchAt(int x, int y);      // the density of the monitor showing that point (96 at 100 %)
std::uint32_t SystemColor(SystemColorRole role);  // 0x00RRGGBB
std::string ExecutableTitle();          // the file name the program was started as, without extension
// Data embedded in the program under a form's class name ("TForm1"), empty when missing.
std::string_view Resource(const std::string& name);

}  // namespace orv::backend
