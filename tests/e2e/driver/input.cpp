// Keys by SendInput; the mouse by the host's X input tool (host_tool.h).
#include "input.h"

#include <string>
#include <vector>

#include "host_tool.h"
#include "options.h"
#include "windows.h"

namespace orv::e2e {

bool bring_to_front(HWND h, DWORD timeout_ms) {
    return poll_until(
        [&] {
            if (GetForegroundWindow() == h) return true;
            SetForegroundWindow(h);
            return GetForegroundWindow() == h;
        },
        timeout_ms, 50);
}

namespace {

void send_key(WORD vk, DWORD flags) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = flags;
    SendInput(1, &in, sizeof in);
}

// Runs the X input tool with `args` and waits until it has exited successfully.
bool run_x_input(const std::vector<std::string>& args, DWORD timeout_ms = 5000) {
    return run_host_tool(options().x_input_tool, args, timeout_ms).has_value();
}

}  // namespace

void key_down(WORD vk) { send_key(vk, 0); }
void key_up(WORD vk) { send_key(vk, KEYEVENTF_KEYUP); }

bool mouse_move_to(POINT screen, DWORD timeout_ms) {
    if (!run_x_input({"mousemove", std::to_string(screen.x), std::to_string(screen.y)}, timeout_ms)) return false;
    return poll_until(
        [&] {
            POINT p{};
            GetCursorPos(&p);
            return p.x == screen.x && p.y == screen.y;
        },
        timeout_ms, 10);
}

bool mouse_left_down() { return run_x_input({"mousedown", "1"}); }
bool mouse_left_up() { return run_x_input({"mouseup", "1"}); }

bool mouse_wheel(int notches) {
    // X buttons 4 and 5 are the wheel turned away from and towards the user.
    const std::string button = notches > 0 ? "4" : "5";
    return run_x_input({"click", "--repeat", std::to_string(notches > 0 ? notches : -notches), button});
}

void settle(DWORD ms) { Sleep(ms); }

}  // namespace orv::e2e
