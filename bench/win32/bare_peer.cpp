// The bare peer of the window benchmarks: the least a Win32 program can do and still look
// like ours to the window system. A layered, topmost, captioned and sizable window, and a
// small dialog-framed window beneath it; on every size change the first retitles itself
// with its outer size and fills its client area with the face colour, and nothing else.
// No toolkit, no picture, no label: what it costs is what the window system costs.
// Built a second time with ORV_PEER_TRACKBAR (bare_peer_trackbar.exe): the same with the
// common-controls version 6 trackbar our panel needs, to tell that library's share apart.
#include <windows.h>
#if defined(ORV_PEER_TRACKBAR)
#include <commctrl.h>
#endif

#include <cstdio>

namespace {

const char* const kRulerClass = "BareRuler";
const char* const kPanelClass = "BarePanel";

SIZE last_size{-1, -1};

void fill_client(HWND hwnd, HDC dc) {
    RECT r{};
    GetClientRect(hwnd, &r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
}

void size_changed(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    const SIZE size{r.right - r.left, r.bottom - r.top};
    if (size.cx == last_size.cx && size.cy == last_size.cy) return;
    last_size = size;
    char title[64];
    std::snprintf(title, sizeof title, "Bare: %ld/%ld px", size.cx, size.cy);
    SetWindowTextA(hwnd, title);
    if (const HDC dc = GetDC(hwnd)) {
        fill_client(hwnd, dc);
        ReleaseDC(hwnd, dc);
    }
}

LRESULT CALLBACK ruler_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_WINDOWPOSCHANGED:
            size_changed(hwnd);
            break;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            const HDC dc = BeginPaint(hwnd, &ps);
            fill_client(hwnd, dc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

ATOM register_class(const char* name, WNDPROC proc) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = name;
    return RegisterClassExA(&wc);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    register_class(kRulerClass, ruler_proc);
    register_class(kPanelClass, DefWindowProcA);
    // Placed as ours places its windows: half the screen, centred, the panel beneath.
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    const int w = sw / 2, h = sh / 2, x = (sw - w) / 2, y = (sh - h) / 2;
    const HWND ruler = CreateWindowExA(WS_EX_LAYERED | WS_EX_TOPMOST, kRulerClass, "",
                                       WS_CAPTION | WS_THICKFRAME | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, x, y, w, h,
                                       nullptr, nullptr, instance, nullptr);
    const HWND panel = CreateWindowExA(WS_EX_DLGMODALFRAME, kPanelClass, "Bare panel",
                                       WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS, x, y + h, 300, 120, ruler,
                                       nullptr, instance, nullptr);
    if (!ruler || !panel) return 1;
#if defined(ORV_PEER_TRACKBAR)
    INITCOMMONCONTROLSEX init{sizeof init, ICC_BAR_CLASSES};
    InitCommonControlsEx(&init);
    CreateWindowExA(0, TRACKBAR_CLASSA, "", WS_CHILD | WS_VISIBLE | TBS_HORZ, 0, 40, 280, 30, panel, nullptr, instance,
                    nullptr);
#endif
    SetLayeredWindowAttributes(ruler, 0, 200, LWA_ALPHA);
    size_changed(ruler);
    ShowWindow(ruler, SW_SHOW);
    ShowWindow(panel, SW_SHOWNA);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
