// How a backend calls the toolkit from the window system's callbacks: an exception escaping
// a handler is reported (each backend's ReportException: standard error on X11, a message
// box on Win32) and the event loop goes on.
#pragma once

#include <exception>

namespace orv::backend {

void ReportException(const std::exception& e);

template <class F> void Guarded(F&& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        ReportException(e);
    }
}

}  // namespace orv::backend
