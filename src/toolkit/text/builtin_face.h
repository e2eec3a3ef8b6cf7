// The face the text service always has, whatever fonts the machine has or lacks: the
// public-domain 6x13 fixed font of the X distribution, regular and bold, compiled into the
// program (builtin_face_glyphs.inc, made by tools/builtin-face.sh), printable ASCII and a
// replacement glyph for everything else, drawn at a whole multiple of its size.
#pragma once

#include <cstdint>

namespace orv::text {

constexpr int kBuiltinCellWidth = 6, kBuiltinCellHeight = 13;
constexpr int kBuiltinAscent = 11;  // rows above the baseline; the other 2 are below it
constexpr int kBuiltinGlyphs = 127 - 32 + 1;  // U+0020 to U+007E, and U+FFFD
// The largest em the text service draws any face at: beyond any screen, a guard against
// absurd heights.
constexpr int kLargestEm = 2048;

// How many times its size the face is drawn for a FontSpec's height, read as the text
// service reads it (fontconfig_text.h): its 13-pixel cell stands for an 11-pixel em, as a
// -11 Tahoma has a 13-pixel cell on Windows, so -21 draws it twice as large; a positive
// height is the cell. At least 1, and at most what keeps the em within kLargestEm.
int BuiltinScale(int font_height);

// The rows of the glyph for `c`, top to bottom, each of 6 columns in the high bits (bit 7
// the leftmost): kBuiltinCellHeight of them. U+FFFD's for anything but printable ASCII.
const std::uint8_t* BuiltinGlyphRows(char32_t c, bool bold);

}  // namespace orv::text
