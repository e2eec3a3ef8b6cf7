// An in-memory window system for native tests of the toolkit and the program's units:
// windows keep their bounds, captions and opacity and report size changes back, at once
// as Win32 does or, with late_reports, only when the test delivers them, as an X server
// does; tests play the user by calling the events directly, in the session the message
// loop runs. Its controls are native ones, as on Win32, or, where a test takes them away
// (WithoutNativeControls, as on X11), the toolkit draws them with the fake's text. Every
// test starts on a desktop of its own, as the fake is before any test.
#pragma once

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "Backend.h"
#include "drawn/text_service.h"

namespace orv::backend {
// "left,top widthxheight" in the tests' messages.
inline void PrintTo(const Bounds& b, std::ostream* os) {
    *os << b.left << "," << b.top << " " << b.width << "x" << b.height;
}
}  // namespace orv::backend

namespace orv::fake {

struct FakeWindow;
struct FakeTrackBar;

// The fake's native label and slider (FakeLabel, FakeTrackBar).
backend::NativeControls& NativeControls();

// Text 7 pixels a character, as high above the baseline as the font's height and a
// quarter of that below, that paints nothing and records what it was asked to draw, in
// order; or fails as FreeType can, where `fault` is set.
struct FakeText : drawn::TextService {
    struct Drawn {
        std::string text;
        raster::Rect clip;
        int x = 0, baseline = 0;
        std::uint32_t rgb = 0;
        backend::FontSpec font;
    };
    drawn::TextMetrics Measure(const backend::FontSpec& font, std::string_view utf8) override;
    void Draw(const raster::Surface& target, const raster::Rect& clip, const backend::FontSpec& font,
              std::string_view utf8, int x, int baseline, std::uint32_t rgb) override;
    std::vector<Drawn> drawn;
    std::string fault;
};

struct Desktop {
    int screen_width = 1920, screen_height = 1080;
    backend::Bounds work_area{0, 0, 1920, 1040};
    int pixels_per_inch = 96;  // of every monitor
    // The invisible borders around windows of each frame, as Windows 10 and 11 keep them;
    // none by default, as on Windows 7 and under Wine.
    backend::FrameInsets sizeable_borders, dialog_borders;
    // Win32's model by default: an application window with the taskbar entry, frames known
    // at once, native controls.
    backend::WindowSystemTraits traits{.native_controls = &NativeControls()};
    // The text the toolkit draws with, where the window system has no controls of its own
    // (TextForDrawing); none otherwise, as on Win32.
    FakeText text;
    // Bounds asked for are reported only when the test delivers them, one report for each
    // request in order as an X server sends them, after the window manager (`manage`, when
    // set) has had its say about them.
    bool late_reports = false;
    std::function<backend::Bounds(const backend::Bounds& asked)> manage;
    // What the window manager answers when asked to move or size a window by the pointer.
    backend::SystemDrag system_drag = backend::SystemDrag::Started;
    bool pointer_capturable = true;  // false: another client holds the pointer
    std::map<std::string, std::string> resources;
    std::vector<FakeWindow*> windows;
    std::vector<FakeTrackBar*> track_bars;
    backend::ApplicationIdentity application;
    std::vector<std::string> errors;
    // The texts put on the clipboard, oldest first.
    std::vector<std::string> clipboard;
    // Runs as a window is shown; it may throw backend::Error, as a window system that refuses.
    std::function<void(FakeWindow&)> showing;
    bool quit = false;  // since the application window was created
    int loops_run = 0;
    // What the user does while the message loop runs: the loop runs it once, then ends as
    // though the user had ended the program.
    std::function<void()> session;
    std::function<void()> after_each_event;  // what the loop runs once an event is handled, while it runs
    // How the application opened, its windows went and the application closed, in order:
    // "open", "hide CAPTION", "destroy CAPTION", "close".
    std::vector<std::string> log;

    FakeWindow* Find(const std::string& class_name) const;
    void DeliverReports();  // every window's, each request's in turn
    // X11's model for controls: none of the window system's own, the toolkit draws them.
    void WithoutNativeControls() { traits.native_controls = nullptr; }
};

Desktop& desktop();

struct FakeWindow : backend::Window {
    FakeWindow(const backend::WindowStyle& style, const backend::Bounds& outer, backend::WindowEvents& events);
    ~FakeWindow() override;

