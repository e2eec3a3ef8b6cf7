// The X11 backend's client of sway's IPC socket. sway centres every floating X11 window
// when it maps it and again at each configure request, so X11 requests cannot place one;
// where sway manages the windows, the backend asks it over its socket to move them, and
// reads the area its bar leaves and the frame it draws round each window, which XWayland
// does not publish. Each request is bounded in time and size: a sway that does not answer,
// or answers nonsense, is reported once on standard error and asked nothing more.
#pragma once

#include <cstdint>

#include "Backend.h"
#include "x11/x11_sway_ipc.h"

namespace orv::backend::x11 {

// Whether sway places the windows, as the desktop profile says (placed through an IPC),
// and answers: false once sway has failed to.
bool SwayManages();
// False once sway has failed to answer: the backend then asks the X server, as elsewhere.
bool SwayAnswers();

// The area sway leaves windows on `monitor`; none where it does not say.
std::optional<Bounds> SwayWorkArea(const Bounds& monitor);

// What sway's tree tells of the X window `window` (not readable where sway did not answer).
sway::TreeAnswer SwayWindow(unsigned long window, const Bounds& root);

// Asks sway to move the floating window's frame to (left, top); a refusal is reported once.
void SwayMove(unsigned long window, int left, int top);
// Asks sway to show the window at `alpha` (0 transparent, 255 opaque); a refusal is
// reported once.
void SwaySetOpacity(unsigned long window, std::uint8_t alpha);

}  // namespace orv::backend::x11
