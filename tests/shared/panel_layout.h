// The control panel's layout at each screen density the tests cover: its definition's
// 96-ppi layout (a 341 x 65 client area, the label's 36 rows above the slider's 29, a
// 20-pixel thumb, the label's -21 font) scaled with MulDiv. One table for every tree that
// checks it: the toolkit on the fake window system, and the program under Wine, in its own
// process and from outside.
#pragma once

#include <ostream>

namespace orv::test {

struct Box {
    int left, top, width, height;  // in the panel's client coordinates
};

struct PanelLayout {
    int ppi;
    int client_width, client_height;
    Box label, slider;
    int thumb, font_height;
};

inline constexpr PanelLayout kPanelLayouts[] = {
    {96, 341, 65, {0, 0, 341, 36}, {0, 36, 341, 29}, 20, -21},
    {120, 426, 81, {0, 0, 426, 45}, {0, 45, 426, 36}, 25, -26},
    {144, 512, 98, {0, 0, 512, 54}, {0, 54, 512, 44}, 30, -32},
    {192, 682, 130, {0, 0, 682, 72}, {0, 72, 682, 58}, 40, -42},
};

inline void PrintTo(const PanelLayout& layout, std::ostream* os) { *os << layout.ppi << " ppi"; }

// The layout at `ppi`, or null for a density the table does not cover.
inline const PanelLayout* PanelLayoutAt(int ppi) {
    for (const PanelLayout& layout : kPanelLayouts)
        if (layout.ppi == ppi) return &layout;
    return nullptr;
}

}  // namespace orv::test
