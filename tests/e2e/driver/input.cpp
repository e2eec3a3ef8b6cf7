// Keys by SendInput; the mouse by the host's X input tool, run through the host shell
// so that it can report when it has finished.
#include "input.h"

#include <string>
#include <vector>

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

std::wstring widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// One argument as the Windows command-line parser (which Wine also uses to build the
// host program's argv) reads it back; the arguments here hold no quotes or backslashes.
std::wstring quoted(const std::string& s) { return L"\"" + widen(s) + L"\""; }

// Runs the X input tool with `args` and waits until it has exited successfully.
bool run_x_input(const std::vector<std::string>& args, DWORD timeout_ms = 5000) {
    const Options& o = options();
    if (o.x_input_tool.empty() || o.scratch_dir.empty()) return false;
    static int serial = 0;
    const std::string marker =
        o.scratch_dir + "/x-input-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial);
    const std::wstring marker_path = windows_path(marker);
    DeleteFileW(marker_path.c_str());
    // sh -c SCRIPT sh MARKER TOOL ARGS...: runs the tool, then writes its status to MARKER.
    std::wstring command = L"/bin/sh -c " + quoted("m=$1; shift; \"$@\"; echo $? > \"$m\"") + L" sh " +
                           quoted(marker) + L" " + quoted(o.x_input_tool);
    for (const auto& a : args) command += L" " + quoted(a);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(windows_path("/bin/sh").c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &si, &pi))
        return false;
    if (pi.hThread) CloseHandle(pi.hThread);
    if (pi.hProcess) CloseHandle(pi.hProcess);
    std::string status;
    poll_until(
        [&] {
            HANDLE f = CreateFileW(marker_path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
            if (f == INVALID_HANDLE_VALUE) return false;
            char buf[16] = {};
            DWORD got = 0;
            ReadFile(f, buf, sizeof buf - 1, &got, nullptr);
            CloseHandle(f);
            status.assign(buf, got);
            return status.find('\n') != std::string::npos;  // written completely
        },
        timeout_ms, 10);
    DeleteFileW(marker_path.c_str());
    return status == "0\n";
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
