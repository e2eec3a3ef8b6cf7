// What the user sees: screenshots of the screen, solid windows to put behind a program,
// and colour arithmetic for comparing them.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver/connection.h"
#include "driver/windows.h"

namespace orv::x11 {

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, rows top to bottom
    std::uint32_t at(int x, int y) const;  // throws outside the image
};

// Copies `area` (root coordinates) of the screen as it is shown, compositor included:
// through the session's screenshot command where it names one (see compositor.h), else
// from the X server. Throws when the area is empty or not inside the screen.
Image screenshot(Connection& c, const Rect& area);

// A top-level window filled with one colour at the bottom of the stack: a known background
// for what is shown over it. Unmanaged, the window manager leaves it alone, and a plain X
// server or a compositor for X keeps it where it was lowered to; a Wayland compositor
// shows unmanaged windows above every other, and keeps a desktop window (the window type
// a file manager draws the desktop with) beneath them instead.
class SolidWindow {
public:
    enum class Kind { Unmanaged, Desktop };
    SolidWindow(Connection& c, const Rect& area, std::uint32_t rgb, Kind kind = Kind::Unmanaged);
    ~SolidWindow();
    SolidWindow(const SolidWindow&) = delete;
    SolidWindow& operator=(const SolidWindow&) = delete;
    Window id() const { return window_; }

private:
    Connection& connection_;
    Window window_;
};

// The one line of text in `image` as another program reads it off the screen: tesseract's
// OCR, given the image in grey enlarged three times, its answer without the spaces round it.
// Throws when tesseract cannot be run or gives no answer.
std::string read_text(const Image& image);

// The largest difference between two 0x00RRGGBB colours in any one channel.
int channel_distance(std::uint32_t a, std::uint32_t b);
// `front` over `back` at `alpha` of 255, channel by channel, rounded.
std::uint32_t blend(std::uint32_t front, std::uint32_t back, int alpha);

}  // namespace orv::x11
