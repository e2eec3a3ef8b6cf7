// Where a form's X11 window goes and what the window manager adds round it: one interface,
// Placement, with two implementations chosen from the desktop profile for each window when
// it is made. X requests (north-west gravity: the position asked for is the frame's, the
// size the window's own) place it wherever a window manager takes them; where the profile
// says windows are placed through an IPC (sway, which centres a floating X11 window at every
// configure request), sway is asked over its socket once it has the window, and shows the
// window's opacity, which it reads from no property. Both follow the frame extents the
// window manager publishes, and put the frame back where the form asked for it when a
// window manager frames or places a new window its own way.
#pragma once

#include <array>
#include <memory>

#include "x11/x11_window.h"

namespace orv::backend::x11 {

class Placement {
public:
    explicit Placement(FormWindowState& window) : w_(window) {}
    virtual ~Placement() = default;
    Placement(const Placement&) = delete;
    Placement& operator=(const Placement&) = delete;

    // The form asks for its frame at `outer`.
    void SetBounds(const Bounds& outer);
    // The window is about to be mapped: shown, or back from being withdrawn.
    void BeforeMapping();
    // It has just been asked to map.
    virtual void AfterMapping() {}
    // A configure notice came, and was reported.
    void AfterConfigure();
    // _NET_FRAME_EXTENTS changed.
    void OnFrameExtents();
    // The form gave the window another opacity (FormWindowState::alpha), which the window's
    // property already shows.
    virtual void OpacityChanged() {}

    // Where the window is now, asked of the server, reported to the form.
    void Report();
    // The same at a configure notice the server made after the request of `serial`, unless
    // it can tell the form nothing (see the definition).
    void ReportConfigure(unsigned long serial);
    // WM_NORMAL_HINTS for the frame at `outer`.
    void SetNormalHints(const Bounds& outer);
    // Where the X window is asked to go for its frame to be at (left, top).
    int AskedX(int left) const;
    int AskedY(int top) const;

protected:
    // Puts the frame at `outer`; the window's own size is width x height.
    virtual void Place(const Bounds& outer, int width, int height) = 0;
    // A configure notice came: after the frame is put back where it belongs.
    virtual void Configured() {}
    // By an X request.
    void MoveResize(const Bounds& outer, int width, int height);
    void TakeExtents(const std::array<int, 4>& extents);
    FormWindowState& w_;

private:
    void AskWhereItIs();
    void Tell();
    void PlaceAgainIfMoved();
    bool place_again_on_extents_ = false;    // at the first extents after the window is shown
    bool place_again_on_configure_ = false;  // once the window manager has placed its new frame
};

// The implementation the desktop profile calls for.
std::unique_ptr<Placement> PlacementFor(FormWindowState& window);

}  // namespace orv::backend::x11
