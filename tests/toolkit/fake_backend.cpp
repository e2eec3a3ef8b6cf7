// The fake window system behind Backend.h, for native tests.
#include "fake_backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace orv::fake {

namespace {

// Gives what the frame adds to the content in total, both sides together, and not the width of one
// edge. A window that cannot be resized gets the dialog frame.
void FrameOf(const backend::WindowStyle& style, int& w, int& h) {
    if (style.frame_owner == backend::FrameOwner::Toolkit) {  // all of the window is content
        w = h = 0;
        return;
    }
    const bool dialog = !style.resizable;
    w = dialog ? kDialogFrameWidth : kSizeableFrameWidth;
    h = dialog ? kDialogFrameHeight : kSizeableFrameHeight;
}

// An outer size smaller than the frame gives a content size of 0, never a negative one.
void ContentSizeOf(const backend::WindowStyle& style, const backend::Bounds& outer, int& width, int& height) {
    int fw = 0, fh = 0;
    FrameOf(style, fw, fh);
    width = std::max(0, outer.width - fw);
    height = std::max(0, outer.height - fh);
}

}  // namespace

// Built on first use, so code that runs during static initialisation can reach it too. The object
// stays the same for the whole run; only its contents are replaced between tests.
Desktop& desktop() {
    static Desktop d;
    return d;
}

// Whatever a test left on the desktop (its settings, its log, the user's session) is gone
// when the next one starts.
class FreshDesktopForEachTest : public testing::EmptyTestEventListener {
    // googletest calls this before it constructs the test's fixture, so what a fixture sets on the
    // desktop is kept for its test.
    void OnTestStart(const testing::TestInfo&) override { desktop() = Desktop{}; }
};
// The variable exists so that its initialiser runs before main and registers the listener.
// googletest takes ownership of the appended listener and deletes it.
const bool fresh_desktop_for_each_test = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new FreshDesktopForEachTest);
    return true;
}();

// Windows are listed in the order they were created, so with several of one class this is the
// oldest still alive. Gives null when there is none.
FakeWindow* Desktop::Find(const std::string& class_name) const {
    for (FakeWindow* w : windows)
        if (w->style.class_name == class_name) return w;
    return nullptr;
}

// The desktop holds a plain pointer to the window, which the destructor takes out again. Creation
// reports no bounds; the first report comes from SetBounds.
FakeWindow::FakeWindow(const backend::WindowStyle& s, const backend::Bounds& outer, backend::WindowEvents& e)
    : style(s), bounds(outer), events(e) {
    desktop().windows.push_back(this);
}

FakeWindow::~FakeWindow() {
    desktop().log.push_back("destroy " + caption);
    std::erase(desktop().windows, this);
}

// The hook runs before the window counts as visible, so a test can look at the state just before
// it appears.
void FakeWindow::Show(bool) {
    if (desktop().showing) desktop().showing(*this);
    visible = true;
}

void FakeWindow::Hide() {
    visible = false;
    desktop().log.push_back("hide " + caption);
}

// Goes through a copy of the list, because a handler may create a window and so change the list
// during the loop. The inner loop runs until the queue is empty, so reports that a handler adds to
// its own window are delivered as well.
void Desktop::DeliverReports() {
    for (FakeWindow* w : std::vector<FakeWindow*>(windows))
        while (!w->pending_reports.empty()) w->DeliverOldestReport();
}

// The manage hook can put the window elsewhere than asked, as a window manager may. The new bounds
// hold at once even when the report is queued, so until delivery the window is ahead of what its
// events have told.
void FakeWindow::SetBounds(const backend::Bounds& outer) {
    bounds = desktop().manage ? desktop().manage(outer) : outer;
    if (desktop().late_reports) pending_reports.push_back(bounds);
    else Report(bounds);
}

// Taken off the queue before it is reported, so a handler that calls SetBounds or delivers further
// reports does not meet the same one again.
void FakeWindow::DeliverOldestReport() {
    if (pending_reports.empty()) return;
    const backend::Bounds oldest = pending_reports.front();
    pending_reports.erase(pending_reports.begin());
    Report(oldest);
}

backend::FrameInsets FakeWindow::GetInvisibleBorders() const {
    return style.resizable ? desktop().sizeable_borders : desktop().dialog_borders;
}

// The content size is worked out from the reported bounds, not the current ones, so a late report
// stays consistent in itself even if the window has changed size since.
void FakeWindow::Report(const backend::Bounds& reported) {
    int cw = 0, ch = 0;
    ContentSizeOf(style, reported, cw, ch);
    events.BoundsChanged(reported, cw, ch);
}

