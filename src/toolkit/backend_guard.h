// How handlers are called where nothing above would catch what escapes them: from a
// window system's callbacks and event loop (the backends, reporting with their own
// ReportException: standard error on X11, a message box on Win32), and from the steps a
// form takes itself (the toolkit, reporting with TApplication::ShowException). An exception
// escaping the handler is reported and the caller goes on.
#pragma once

#include <exception>
#include <utility>

namespace orv::backend {

void ReportException(const std::exception& e);

template <class F, class Report> void Guarded(F&& handler, Report&& report) {
    try {
        handler();
    } catch (const std::exception& e) {
        report(e);
    }
}

template <class F> void Guarded(F&& handler) { Guarded(std::forward<F>(handler), ReportException); }

}  // namespace orv::backend
