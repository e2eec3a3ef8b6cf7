// Window messages that forms may answer with handlers of their own, in a portable form
// whose layout matches the window system's.
#pragma once

#include <cstdint>

namespace orv::vcl {

constexpr unsigned WM_GETMINMAXINFO = 0x0024;
constexpr std::uint16_t VK_ESCAPE = 27;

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
