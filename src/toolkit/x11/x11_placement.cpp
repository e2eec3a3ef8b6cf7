// Placement of a form's X11 window through X requests or sway's IPC (see x11_placement.h).
#include "x11/x11_placement.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <utility>

// The toolkit's headers before Xlib's, whose macros would clash with them.
#include "x11/x11_backend.h"
#include "x11/x11_desktop.h"
#include "x11/x11_sway.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace orv::backend::x11 {

namespace {

// Where a window manager takes the request: X requests alone.
class ByXRequests final : public Placement {
public:
    using Placement::Placement;

private:
    void Place(const Bounds& outer, int width, int height) override { MoveResize(outer, width, height); }
};

// sway centres a shown window at a configure request: there the size alone is asked of the
// X server, and the place of sway once it has answered with its own configure, or at once
// where the size stays. A hidden window, and every window once sway has failed to answer,
// is placed by X requests.
class ThroughSway final : public Placement {
public:
    using Placement::Placement;
    // sway centres the window it takes in: once it has it, it is asked to put the frame
    // back where it was, as the last request or report had it.
    void AfterMapping() override {
        w_.asked = w_.Latest();
        place_when_taken_in_ = true;
    }
    void OpacityChanged() override {
        // In sway's tree: shown, not withdrawn, and taken in (AskToPlace has found it).
        if (w_.shown && !w_.withdrawn && !place_when_taken_in_ && SwayAnswers()) SwaySetOpacity(w_.window, w_.alpha);
    }

private:
    void Place(const Bounds& outer, int width, int height) override {
        if (!w_.shown || !SwayAnswers()) return MoveResize(outer, width, height);
        place_when_taken_in_ = true;
        if (width != w_.width || height != w_.height)
            XResizeWindow(Connection(), w_.window, unsigned(width), unsigned(height));
        else AskToPlace();
    }
    void Configured() override {
        if (place_when_taken_in_) AskToPlace();
    }
    void AskToPlace();

    bool place_when_taken_in_ = false;  // sway is to move the frame to `asked` once it has the window
};

// Moves the frame where it was asked to be, through sway's IPC, once sway has the window in
// its tree (it takes a window in after the X server maps it, and then configures it): the
// frame it draws round the window, which XWayland does not publish, is the window's extents
// from then on; and shows the window at the form's opacity, which sway reads from no
// property. A window sway tiles is left where it is.
void ThroughSway::AskToPlace() {
    const sway::TreeAnswer answer = SwayWindow(w_.window, RootBounds());
    if (answer.readable && !answer.window) return;  // not yet taken in: at its next configure
    place_when_taken_in_ = false;
    if (!answer.window) return;
    SwaySetOpacity(w_.window, w_.alpha);
    if (!answer.window->floating) return;
    const Bounds target = w_.asked;
    TakeExtents(answer.window->extents);
    SwayMove(w_.window, target.left, target.top);
}

}  // namespace

std::unique_ptr<Placement> PlacementFor(FormWindowState& window) {
    if (SwayManages()) return std::make_unique<ThroughSway>(window);
    return std::make_unique<ByXRequests>(window);
}

// Where the window manager frames the window and takes the position as the window's own,
// the frame's left and top extents further on than the frame; else there, by the
// north-west gravity.
int Placement::AskedX(int left) const {
    return left + (!w_.SelfFramed() && Profile().position_is_windows ? w_.extents[0] : 0);
}
int Placement::AskedY(int top) const {
    return top + (!w_.SelfFramed() && Profile().position_is_windows ? w_.extents[2] : 0);
}

void Placement::SetBounds(const Bounds& outer) {
    const auto [width, height] = w_.OwnSize(outer);
    SetNormalHints(outer);
    w_.asked = outer;
    w_.asked_serial = NextRequest(Connection());
    w_.asked_since_report = true;
    Place(outer, width, height);
}

// North-west gravity: the position asked for is the frame's, the size the window's own.
void Placement::MoveResize(const Bounds& outer, int width, int height) {
    XMoveResizeWindow(Connection(), w_.window, AskedX(outer.left), AskedY(outer.top), unsigned(width), unsigned(height));
}

void Placement::BeforeMapping() {
    place_again_on_extents_ = true;
    SetNormalHints(w_.Latest());
}

void Placement::AfterConfigure() {
    if (std::exchange(place_again_on_configure_, false)) PlaceAgainIfMoved();
    Configured();
}

