// The readout as the tests expect to see it, set by the tests themselves with FreeType in
// the face fontconfig gives for the panel's font, apart from the program's own drawing; and
// the ink a screenshot shows, to compare with it. Kept apart from the tests, which include
// Xlib: this header includes neither.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv::x11 {

// How much of each pixel the text covers (0 to 255), cropped to its ink (the pixels at least
// an eighth covered), and where that crop lies in the picture it was found in.
struct Ink {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint8_t> coverage;  // rows top to bottom
    int advance = 0;                     // of text set here: how far the pen went
};

// `text` in the face fontconfig matches for `family` in bold at an em of `em` pixels, each
// glyph hinted and rendered in grey as FreeType does by default, set side by side at its
// advance rounded to whole pixels; the crop's position is the ink's from the pen's start on
// the baseline. Throws std::runtime_error when fontconfig has no scalable face for it.
Ink set_bold_text(const std::string& text, const std::string& family, int em);

// The ink of `ink_rgb` over `face_rgb` in a picture (0x00RRGGBB, `width` a row), read back
// from the green channel; empty where no pixel is ink.
Ink ink_in(const std::vector<std::uint32_t>& picture, int width, std::uint32_t face_rgb, std::uint32_t ink_rgb);

// What differs between a picture of the panel's label (`width` a row, the readout in black
// on `face_rgb`) and `text` set here in bold `family` at an em of `em`: empty when the ink is
// the same, lies wholly inside the label in its upper half and is centred across it as
// text set from the middle of its advance is; else what differs.
std::string label_differences(const std::vector<std::uint32_t>& picture, int width, std::uint32_t face_rgb,
                              const std::string& text, const std::string& family, int em);

// How many pixels of two inks of one size differ by more than `tolerance` in coverage;
// every pixel of the larger where the sizes differ.
int differing_pixels(const Ink& a, const Ink& b, int tolerance);

}  // namespace orv::x11
