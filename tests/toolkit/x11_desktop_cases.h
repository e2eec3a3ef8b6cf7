// Desktops for the X11 backend's desktop arithmetic: which monitor is the primary one and
// what its work area is, on sane desktops and on desktops that other clients made no sense
// of. The native tests check each against its expected answer; the fuzz target for the
// same arithmetic starts from them.
#pragma once

#include <climits>
#include <optional>
#include <vector>

#include "x11/x11_desktop.h"

namespace orv::backend::x11::cases {

inline const Bounds kWide{0, 0, 3520, 1080};  // 1920x1080 and 1600x900 side by side
inline const Bounds kLeft{0, 0, 1920, 1080}, kRight{1920, 0, 1600, 900};

struct PrimaryCase {
    const char* name;
    std::vector<Monitor> randr;
    std::vector<Bounds> xinerama;
    Bounds want;  // on the root kWide
};

inline const std::vector<PrimaryCase> kPrimaryCases = {
    {"RandR flags the right one", {{kLeft, false}, {kRight, true}}, {kLeft, kRight}, kRight},
    {"RandR flags the left one", {{kLeft, true}, {kRight, false}}, {kRight, kLeft}, kLeft},
    {"RandR flags none: its first", {{kRight, false}, {kLeft, false}}, {kLeft}, kRight},
    {"no RandR monitors: Xinerama's first head", {}, {kRight, kLeft}, kRight},
    {"neither: the root", {}, {}, kWide},
};

// Monitors that cannot be what they say: clipped to the root, or not believed.
inline const std::vector<PrimaryCase> kHostilePrimaryCases = {
    {"a primary larger than the root is clipped to it", {{{0, 0, 8000, 8000}, true}}, {}, kWide},
    {"a primary partly off the root is clipped to it", {{{3000, 500, 1000, 1000}, true}}, {}, {3000, 500, 520, 580}},
    {"a primary wholly off the root: the next monitor", {{{-32768, -32768, 100, 100}, true}, {kRight, false}}, {},
     kRight},
    {"a primary past the end of int: the next monitor", {{kLeft, false}, {{2147483000, 0, 1000, 1000}, true}}, {},
     kLeft},
    {"an empty primary: the next monitor", {{{0, 0, 0, 1080}, true}, {kLeft, false}}, {}, kLeft},
    {"a primary of negative size: the next monitor", {{{1000, 500, -400, -300}, true}, {kRight, false}}, {}, kRight},
    {"every RandR monitor off the root: Xinerama's head", {{{-32768, -32768, 100, 100}, true}}, {kLeft}, kLeft},
    {"every monitor off the root: the root", {{{-32768, -32768, 100, 100}, true}}, {{-32768, 0, 100, 100}}, kWide},
    {"Xinerama's first head off the root: the next", {}, {{4000, 0, 100, 100}, kRight}, kRight},
};

inline Strut BottomStrut(long thickness, long from_x, long to_x) {
    Strut s;
    s.bottom = thickness, s.bottom_start_x = from_x, s.bottom_end_x = to_x;
    return s;
}
inline Strut LeftStrut(long thickness, long from_y, long to_y) {
    Strut s;
    s.left = thickness, s.left_start_y = from_y, s.left_end_y = to_y;
    return s;
}
inline Strut RightStrut(long thickness, long from_y, long to_y) {
    Strut s;
    s.right = thickness, s.right_start_y = from_y, s.right_end_y = to_y;
    return s;
}

struct WorkAreaCase {
    const char* name;
    Bounds monitor;
    std::vector<Bounds> per_monitor;
    std::optional<Bounds> net_workarea;
    std::vector<Strut> struts;
    Bounds want;  // on the root kWide
};

inline const std::vector<WorkAreaCase> kWorkAreaCases = {
    {"one monitor, a 40-pixel taskbar", {0, 0, 1920, 1080}, {}, Bounds{0, 0, 1920, 1040},
     {BottomStrut(40, 0, 1919)}, {0, 0, 1920, 1040}},
    {"one rectangle over both monitors, clipped to the left one", kLeft, {}, Bounds{0, 0, 3520, 1040},
     {BottomStrut(40, 0, 3519)}, {0, 0, 1920, 1040}},
    {"the same for the right one, whose bottom edge is above the root's", kRight, {}, Bounds{0, 0, 3520, 1040},
     {BottomStrut(220, 1920, 3519)}, {1920, 0, 1600, 860}},
    {"a dock on the other monitor takes nothing off this one", kLeft, {}, Bounds{0, 0, 3520, 860},
     {BottomStrut(220, 1920, 3519)}, {0, 0, 1920, 860}},
    {"no _NET_WORKAREA (KWin without struts)", kRight, {}, std::nullopt, {}, kRight},
    {"no _NET_WORKAREA, a dock on the left edge of the left monitor", kLeft, {}, std::nullopt,
     {LeftStrut(60, 0, 1079)}, {60, 0, 1860, 1080}},
    {"the same dock leaves the right monitor alone", kRight, {}, std::nullopt, {LeftStrut(60, 0, 1079)}, kRight},
    {"the window manager's own per-monitor areas win", kRight, {{0, 0, 1920, 1040}, {1920, 32, 1600, 868}},
     Bounds{0, 0, 3520, 1040}, {BottomStrut(40, 0, 3519)}, {1920, 32, 1600, 868}},
    {"a per-monitor area is clipped to the monitor", kLeft, {{0, 27, 3520, 1053}}, std::nullopt, {},
     {0, 27, 1920, 1053}},
    {"a work area off the monitor is ignored", kRight, {}, Bounds{0, 0, 1920, 1040}, {}, kRight},
};

// Work areas and struts that other clients made no sense of: no edge overflows, nothing
// empty and no strut that takes the whole monitor is believed, and the taskbar's strut
// still counts beside them.
inline const std::vector<WorkAreaCase> kHostileWorkAreaCases = {
    {"_NET_WORKAREA past the end of int", kLeft, {}, Bounds{2147483000, 0, 1000, 1000},
     {BottomStrut(40, 0, 3519)}, {0, 0, 1920, 1040}},
    {"_NET_WORKAREA from the far negative end", kLeft, {}, Bounds{INT_MIN, INT_MIN, INT_MAX, INT_MAX},
     {BottomStrut(40, 0, 3519)}, {0, 0, 1920, 1040}},
    {"a per-monitor area past the end of int", kLeft, {{2147483000, 0, 1000, 1000}}, Bounds{0, 0, 3520, 1040}, {},
     {0, 0, 1920, 1040}},
    {"an empty _NET_WORKAREA", kLeft, {}, Bounds{0, 0, 1920, 0}, {BottomStrut(40, 0, 3519)}, {0, 0, 1920, 1040}},
    {"a tiny _NET_WORKAREA is believed: the toolkit keeps windows in reach", kLeft, {}, Bounds{100, 100, 1, 1}, {},
     {100, 100, 1, 1}},
    {"a bottom strut taller than the monitor", kLeft, {}, std::nullopt,
     {BottomStrut(5000, 0, 1919), BottomStrut(40, 0, 1919)}, {0, 0, 1920, 1040}},
    {"a strut whose span ends at the end of int", kLeft, {}, std::nullopt,
     {LeftStrut(10, 2147483000, 2147483647), BottomStrut(40, 0, 1919)}, {0, 0, 1920, 1040}},
    {"a strut whose span runs backwards", kLeft, {}, std::nullopt, {BottomStrut(40, 1919, 0)}, kLeft},
    {"struts from both sides that leave nothing between them", kLeft, {}, std::nullopt,
     {LeftStrut(1000, 0, 1079), RightStrut(2620, 0, 1079)}, kLeft},
    {"a work area that the struts leave empty", kLeft, {}, Bounds{0, 40, 1920, 30}, {BottomStrut(1060, 0, 1919)},
     kLeft},
};

}  // namespace orv::backend::x11::cases
