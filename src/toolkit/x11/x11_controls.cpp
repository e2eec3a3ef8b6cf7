// X11 backend: controls. X has no label or slider of its own, so every control is one the
// toolkit draws into its form's buffer, with the backend's text service.
#include "Backend.h"
#include "drawn/drawn_controls.h"
#include "x11/x11_backend.h"

namespace orv::backend {

std::unique_ptr<Label> CreateLabel(Window&, const Bounds& bounds, TextAlignment alignment, LabelEvents& events) {
    return drawn::CreateLabel(bounds, alignment, events, x11::Text());
}

std::unique_ptr<TrackBar> CreateTrackBar(Window&, const Bounds& bounds, const TrackBarSettings& settings,
                                         TrackBarEvents& events) {
    return drawn::CreateTrackBar(bounds, settings, events);
}

}  // namespace orv::backend
