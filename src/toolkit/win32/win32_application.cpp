// Win32 backend, process-wide parts: the application's hidden owner window (the one
// taskbar entry, showing the title and MAINICON) and, at the end, its destruction with the
// window classes; the message loop, the screen, its monitors, work area and density, system
// colours, embedded resources and error boxes.
#include <windows.h>
#include <shellscalingapi.h>

#include <cctype>
#include <string>
#include <utility>

#include "Backend.h"
#include "win32/win32_backend.h"

namespace orv::backend {

namespace {

std::string application_class;  // registered until the close
HWND application_window = nullptr;
std::string application_title;
std::function<void()> application_close;

LRESULT CALLBACK ApplicationProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_CLOSE) {
        Guarded([] {
            if (application_close) application_close();
        });
        return 0;
    }
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

}  // namespace

namespace win32 {

HWND ApplicationWindow() { return application_window; }

void (*SystemExport(const char* dll, const char* name))() {
    HMODULE module = GetModuleHandleA(dll);
    if (!module) module = LoadLibraryExA(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return module ? reinterpret_cast<void (*)()>(GetProcAddress(module, name)) : nullptr;
}

void Check(bool ok, const std::string& what) {
    if (ok) return;
    const DWORD code = GetLastError();
    char buffer[256] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                        buffer, sizeof buffer, nullptr);
    std::string reason(buffer, length);
    reason.erase(reason.find_last_not_of("\r\n .") + 1);
    throw Error(what + " (error " + std::to_string(code) + (reason.empty() ? "" : ": " + reason) + ")");
}

}  // namespace win32

void ReportException(const std::exception& e) { ShowError(application_title, e.what()); }

WindowSystemTraits Traits() {
    return {.application_window_in_taskbar = true,
            .frame_known_at_creation = true,
            .native_controls = &win32::Controls()};
}

void CreateApplicationWindow(const ApplicationIdentity& application, std::function<void()> close_requested) {
    const std::string& title = application.title;
    application_title = title;
    application_class = application.class_name;
    application_close = std::move(close_requested);
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    const HICON icon = LoadIconA(instance, "MAINICON");
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ApplicationProc;
    wc.hInstance = instance;
    wc.hIcon = icon;
    wc.hIconSm = icon;
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.lpszClassName = application_class.c_str();
    win32::Check(RegisterClassExA(&wc) != 0, "cannot register the application's window class");
    // Zero-sized and shown: the taskbar lists it, the screen shows nothing of it.
    application_window = CreateWindowExA(0, application_class.c_str(), title.c_str(),
                                         WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                                         GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0,
                                         nullptr, nullptr, instance, nullptr);
    win32::Check(application_window != nullptr, "cannot create the application's window");
    SendMessageA(application_window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    ShowWindow(application_window, SW_SHOWNOACTIVATE);
}

// The forms' windows, which the application window owns, are gone by now.
void CloseApplicationWindow() {
    if (application_window) DestroyWindow(std::exchange(application_window, nullptr));
    win32::UnregisterFormClasses();
    UnregisterClassA(application_class.c_str(), GetModuleHandleA(nullptr));
    application_close = nullptr;
}

void RunMessageLoop(const std::function<void()>& after_each_event) {
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        Guarded(after_each_event);
    }
}

void Quit() { PostQuitMessage(0); }

void ShowError(const std::string& title, const std::string& text) {
    MessageBoxA(GetActiveWindow(), text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
}

// Every control is the system's, and it draws every frame: the toolkit draws no text.
drawn::TextService* TextForDrawing() { return nullptr; }

int ScreenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int ScreenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

Bounds WorkArea() {
    RECT r{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
    return win32::BoundsOf(r);
}

Bounds MonitorAt(int x, int y) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(MonitorFromPoint({x, y}, MONITOR_DEFAULTTOPRIMARY), &info)) return {0, 0, ScreenWidth(), ScreenHeight()};
    return win32::BoundsOf(info.rcMonitor);
}

// The monitor's own density where the system can tell it (Windows 8.1 and later), else
// the one density of the whole desktop.
int PixelsPerInchAt(int x, int y) {
    static const auto monitor_density = win32::SystemFunction<decltype(&GetDpiForMonitor)>("shcore.dll", "GetDpiForMonitor");
    UINT across = 0, down = 0;
    if (monitor_density &&
        SUCCEEDED(monitor_density(MonitorFromPoint({x, y}, MONITOR_DEFAULTTOPRIMARY), MDT_EFFECTIVE_DPI, &across, &down)) &&
        down > 0)
        return int(down);
    const HDC screen = GetDC(nullptr);
    const int density = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    return density > 0 ? density : 96;
}

std::uint32_t SystemColor(SystemColorRole role) {
    const COLORREF c = GetSysColor(role == SystemColorRole::ButtonFace ? COLOR_BTNFACE : COLOR_WINDOWTEXT);
    return std::uint32_t{GetRValue(c)} << 16 | std::uint32_t{GetGValue(c)} << 8 | GetBValue(c);
}

std::string ExecutableTitle() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name(path);
    name = name.substr(name.find_last_of("\\/") + 1);
    return name.substr(0, name.rfind('.'));
}

// The resource compiler stores names in capitals, as Windows looks them up.
std::string_view Resource(const std::string& name) {
    std::string stored = name;
    for (char& c : stored) c = char(std::toupper(static_cast<unsigned char>(c)));
    const HRSRC found = FindResourceA(nullptr, stored.c_str(), reinterpret_cast<LPCSTR>(RT_RCDATA));
    if (!found) return {};
    const HGLOBAL loaded = LoadResource(nullptr, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    return data ? std::string_view(static_cast<const char*>(data), SizeofResource(nullptr, found)) : std::string_view{};
}

}  // namespace orv::backend
