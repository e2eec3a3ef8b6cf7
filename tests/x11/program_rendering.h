// What the program's tests expect to see, worked out by the toolkit itself: the panel's
// label as the drawn label renders it, and where the drawn slider puts its thumb. Kept
// apart from the tests, which include Xlib, whose macros the toolkit's headers meet badly:
// this header includes neither.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv::x11 {

// The label's pixels (0x00RRGGBB, rows top to bottom) for `text` in the panel's font,
// bold "Tahoma" in black (at 21 pixels, the font height -21, at 96 pixels per inch),
// centred at the top of a width x height area of `face`.
std::vector<std::uint32_t> RenderLabel(const std::string& text, int width, int height, std::uint32_t face,
                                       int font_height = -21);

// The column of the panel's client area where the slider (10 to 255, thumb 20 long, laid
// out at left, top, width, height of that area) has its thumb's centre at `position`.
int ThumbCentreX(int position, int left, int top, int width, int height);

}  // namespace orv::x11