void FakeWindow::GetContentSize(int& width, int& height) const { ContentSizeOf(style, bounds, width, height); }

// The handler may first replace the suggested size; the position stays as suggested. The window's
// own bounds are not touched here, so they change only if a handler sets them.
void FakeWindow::MoveToDensity(int pixels_per_inch, const backend::Bounds& suggested) {
    int width = suggested.width, height = suggested.height;
    events.SizeForDensity(pixels_per_inch, width, height);
    events.DensityChanged(pixels_per_inch, {suggested.left, suggested.top, width, height});
}

std::uint16_t FakeWindow::PressKey(std::uint16_t key, vcl::TShiftState shift, bool in_child) {
    events.KeyDown(key, shift, in_child);
    return key;
}

void FakeWindow::ReleaseKey(std::uint16_t key, vcl::TShiftState shift, bool in_child) {
    events.KeyUp(key, shift, in_child);
}

void FakeWindow::SetPointerShape(backend::PointerShape shape) {
    requests.push_back("shape " + std::to_string(int(shape)));
}

// Only notes the request; how the drag turns out is what the test put in system_drag. The grip is
// logged as its enum number, so reordering the enum changes the expected texts.
backend::SystemDrag FakeWindow::BeginSystemDrag(backend::FrameGrip grip, const backend::PointerEvent& press) {
    requests.push_back("system drag " + std::to_string(int(grip)) + " " + std::to_string(press.root_x) + "," +
                       std::to_string(press.root_y));
    return desktop().system_drag;
}

bool FakeWindow::CapturePointer(std::uint32_t) {
    requests.push_back("capture");
    return desktop().pointer_capturable;
}

backend::PointerEvent FakeWindow::PointerAt(int x, int y, backend::PointerButton button) const {
    int fw = 0, fh = 0;
    FrameOf(style, fw, fh);  // the content area lies inside the frame, the title bar above it
    // Takes the side and bottom borders as equal, half the frame's width each, and leaves the rest
    // of its height to the top. A frame of 16 by 39 in all would put the content 8 from the left
    // and 31 from the top.
    const int left = bounds.left + fw / 2, top = bounds.top + fh - fw / 2;
    return {x, y, left + x, top + y, button, time_};
}

void FakeWindow::Press(int x, int y, backend::PointerButton button) {
    // Time advances by one before each pointer event, so no two events from one window carry the
    // same time.
    ++time_;
    events.PointerDown(PointerAt(x, y, button));
}

void FakeWindow::Move(int x, int y, bool left_held) {
    ++time_;
    backend::PointerEvent e = PointerAt(x, y, backend::PointerButton::Left);
    e.left_held = left_held;
    events.PointerMoved(e);
}

void FakeWindow::DragNotTaken(int x, int y) {
    ++time_;
    events.SystemDragNotTaken(PointerAt(x, y, backend::PointerButton::Left));
}

void FakeWindow::Release(int x, int y, backend::PointerButton button) {
    ++time_;
    events.PointerUp(PointerAt(x, y, button));
}

void FakeWindow::Minimize() {
    // A hidden or already minimised window gets no event, so handlers hear only of real changes.
    if (visible && !minimized) UserMinimises(true);
}

void FakeWindow::Restore() {
    if (minimized) UserMinimises(false);
}

void FakeWindow::UserMinimises(bool minimise) {
    // Set before the event, so a handler that asks the window finds the new state.
    minimized = minimise;
    events.MinimizedChanged(minimise);
}

raster::PixelBuffer FakeWindow::Paint() {
    int width = 0, height = 0;
    GetContentSize(width, height);
    return Paint({0, 0, width, height});
}

raster::PixelBuffer FakeWindow::Paint(const raster::Rect& area) {
    // The picture is copied inside the callback, as the buffer belongs to the painter. If nothing
    // is painted, an empty buffer is returned.
    raster::PixelBuffer copy;
    events.Paint(area, [&copy](const raster::PixelBuffer& b) { copy = b; });
    return copy;
}

// Asks for the range during construction, so the events object must be able to answer by then.
FakeTrackBar::FakeTrackBar(const backend::TrackBarSettings& s, backend::TrackBarEvents& e)
    : settings(s), events(e), range(e.Range()) {
    desktop().track_bars.push_back(this);
}

void FakeTrackBar::RangeChanged() {
    range = events.Range();
    ++range_changes;
}

FakeTrackBar::~FakeTrackBar() { std::erase(desktop().track_bars, this); }

// Clamps first, so with 10..255 a move to 300 is told as 255. It is told even when the position is
// the one it already had.
void FakeTrackBar::UserMoves(int position) {
    range.position = range.Clamped(position);
    events.PositionChanged(range.position);
}

