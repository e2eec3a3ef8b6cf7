// Window lookups by process and class, and the waits the tests build on.
#include "windows.h"

#include "size_text.h"

namespace orv::e2e {

// Nothing comes back unless the window has layered attributes with the alpha flag set; an alpha
// value without that flag is not in effect.
std::optional<BYTE> opacity(HWND h) {
    BYTE alpha = 0;
    DWORD flags = 0;
    if (!GetLayeredWindowAttributes(h, nullptr, &alpha, &flags) || !(flags & LWA_ALPHA)) return std::nullopt;
    return alpha;
}

std::string class_name(HWND h) {
    char buf[256] = {};
    GetClassNameA(h, buf, sizeof buf);
    return buf;
}

std::string window_text(HWND h) {
    char buf[512] = {};
    GetWindowTextA(h, buf, sizeof buf);
    return buf;
}

RECT window_rect(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return r;
}

SIZE outer_size(HWND h) {
    const RECT r = window_rect(h);
    return {r.right - r.left, r.bottom - r.top};
}

SIZE client_size(HWND h) {
    RECT r{};
    GetClientRect(h, &r);
    // A client rectangle starts at 0,0, so its right and bottom are the width and height.
    return {r.right, r.bottom};
}

RECT client_screen_rect(HWND h) {
    RECT r{};
    GetClientRect(h, &r);
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    // Shifts the rectangle from client to screen coordinates: a 300 x 200 client area whose corner
    // is at 44,60 becomes 44,60 to 344,260.
    OffsetRect(&r, origin.x, origin.y);
    return r;
}

namespace {

struct ProcessWindows {
    DWORD pid;
    std::vector<HWND> found;
};

// Called by EnumWindows for each top-level window; `p` carries the address of the caller's
// ProcessWindows, which lives on its stack for the whole enumeration. Returning TRUE keeps the
// enumeration going, so all windows of the process are gathered.
BOOL CALLBACK collect_window(HWND h, LPARAM p) {
    auto* s = reinterpret_cast<ProcessWindows*>(p);
    DWORD owner_pid = 0;
    GetWindowThreadProcessId(h, &owner_pid);
    if (owner_pid == s->pid) s->found.push_back(h);
    return TRUE;
}

}  // namespace

std::vector<HWND> top_level_windows(DWORD pid) {
    ProcessWindows search{pid, {}};
    EnumWindows(collect_window, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

namespace {

// The first match in enumeration order wins when several windows share the class. The class name
// is compared exactly, including case.
HWND find_window(DWORD pid, const char* cls, bool visible_only) {
    for (HWND h : top_level_windows(pid))
        if (class_name(h) == cls && (!visible_only || IsWindowVisible(h))) return h;
    return nullptr;
}

HWND wait_window(DWORD pid, const char* cls, bool visible_only, DWORD timeout_ms) {
    HWND found = nullptr;
    // The result of the poll is not needed: `found` keeps what the last lookup gave, which is null
    // after a timeout.
    poll_until([&] { return (found = find_window(pid, cls, visible_only)) != nullptr; }, timeout_ms, 50);
    return found;
}

}  // namespace

HWND wait_for_window(DWORD pid, const char* cls, DWORD timeout_ms) { return wait_window(pid, cls, true, timeout_ms); }
HWND wait_for_any_window(DWORD pid, const char* cls, DWORD timeout_ms) {
    return wait_window(pid, cls, false, timeout_ms);
}

std::string size_text_for(SIZE outer) { return orv::size_text(int(outer.cx), int(outer.cy)); }

std::string title_for(SIZE outer) {
    return "Orvanthelix: " + size_text_for(outer);
}

// On a timeout the state of the last attempt is returned with `agree` false, so a caller can still
// report the size and title it saw.
TitleState wait_title_matches_size(HWND h, DWORD timeout_ms) {
    TitleState state{};
    poll_until(
        [&] {
            state.size = outer_size(h);
            state.title = window_text(h);
            // The rectangle may change while the title is read: read it again after.
            const SIZE after = outer_size(h);
            // Agreement needs the same size before and after the title was read, and the title
            // made from it: 960 x 540 goes with "Orvanthelix: 960/540 px".
            state.agree = after.cx == state.size.cx && after.cy == state.size.cy && state.title == title_for(after);
            return state.agree;
        },
        timeout_ms);
    return state;
}

bool resize_and_wait(HWND h, int width, int height, DWORD timeout_ms) {
    // The zero position is ignored because of SWP_NOMOVE. Width and height are outer sizes, frame
    // included; if the window settles on another size, the wait runs out and gives false.
    SetWindowPos(h, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return poll_until(
        [&] {
            const SIZE s = outer_size(h);
            return s.cx == width && s.cy == height;
        },
        timeout_ms);
}

bool move_and_wait(HWND h, int left, int top, DWORD timeout_ms) {
    // Here SWP_NOSIZE makes the zero width and height ignored, so only the position changes.
    SetWindowPos(h, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return poll_until(
        [&] {
            const RECT r = window_rect(h);
            return r.left == left && r.top == top;
        },
        timeout_ms);
}

}  // namespace orv::e2e

namespace orv::e2e {

SIZE screen_size() { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

RECT work_area() {
    RECT r{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
    return r;
}

int screen_density() {
    const HDC screen = GetDC(nullptr);
    // Pixels per logical inch vertically; 96 corresponds to 100 % scaling.
    const int ppi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return ppi;
}

}  // namespace orv::e2e
