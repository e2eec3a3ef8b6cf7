// Screenshots of part of the screen, as the user sees it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace orv::e2e {

// Copies `area` (screen coordinates) from the screen: width * height pixels,
// 0x00RRGGBB, rows top to bottom. Empty if the copy fails.
std::vector<std::uint32_t> grab_screen(const RECT& area);

}  // namespace orv::e2e
