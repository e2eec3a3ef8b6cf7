// Screenshots of part of the screen, as the user sees it, and the colours read from them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace orv::e2e {

// Copies `area` (screen coordinates) from the screen: width * height pixels,
// 0x00RRGGBB, rows top to bottom. Empty if the copy fails.
std::vector<std::uint32_t> grab_screen(const RECT& area);

// The system's face colour (what a form's client area is filled with), as 0x00RRGGBB.
std::uint32_t face_colour();

// The largest difference between two 0x00RRGGBB colours in any one channel.
int channel_distance(std::uint32_t a, std::uint32_t b);

}  // namespace orv::e2e
