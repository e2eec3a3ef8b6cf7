// Finding the program's windows and reading them through the window system only.
#pragma once

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orv::e2e {

std::string class_name(HWND h);
std::string window_text(HWND h);
RECT window_rect(HWND h);
SIZE outer_size(HWND h);
SIZE client_size(HWND h);
RECT client_screen_rect(HWND h);  // the client area in screen coordinates

// The constant opacity of a layered window, if it has one.
std::optional<BYTE> opacity(HWND h);

// The top-level windows that belong to process `pid`.
std::vector<HWND> top_level_windows(DWORD pid);

// Polls `done` every `step_ms` until it returns true or `timeout_ms` have passed;
// returns its last answer.
template <class F>
bool poll_until(F done, DWORD timeout_ms, DWORD step_ms = 20) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= until) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(step_ms));
    }
}

// Waits for a visible top-level window of class `cls` owned by process `pid`.
HWND wait_for_window(DWORD pid, const char* cls, DWORD timeout_ms = 10000);
// Waits for a top-level window of class `cls` of process `pid`, visible or not.
HWND wait_for_any_window(DWORD pid, const char* cls, DWORD timeout_ms = 10000);

// The readout the panel should show for an outer size ("960/540 px"), and the title the
// measuring window should show with it.
std::string size_text_for(SIZE outer);
std::string title_for(SIZE outer);

// Polls until the window's title names its current outer size. A window manager may
// answer a resize with a late configure of its own, so the title is compared with the
// rectangle the window has now, never with the size last asked for.
struct TitleState {
    std::string title;
    SIZE size;
    bool agree;
};
TitleState wait_title_matches_size(HWND h, DWORD timeout_ms = 3000);

// Sets the outer size (keeping the position) from outside the program and waits until
// the window has that size.
bool resize_and_wait(HWND h, int width, int height, DWORD timeout_ms = 3000);
bool move_and_wait(HWND h, int left, int top, DWORD timeout_ms = 3000);

}  // namespace orv::e2e

namespace orv::e2e {

SIZE screen_size();    // the primary screen
RECT work_area();      // the screen less the taskbar
int screen_density();  // in pixels per inch, as the system reports it

}  // namespace orv::e2e