    backend::Bounds GetBounds() const override { return bounds; }
    void SetBounds(const backend::Bounds& outer) override;
    backend::FrameInsets GetInvisibleBorders() const override;
    void GetContentSize(int& width, int& height) const override;
    void SetCaption(const std::string& text) override { caption = text; }
    void SetAlpha(std::uint8_t a) override { alpha = a, alpha_set = true; }
    void Show(bool) override;
    void Hide() override;
    // Minimised and restored at once, and reported, as on Win32.
    void Minimize() override;
    void Restore() override;
    void SetFocusChild(backend::ChildWindow* child) override { focus_child = child; }
    void Invalidate() override {}
    // Each logged in `requests`: "shape N", "system drag GRIP X,Y", "cancel", "capture", "release".
    void SetPointerShape(backend::PointerShape shape) override;
    backend::SystemDrag BeginSystemDrag(backend::FrameGrip grip, const backend::PointerEvent& press) override;
    void CancelSystemDrag(const backend::PointerEvent&) override { requests.push_back("cancel"); }
    bool CapturePointer(std::uint32_t) override;
    void ReleasePointer(std::uint32_t) override { requests.push_back("release"); }

    // The user's side. A key pressed comes back as the form left it: 0 when swallowed.
    std::uint16_t PressKey(std::uint16_t key, vcl::TShiftState shift = {}, bool in_child = false);
    void ReleaseKey(std::uint16_t key, vcl::TShiftState shift = {}, bool in_child = false);
    // The pointer, at a point of the content area; the screen position follows the window's.
    void Press(int x, int y, backend::PointerButton button = backend::PointerButton::Left);
    void Move(int x, int y, bool left_held = true);
    void Release(int x, int y, backend::PointerButton button = backend::PointerButton::Left);
    // The pointer still at a point of the content area, held, once the window manager asked
    // for a drag has left it alone for a while.
    void DragNotTaken(int x, int y);
    // The user minimises or restores the window through the window system.
    void UserMinimises(bool minimise);
    void PressClose() { events.CloseRequested(); }
    // The user drags the window onto a monitor of another density: the system asks the
    // size for it, then proposes `suggested` moved there at that size.
    void MoveToDensity(int pixels_per_inch, const backend::Bounds& suggested);
    raster::PixelBuffer Paint();                         // the whole content area
    raster::PixelBuffer Paint(const raster::Rect& area);  // a part of it, as a screen shows it

    // The oldest request's report, where one is still to come.
    void DeliverOldestReport();
    void Report(const backend::Bounds& reported);

    backend::WindowStyle style;
    backend::Bounds bounds;
    std::vector<backend::Bounds> pending_reports;  // oldest first
    backend::WindowEvents& events;
    std::string caption;
    std::uint8_t alpha = 255;
    bool alpha_set = false, visible = false, minimized = false;
    std::vector<backend::ChildWindow*> children;
    backend::ChildWindow* focus_child = nullptr;
    std::vector<std::string> requests;

private:
    backend::PointerEvent PointerAt(int x, int y, backend::PointerButton button) const;
    std::uint32_t time_ = 0;
};

// The native controls, as on Win32: each takes its component's text or range when made and
// when told of a change, and holds it as the window system would; the window system gives
// them their input, which the form never routes to them.
struct FakeTrackBar : backend::TrackBar {
    FakeTrackBar(const backend::TrackBarSettings& s, backend::TrackBarEvents& e);
    ~FakeTrackBar() override;
    void SetBounds(const backend::Bounds& b) override { bounds = b; }
    void RangeChanged() override;
    void SetThumbLength(int length) override { settings.thumb_length = length; }
    // The user drags the thumb or presses a key: the control clamps, then notifies.
    void UserMoves(int position);

    backend::TrackBarSettings settings;
    backend::TrackBarEvents& events;
    backend::Bounds bounds;
    backend::SliderRange range;  // as the control shows it
    int range_changes = 0;       // how often it was told of a change
};

struct FakeLabel : backend::Label {
    explicit FakeLabel(backend::LabelEvents& e) : events(e), text(e.Text()) {}
    void SetBounds(const backend::Bounds& b) override { bounds = b; }
    void TextChanged() override { text = events.Text(), ++text_changes; }
    void SetLook(const backend::FontSpec& f, std::uint32_t, std::uint32_t) override { font = f; }
    backend::LabelEvents& events;
    backend::Bounds bounds;
    std::string text;  // as the control shows it
    int text_changes = 0;
    backend::FontSpec font;
};

// Frame sizes of the fake system, the same at every density: outer = client + frame.
constexpr int kSizeableFrameWidth = 8, kSizeableFrameHeight = 27;
constexpr int kDialogFrameWidth = 6, kDialogFrameHeight = 25;

}  // namespace orv::fake
