// Screenshots by BitBlt from the screen DC into a top-down 32-bit DIB section.
#include "screenshot.h"

#include <algorithm>
#include <cstdlib>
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
            // GDI may batch drawing calls; the flush makes sure the blit has reached the section's
            // memory before it is read directly.
            GdiFlush();
            pixels.resize(static_cast<std::size_t>(w) * h);
            // At 32 bits per pixel the rows have no padding, so one copy takes the whole picture.
            std::memcpy(pixels.data(), bits, pixels.size() * sizeof(std::uint32_t));
            // The fourth byte of a BI_RGB pixel carries no defined value; clearing it gives the
            // 0x00RRGGBB form.
            for (auto& p : pixels) p &= 0x00FFFFFF;
        }
        // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back
        // first.
        SelectObject(memory, old);
        DeleteObject(dib);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

std::uint32_t face_colour() {
    const COLORREF c = GetSysColor(COLOR_BTNFACE);
    // A COLORREF holds red in its lowest byte, so red and blue change places: 0x00C8D0D4 becomes
    // 0x00D4D0C8.
    return std::uint32_t{GetRValue(c)} << 16 | std::uint32_t{GetGValue(c)} << 8 | GetBValue(c);
}

int channel_distance(std::uint32_t a, std::uint32_t b) {
    int worst = 0;
    // For 0x102030 and 0x122533 the channels differ by 2, 5 and 3, so the result is 5.
    for (int shift = 0; shift <= 16; shift += 8)
        worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)));
    return worst;
}

}  // namespace orv::e2e