// Where the form puts the frame and how large the window is, as a window manager reads them
// when it takes the window in (i3 places a floating window there), and the size limits the
// form asks for; a fixed dialog frame cannot be resized at all.
void Placement::SetNormalHints(const Bounds& outer) {
    const auto [l, r, t, b] = w_.extents;
    const auto [width, height] = w_.OwnSize(outer);
    SizeLimits limits{{ScreenWidth(), ScreenHeight()}, {0, 0}, {1, 1}, {INT_MAX / 2, INT_MAX / 2}};
    w_.events.QuerySizeLimits(limits);
    XSizeHints hints{};
    hints.flags = USPosition | USSize | PMinSize | PWinGravity;
    hints.x = outer.left, hints.y = outer.top, hints.width = width, hints.height = height;
    hints.win_gravity = NorthWestGravity;
    hints.min_width = std::max(1, limits.min_track.x - l - r);
    hints.min_height = std::max(1, limits.min_track.y - t - b);
    if (!w_.style.resizable) {
        hints.flags |= PMaxSize;
        hints.min_width = hints.max_width = width;
        hints.min_height = hints.max_height = height;
    } else if (limits.max_track.x < INT_MAX / 2 && limits.max_track.y < INT_MAX / 2) {
        hints.flags |= PMaxSize;
        hints.max_width = std::max(hints.min_width, limits.max_track.x - l - r);
        hints.max_height = std::max(hints.min_height, limits.max_track.y - t - b);
    }
    XSetWMNormalHints(Connection(), w_.window, &hints);
}

void Placement::Report() {
    AskWhereItIs();
    Tell();
}

// The server's word is where the window is now, which runs ahead of the notices in the
// queue: a window manager's notice of one move, handled after the program has asked for the
// next, finds the window where the last report had it, and reported so it would read as the
// window manager's refusal of that next request, and undo it (a held arrow key then loses
// steps on a busy machine). A notice the server made before it took the newest request in
// cannot answer that request, so where the window has neither moved nor changed size since
// the last report it tells the form nothing, and is not reported. A window manager's answer
// to the newest request, a refusal included, is made after it and always reported.
// The window is drawn again all the same: a window manager that paces a resize on the sync
// counters waits for a frame drawn after its configure.
void Placement::ReportConfigure(unsigned long serial) {
    AskWhereItIs();
    w_.dirty = true;
    if (NoticeTellsNothingNew(serial, w_.asked_serial, w_.Outer(), w_.reported)) return;
    Tell();
}

void Placement::AskWhereItIs() {
    ::Window child = 0;
    XTranslateCoordinates(Connection(), w_.window, Root(), 0, 0, &w_.x, &w_.y, &child);
}

void Placement::Tell() {
    w_.asked_since_report = false;
    w_.dirty = true;
    w_.reported = w_.Outer();
    w_.events.BoundsChanged(w_.reported, w_.width, w_.height);
}

// The first extents after the window is shown that differ from those it was placed with
// (mutter answers the request before mapping with zeros; awesome frames even a window that
// draws its own frame): the frame goes back to where the form asked for it. Any client can
// set the property: extents that cannot be a frame on this screen, or a property of another
// length (one item more is asked for, to see it), are not believed, and the last ones stay.
void Placement::OnFrameExtents() {
    const std::optional<std::array<int, 4>> extents =
        FrameExtentsFromValues(GetLongs(w_.window, GetAtoms().net_frame_extents, XA_CARDINAL, 5), RootBounds());
    if (!extents) return;
    const bool changed = *extents != w_.extents;
    TakeExtents(*extents);
    if (!w_.shown || !changed || !std::exchange(place_again_on_extents_, false)) return;
    PlaceAgainIfMoved();
    place_again_on_configure_ = true;
}

void Placement::TakeExtents(const std::array<int, 4>& extents) {
    w_.extents = extents;
    Report();
}

// The frame goes back where the form asked for it, as last reported: a window manager may
// frame a window that draws its own frame (awesome's title bars), and place a new window
// itself once it has framed it (awesome always does, by its rules, after the frame is
// made: so the first configure after that is looked at too). A form that can be resized
// keeps its outer size, which is then its measure; a fixed one its client size.
void Placement::PlaceAgainIfMoved() {
    const Bounds now = w_.Outer(), asked = w_.asked;
    if (w_.style.resizable && (now.width != asked.width || now.height != asked.height)) {
        SetBounds(asked);
    } else if (now.left != asked.left || now.top != asked.top) {
        w_.asked_serial = NextRequest(Connection());
        XMoveWindow(Connection(), w_.window, AskedX(asked.left), AskedY(asked.top));
    }
}

}  // namespace orv::backend::x11