// A font height may be negative, so its absolute value is used: -21 gives 21 above the baseline
// and 21 / 4 = 5 below.
drawn::TextMetrics FakeText::Measure(const backend::FontSpec& font, std::string_view utf8) {
    const int height = std::abs(font.height);
    return {int(utf8.size()) * 7, height, height / 4};
}

void FakeText::Draw(const raster::Surface&, const raster::Rect& clip, const backend::FontSpec& font,
                    std::string_view utf8, int x, int baseline, std::uint32_t rgb) {
    // With a fault set the call throws before anything is recorded, so a failed draw leaves no
    // entry.
    if (!fault.empty()) throw backend::Error(fault);
    drawn.push_back({std::string(utf8), clip, x, baseline, rgb, font});
}

namespace {

struct FakeControls final : backend::NativeControls {
    std::unique_ptr<backend::Label> CreateLabel(backend::Window& parent, const backend::Bounds& bounds,
                                                backend::TextAlignment, backend::LabelEvents& events) override {
        auto label = std::make_unique<FakeLabel>(events);
        label->bounds = bounds;
        // The cast relies on CreateFormWindow making nothing but fake windows. The parent keeps a
        // plain pointer for tests to find the label by, while the caller owns it.
        static_cast<FakeWindow&>(parent).children.push_back(label.get());
        return label;
    }
    std::unique_ptr<backend::TrackBar> CreateTrackBar(backend::Window& parent, const backend::Bounds& bounds,
                                                      const backend::TrackBarSettings& settings,
                                                      backend::TrackBarEvents& events) override {
        auto bar = std::make_unique<FakeTrackBar>(settings, events);
        bar->bounds = bounds;
        static_cast<FakeWindow&>(parent).children.push_back(bar.get());
        return bar;
    }
};

}  // namespace

backend::NativeControls& NativeControls() {
    static FakeControls controls;
    return controls;
}

}  // namespace orv::fake

namespace orv::backend {

using fake::desktop;

void CreateApplicationWindow(const ApplicationIdentity& application, std::function<void()>) {
    desktop().application = application;
    desktop().quit = false;
    desktop().log.push_back("open");
}
void CloseApplicationWindow() { desktop().log.push_back("close"); }

WindowSystemTraits Traits() { return desktop().traits; }

std::unique_ptr<Window> CreateFormWindow(const WindowStyle& style, const Bounds& outer, WindowEvents& events) {
    return std::make_unique<fake::FakeWindow>(style, outer, events);
}

// Null when the traits choose native controls, as there is then no text for the toolkit to draw.
drawn::TextService* TextForDrawing() { return desktop().traits.native_controls ? nullptr : &desktop().text; }

// The reverse of ContentSizeOf: it adds the same frame that one takes off. The density is ignored,
// so the frame is equally large at each.
void OuterSizeForContent(const WindowStyle& style, int, int& width, int& height) {
    int fw = 0, fh = 0;
    fake::FrameOf(style, fw, fh);
    width += fw, height += fh;
}

void RunMessageLoop(const std::function<void()>& after_each_event) {
    ++desktop().loops_run;
    desktop().after_each_event = after_each_event;
    // The session is taken off the desktop before it runs, so a loop started inside it does not
    // run it again. The loop lasts as long as the session does and returns at once when there is
    // none.
    if (desktop().session) std::exchange(desktop().session, nullptr)();
    desktop().after_each_event = nullptr;
}
// Only raises a flag; the session has to look at it and return for the loop to end.
void Quit() { desktop().quit = true; }
void SetClipboardText(const std::string& text) { desktop().clipboard.push_back(text); }
void ShowError(const std::string&, const std::string& text) { desktop().errors.push_back(text); }
int ScreenWidth() { return desktop().screen_width; }
int ScreenHeight() { return desktop().screen_height; }
Bounds WorkArea() { return desktop().work_area; }
// There is one monitor with its corner at 0,0, whatever point is asked about.
Bounds MonitorAt(int, int) { return {0, 0, desktop().screen_width, desktop().screen_height}; }
int PixelsPerInchAt(int, int) { return desktop().pixels_per_inch; }
std::uint32_t SystemColor(SystemColorRole role) { return role == SystemColorRole::ButtonFace ? 0xf0f0f0 : 0x000000; }
std::string ExecutableTitle() { return "Orvanthelix"; }

// An unknown name gives an empty view. The view points into the desktop's own store, so it must
// not be kept beyond the test, when that store is replaced.
std::string_view Resource(const std::string& name) {
    const auto it = desktop().resources.find(name);
    return it == desktop().resources.end() ? std::string_view{} : std::string_view(it->second);
}

}  // namespace orv::backend
