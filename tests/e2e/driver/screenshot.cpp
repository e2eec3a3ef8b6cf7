// BitBlt from the screen DC into a top-down 32-bit DIB section.
#include "screenshot.h"

#include <cstring>

namespace orv::e2e {

std::vector<std::uint32_t> grab_screen(const RECT& area) {
    const int w = area.right - area.left, h = area.bottom - area.top;
    std::vector<std::uint32_t> pixels;
    if (w <= 0 || h <= 0) return pixels;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;  // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dib && bits) {
        HGDIOBJ old = SelectObject(memory, dib);
        if (BitBlt(memory, 0, 0, w, h, screen, area.left, area.top, SRCCOPY)) {
            GdiFlush();
            pixels.resize(static_cast<std::size_t>(w) * h);
            std::memcpy(pixels.data(), bits, pixels.size() * sizeof(std::uint32_t));
            for (auto& p : pixels) p &= 0x00FFFFFF;
        }
        SelectObject(memory, old);
        DeleteObject(dib);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

}  // namespace orv::e2e
