// The frame the toolkit draws: metrics, hit test, picture, and presses turned into moves and
// sizes (see drawn_frame.h).
#include "drawn/drawn_frame.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>

#include "mul_div.h"

namespace orv::drawn {

using backend::FrameGrip;
using backend::PointerShape;
using raster::Rect;

namespace {

constexpr std::uint32_t kFrameColour = 0xD4D0C8, kFrameShadow = 0x808080;
constexpr std::uint32_t kCaptionColour = 0x808080, kCaptionText = 0xFFFFFF;
constexpr int kDesignPpi = 96;

// The window's size along one axis when its far edge (grow = +1) or near edge (grow = -1)
// has moved by delta, within lo..hi, and how far its near edge moves with it.
struct Span {
    int start, length;
};
Span Dragged(Span s, int grow, int delta, int lo, int hi) {
    if (grow == 0) return s;
    const long long wanted = (long long)s.length + (long long)grow * delta;
    const int length = int(std::clamp<long long>(wanted, lo, std::max(lo, hi)));
    return {grow < 0 ? int(std::clamp<long long>((long long)s.start + s.length - length, INT_MIN, INT_MAX)) : s.start,
            length};
}

}  // namespace

FrameMetrics FrameMetrics::At(int pixels_per_inch) {
    FrameMetrics m;
    if (pixels_per_inch <= 0 || pixels_per_inch == kDesignPpi) return m;
    const auto scaled = [&](int v) { return std::max(1, mul_div(v, pixels_per_inch, kDesignPpi)); };
    m.border = scaled(m.border), m.caption = scaled(m.caption), m.text_indent = scaled(m.text_indent);
    m.corner = scaled(m.corner);
    m.drag_threshold = scaled(m.drag_threshold);
    m.font.height = -scaled(-m.font.height);
    return m;
}

Rect FrameMetrics::ClientRect(int width, int height) const {
    const int w = std::max(0, width - 2 * border), h = std::max(0, height - 2 * border - caption);
    return {ClientLeft(), ClientTop(), ClientLeft() + w, ClientTop() + h};
}

std::optional<FrameGrip> HitTest(const FrameMetrics& m, int x, int y, int width, int height) {
    const int b = m.border, c = m.corner;
    const bool left = x < b, right = x >= width - b, top = y < b, bottom = y >= height - b;
    const bool near_left = x < c, near_right = x >= width - c, near_top = y < c, near_bottom = y >= height - c;
    if ((top && near_left) || (left && near_top)) return FrameGrip::TopLeft;
    if ((top && near_right) || (right && near_top)) return FrameGrip::TopRight;
    if ((bottom && near_left) || (left && near_bottom)) return FrameGrip::BottomLeft;
    if ((bottom && near_right) || (right && near_bottom)) return FrameGrip::BottomRight;
    if (top) return FrameGrip::Top;
    if (bottom) return FrameGrip::Bottom;
    if (left) return FrameGrip::Left;
    if (right) return FrameGrip::Right;
    if (y < m.ClientTop()) return FrameGrip::Move;
    return std::nullopt;
}

PointerShape ShapeFor(std::optional<FrameGrip> grip) {
    if (!grip) return PointerShape::Arrow;
    switch (*grip) {
        case FrameGrip::Move: return PointerShape::Arrow;
        case FrameGrip::Left: return PointerShape::Left;
        case FrameGrip::Top: return PointerShape::Top;
        case FrameGrip::Right: return PointerShape::Right;
        case FrameGrip::Bottom: return PointerShape::Bottom;
        case FrameGrip::TopLeft: return PointerShape::TopLeft;
        case FrameGrip::TopRight: return PointerShape::TopRight;
        case FrameGrip::BottomLeft: return PointerShape::BottomLeft;
        case FrameGrip::BottomRight: return PointerShape::BottomRight;
    }
    return PointerShape::Arrow;
}

backend::Bounds DraggedBounds(FrameGrip grip, const backend::Bounds& start, int dx, int dy,
                              backend::SizeLimits::Point min, backend::SizeLimits::Point max) {
    if (grip == FrameGrip::Move) {
        const auto moved = [](int v, int d) { return int(std::clamp<long long>((long long)v + d, INT_MIN, INT_MAX)); };
        return {moved(start.left, dx), moved(start.top, dy), start.width, start.height};
    }
    const bool west = grip == FrameGrip::Left || grip == FrameGrip::TopLeft || grip == FrameGrip::BottomLeft;
    const bool east = grip == FrameGrip::Right || grip == FrameGrip::TopRight || grip == FrameGrip::BottomRight;
    const bool north = grip == FrameGrip::Top || grip == FrameGrip::TopLeft || grip == FrameGrip::TopRight;
    const bool south = grip == FrameGrip::Bottom || grip == FrameGrip::BottomLeft || grip == FrameGrip::BottomRight;
    const Span across = Dragged({start.left, start.width}, east ? 1 : west ? -1 : 0, dx, min.x, max.x);
    const Span down = Dragged({start.top, start.height}, south ? 1 : north ? -1 : 0, dy, min.y, max.y);
    return {across.start, down.start, across.length, down.length};
}

void DrawFrame(const raster::Surface& target, const FrameMetrics& m, int width, int height, std::string_view caption,
               TextService* text) {
    const int b = m.border, top = m.ClientTop();
    const Rect client = m.ClientRect(width, height);
    // The border round the client area, with a one-pixel shadow line round the whole window.
    raster::fill(target, {0, 0, width, top}, kFrameColour);
    raster::fill(target, {0, top, b, height}, kFrameColour);
    raster::fill(target, {width - b, top, width, height}, kFrameColour);
    raster::fill(target, {0, client.bottom, width, height}, kFrameColour);
    raster::fill(target, {0, 0, width, 1}, kFrameShadow);
    raster::fill(target, {0, height - 1, width, height}, kFrameShadow);
    raster::fill(target, {0, 0, 1, height}, kFrameShadow);
    raster::fill(target, {width - 1, 0, width, height}, kFrameShadow);
    // The title bar, with the caption at its left, centred on its height.
    const Rect bar{b, b, std::max(b, width - b), top};
    raster::fill(target, bar, kCaptionColour);
    if (!text || caption.empty()) return;
    const TextMetrics t = text->Measure(m.font, caption);
    const int baseline = b + (m.caption + t.ascent - t.descent) / 2;
    text->Draw(target, bar, m.font, caption, b + m.text_indent, baseline, kCaptionText);
}

// ---- Frame ------------------------------------------------------------------------------

Frame::Frame(backend::Window& window, Owner& owner, int pixels_per_inch)
    : window_(window), owner_(owner), metrics_(FrameMetrics::At(pixels_per_inch)) {}

bool Frame::PointerDown(const backend::PointerEvent& e, int width, int height) {
    const std::optional<FrameGrip> grip = HitTest(metrics_, e.x, e.y, width, height);
    if (e.button != backend::PointerButton::Left) return grip.has_value();
    state_ = State::Idle;
    if (!grip) return false;
    state_ = State::Pressed, grip_ = *grip, press_ = e, start_ = owner_.FrameBounds();
    return true;
}

bool Frame::PointerMoved(const backend::PointerEvent& e, int width, int height) {
    // A press or a drag lasts while the button is held: where its release never came here
    // (taken by another client's grab, or lost), the next motion ends it.
    if ((state_ == State::Pressed || state_ == State::OwnDrag) && !e.left_held) {
        if (std::exchange(state_, State::Idle) == State::OwnDrag) window_.ReleasePointer(e.time);
        return true;
    }
    switch (state_) {
        case State::Pressed: {
            const int t = metrics_.drag_threshold;
            if (std::abs(e.root_x - press_.root_x) >= t || std::abs(e.root_y - press_.root_y) >= t) StartDrag(e);
            return true;
        }
        case State::OwnDrag:
            owner_.DragTo(DraggedBounds(grip_, start_, e.root_x - press_.root_x, e.root_y - press_.root_y, min_, max_));
            return true;
        default: {  // hovering; a window manager's drag gives the pointer back when it is over
            const std::optional<FrameGrip> grip = HitTest(metrics_, e.x, e.y, width, height);
            ShowShape(ShapeFor(grip));
            return grip.has_value();
        }
    }
}

bool Frame::PointerUp(const backend::PointerEvent& e) {
    if (e.button != backend::PointerButton::Left) return state_ != State::Idle;
    const State was = std::exchange(state_, State::Idle);
    // The button came up before the window manager took the pointer: it must not go on
    // moving the window with no button held.
    if (was == State::WindowManagerDrag) window_.CancelSystemDrag(e);
    else if (was == State::OwnDrag) window_.ReleasePointer(e.time);
    return was != State::Idle;
}

// The window manager's move or size where it has one; asked again at the next motion when
// it cannot take the pointer yet; else the frame's own.
void Frame::StartDrag(const backend::PointerEvent& now) {
    switch (window_.BeginSystemDrag(grip_, press_)) {
        case backend::SystemDrag::Started: state_ = State::WindowManagerDrag; return;
        case backend::SystemDrag::NotYet: return;
        case backend::SystemDrag::Unavailable: break;
    }
    // The press's own hold on the pointer carries the drag where the capture is refused.
    window_.CapturePointer(now.time);
    StartOwnDrag(now);
}

// The window manager was asked and left the pointer alone: the frame takes the pointer and
// the drag over, from the press, and calls the request off so that a window manager that
// comes to it late does nothing. Where the pointer cannot be taken, another client holds
// it: the window manager took it after all, and keeps the drag.
void Frame::SystemDragNotTaken(const backend::PointerEvent& now) {
    if (state_ != State::WindowManagerDrag || !window_.CapturePointer(now.time)) return;
    window_.CancelSystemDrag(now);
    StartOwnDrag(now);
}

// From here on the frame sets the window's bounds itself at every motion until the release.
void Frame::StartOwnDrag(const backend::PointerEvent& now) {
    owner_.DragLimits(min_, max_);
    state_ = State::OwnDrag;
    PointerMoved(now, 0, 0);
}

void Frame::ShowShape(PointerShape shape) {
    if (shape == std::exchange(shape_, shape)) return;
    window_.SetPointerShape(shape);
}

}  // namespace orv::drawn
