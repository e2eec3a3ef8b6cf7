// The seam between the toolkit and the window system. Everything the toolkit needs from
// the platform goes through these few calls, and the platform reports back through
// WindowEvents: the backend turns window-system events into calls on the toolkit and
// keeps no program state of its own. The Win32 backend lives in win32/.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "raster.h"

namespace orv::backend {

struct Bounds {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Bounds&) const = default;
};

enum class Frame { Sizeable, Dialog };

struct WindowStyle {
    std::string class_name;  // also the window-system class, e.g. "TForm1"
    Frame frame = Frame::Sizeable;
    bool system_menu = true;  // with it, the caption's icon or close button
    bool minimize_box = false;
    bool maximize_box = false;
    bool topmost = false;
    bool layered = false;  // drawn with one constant opacity
};

enum ShiftBits : unsigned { kShift = 1, kAlt = 2, kCtrl = 4 };

// What a window tells its form.
class WindowEvents {
public:
    virtual void BoundsChanged(const Bounds& outer, int client_width, int client_height) = 0;
    virtual void Paint(const std::function<void(const raster::PixelBuffer&)>& blit) = 0;
    // A key released in the window or, from_child, in one of its controls, before the control sees it.
    virtual void KeyUp(std::uint16_t& key, unsigned shift, bool from_child) = 0;
    virtual void CloseRequested() = 0;
    // A message the form may answer itself; true means the default handling is skipped.
    virtual bool Message(unsigned id, void* data) = 0;
    // The window is about to move to a monitor of another density (pixels per inch): the
    // outer size it would take there. `width` and `height` come in as the size the window
    // system proposes.
    virtual void SizeForDensity(int pixels_per_inch, int& width, int& height) = 0;
    // The window now shows on a monitor of that density; `suggested` is where the window
    // system proposes it goes, at the size SizeForDensity gave.
    virtual void DensityChanged(int pixels_per_inch, const Bounds& suggested) = 0;

protected:
    ~WindowEvents() = default;
};

class Window {
public:
    virtual ~Window() = default;
    virtual Bounds GetBounds() const = 0;
    virtual void SetBounds(const Bounds& outer) = 0;
    virtual void GetClientSize(int& width, int& height) const = 0;
    virtual void SetCaption(const std::string& text) = 0;
    virtual void SetAlpha(std::uint8_t alpha) = 0;
    virtual void Show(bool activate) = 0;
    virtual void Hide() = 0;
    virtual void Invalidate() = 0;
};

// A native control inside a form window.
class ChildWindow {
public:
    virtual ~ChildWindow() = default;
    virtual void SetBounds(const Bounds& bounds) = 0;  // in the parent's client coordinates
};

struct FontSpec {
    std::string name;
    int height = 0;  // negative: character height in pixels
    bool bold = false, italic = false, underline = false, strike_out = false;
};

// A line of text, centred or aligned at the top of its area, on a solid background. The
// text is the control's window text, so tools that read windows can read it.
class Label : public ChildWindow {
public:
    virtual void SetText(const std::string& text) = 0;
    virtual void SetLook(const FontSpec& font, std::uint32_t text_rgb, std::uint32_t back_rgb) = 0;
};
enum class TextAlignment { Left, Right, Center };

struct TrackBarSettings {
    int min = 0, max = 10, position = 0;
    int frequency = 1, line_size = 1, page_size = 2, thumb_length = 20;
    int selection_start = 0, selection_end = 0;
    bool show_selection = true;
};

// The system's horizontal slider, ticks along the bottom.
class TrackBar : public ChildWindow {
public:
    virtual void SetPosition(int position) = 0;  // no change notification
    virtual int GetPosition() const = 0;
    virtual void SetRange(int min, int max) = 0;
    virtual void SetThumbLength(int length) = 0;
};

class TrackBarEvents {
public:
    // The user moved the slider (mouse, keyboard or wheel) to a new position.
    virtual void PositionChanged(int position) = 0;

protected:
    ~TrackBarEvents() = default;
};

// The application's own hidden window: the one taskbar entry, owner of every form.
// `close_requested` runs when it is asked to close (from the taskbar).
void CreateApplicationWindow(const std::string& title, std::function<void()> close_requested);
std::unique_ptr<Window> CreateFormWindow(const WindowStyle& style, const Bounds& outer, WindowEvents& events);
std::unique_ptr<Label> CreateLabel(Window& parent, const Bounds& bounds, TextAlignment alignment);
// The track bar takes the keyboard focus whenever its window is activated.
std::unique_ptr<TrackBar> CreateTrackBar(Window& parent, const Bounds& bounds, const TrackBarSettings& settings,
                                         TrackBarEvents& events);
// The outer size of a window of `style` whose client area is width x height, on a monitor
// of `pixels_per_inch` (the frame and title bar grow with the density).
void OuterSizeForClient(const WindowStyle& style, int pixels_per_inch, int& width, int& height);

void RunMessageLoop();   // until Quit
void Quit();
void ShowError(const std::string& title, const std::string& text);

int ScreenWidth();
int ScreenHeight();
Bounds WorkArea();                      // of the primary monitor: the screen less the taskbar
int PixelsPerInchAt(int x, int y);      // the density of the monitor showing that point (96 at 100 %)
std::uint32_t SystemColor(int index);   // 0x00BBGGRR
std::string ExecutableTitle();          // the executable's file name without extension
std::string_view Resource(const std::string& name);  // embedded data, empty when missing

}  // namespace orv::backend
