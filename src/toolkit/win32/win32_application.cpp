// Win32 backend, process-wide parts: the application's hidden owner window (the one
// taskbar entry, showing the title and MAINICON), the message loop, the screen, its work
// area and density, system colours, embedded resources and error boxes.
#include <windows.h>
#include <shellscalingapi.h>

#include <string>

#include "Backend.h"
#include "win32/win32_backend.h"

namespace orv::backend {

namespace {

HWND application_window = nullptr;
std::string application_title;
std::function<void()> application_close;

LRESULT CALLBACK ApplicationProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_CLOSE) {
        win32::Guarded([] {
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

void ReportException(const std::exception& e) { ShowError(application_title, e.what()); }

}  // namespace win32

void CreateApplicationWindow(const std::string& title, std::function<void()> close_requested) {
    application_title = title;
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
    wc.lpszClassName = "TApplication";
    RegisterClassExA(&wc);
    // Zero-sized and shown: the taskbar lists it, the screen shows nothing of it.
    application_window = CreateWindowExA(0, "TApplication", title.c_str(),
                                         WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                                         GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0,
                                         nullptr, nullptr, instance, nullptr);
    SendMessageA(application_window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    ShowWindow(application_window, SW_SHOWNOACTIVATE);
}

void RunMessageLoop() {
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void Quit() { PostQuitMessage(0); }

void ShowError(const std::string& title, const std::string& text) {
    MessageBoxA(GetActiveWindow(), text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
}

int ScreenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int ScreenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

Bounds WorkArea() {
    RECT r{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
    return {int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top)};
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

std::uint32_t SystemColor(int index) { return GetSysColor(index); }

std::string ExecutableTitle() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name(path);
    name = name.substr(name.find_last_of("\\/") + 1);
    return name.substr(0, name.rfind('.'));
}

std::string_view Resource(const std::string& name) {
    const HRSRC found = FindResourceA(nullptr, name.c_str(), reinterpret_cast<LPCSTR>(RT_RCDATA));
    if (!found) return {};
    const HGLOBAL loaded = LoadResource(nullptr, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    return data ? std::string_view(static_cast<const char*>(data), SizeofResource(nullptr, found)) : std::string_view{};
}

}  // namespace orv::backend
