// Window messages that forms may answer with handlers of their own, in a portable form
// whose layout matches the window system's, and the key codes handlers receive.
// Include it before any system header: its names are also macros there.
#pragma once

#include <cstdint>

namespace orv::vcl {

constexpr unsigned WM_GETMINMAXINFO = 0x0024;

// The component library's virtual-key codes, which every backend translates its own key
// events into (they are Win32's codes, so the Win32 backend passes them through).
constexpr std::uint16_t VK_ESCAPE = 27;
constexpr std::uint16_t VK_PRIOR = 33;  // Page Up
constexpr std::uint16_t VK_NEXT = 34;   // Page Down
constexpr std::uint16_t VK_END = 35;
constexpr std::uint16_t VK_HOME = 36;
constexpr std::uint16_t VK_LEFT = 37;
constexpr std::uint16_t VK_UP = 38;
constexpr std::uint16_t VK_RIGHT = 39;
constexpr std::uint16_t VK_DOWN = 40;

struct TPoint {
    std::int32_t x = 0, y = 0;
};

struct TMinMaxInfo {
    TPoint ptReserved, ptMaxSize, ptMaxPosition, ptMinTrackSize, ptMaxTrackSize;
};

struct TWMGetMinMaxInfo {
    unsigned Msg = WM_GETMINMAXINFO;
    TMinMaxInfo* MinMaxInfo = nullptr;
    std::intptr_t Result = 0;
};

}  // namespace orv::vcl
