// The title bar and sizing frame the toolkit draws around a form's client area, for a
// window system that gives a translucent window no frame it can measure (X11): its metrics
// at a density, which part of it a point is on and the pointer shape each part wants, its
// picture, and what a press on it becomes. Portable C++, no OS headers; text comes through
// the backend's TextService.
//
// A press on the title bar or an edge starts nothing until the pointer has moved past the
// drag threshold with the button held, so a click never moves or sizes the window. Then
// the window manager moves or sizes it where it can, following the pointer from where the
// press was; where it cannot (no window manager, or one without such moves), the frame does
// it itself: it captures the pointer and, at every motion, sets the bounds worked out from
// the bounds at the press and how far the pointer has gone, within the size limits, until
// the release. A window manager that was asked but never took the pointer (it lists such
// moves and ignores the request) leaves the drag to the frame the same way, from the press,
// once the backend reports it: the request is called off and the window catches up with the
// pointer.
#pragma once

#include <optional>
#include <string_view>

#include "Backend.h"
#include "drawn/text_service.h"
#include "raster.h"

namespace orv::drawn {

// The frame's sizes at a density: a border round the window, the title bar inside the top
// border with its caption indented, how far from a corner a press on an edge still takes
// the corner, and how far the pointer must move before a press becomes a drag (each scaled
// from 96 pixels per inch).
struct FrameMetrics {
    int border = 4, caption = 19, text_indent = 3, corner = 12, drag_threshold = 4;
    backend::FontSpec font{"Tahoma", -11, true};

    static FrameMetrics At(int pixels_per_inch);
    int ClientLeft() const { return border; }
    int ClientTop() const { return border + caption; }
    // The client area of a window width x height, in the window's coordinates (empty, at
    // the client's corner, when the window is smaller than its frame).
    raster::Rect ClientRect(int width, int height) const;
    // The window's size for a client area of width x height.
    void AddFrame(int& width, int& height) const { width += 2 * border, height += 2 * border + caption; }
};

// The part of a window width x height that the point (x, y) is on: a grip of the frame,
// or none in the client area.
std::optional<backend::FrameGrip> HitTest(const FrameMetrics& m, int x, int y, int width, int height);
backend::PointerShape ShapeFor(std::optional<backend::FrameGrip> grip);

// Where a window that had `start` at the press goes when the pointer has moved by (dx, dy)
// from `grip`: moved, or sized from that edge or corner with the opposite ones kept, its
// size within min..max.
backend::Bounds DraggedBounds(backend::FrameGrip grip, const backend::Bounds& start, int dx, int dy,
                              backend::SizeLimits::Point min, backend::SizeLimits::Point max);

// The frame and title bar of a window width x height with `caption`, drawn into `target`
// (the window's picture), leaving the client area alone. `text` may be null: no caption then.
void DrawFrame(const raster::Surface& target, const FrameMetrics& m, int width, int height, std::string_view caption,
               TextService* text);

class Frame {
public:
    // What the frame asks of the form it belongs to, for its own moves and sizes.
    class Owner {
    public:
        virtual backend::Bounds FrameBounds() const = 0;  // the window's outer bounds now
        virtual void DragTo(const backend::Bounds& outer) = 0;
        // The smallest and largest outer sizes the user may drag the frame to.
        virtual void DragLimits(backend::SizeLimits::Point& min, backend::SizeLimits::Point& max) = 0;

    protected:
        ~Owner() = default;
    };

    Frame(backend::Window& window, Owner& owner, int pixels_per_inch);
    void SetDensity(int pixels_per_inch) { metrics_ = FrameMetrics::At(pixels_per_inch); }
    const FrameMetrics& Metrics() const { return metrics_; }

    // The pointer in the window (width x height); true when the event was the frame's and
    // not the client area's.
    bool PointerDown(const backend::PointerEvent& e, int width, int height);
    bool PointerMoved(const backend::PointerEvent& e, int width, int height);
    bool PointerUp(const backend::PointerEvent& e);
    // The window manager did not take the drag it was asked for (WindowEvents::SystemDragNotTaken).
    void SystemDragNotTaken(const backend::PointerEvent& now);

private:
    enum class State { Idle, Pressed, WindowManagerDrag, OwnDrag };
    void StartDrag(const backend::PointerEvent& now);
    void StartOwnDrag(const backend::PointerEvent& now);
    void ShowShape(backend::PointerShape shape);

    backend::Window& window_;
    Owner& owner_;
    FrameMetrics metrics_;
    State state_ = State::Idle;
    backend::FrameGrip grip_ = backend::FrameGrip::Move;
    backend::PointerEvent press_;
    backend::Bounds start_;  // the window's bounds at the press
    backend::SizeLimits::Point min_, max_;  // the outer sizes the frame's own drag keeps within
    backend::PointerShape shape_ = backend::PointerShape::Arrow;
};

}  // namespace orv::drawn
