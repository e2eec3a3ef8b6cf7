// The built-in face's glyphs and size (see builtin_face.h).
#include "builtin_face.h"

#include <algorithm>

namespace orv::text {

namespace {

#include "builtin_face_glyphs.inc"

constexpr int kBuiltinEm = 11;
// Whole division gives 186, so the largest em drawn is 2046.
constexpr long long kLargestScale = kLargestEm / kBuiltinEm;

}  // namespace

int BuiltinScale(int font_height) {
    // Widened first, since negating the lowest int would overflow.
    const long long height = font_height;
    long long scale = 1;
    // Adding half the divisor rounds to the nearest multiple: -16 gives 21 / 11 = 1, -17 gives 22
    // / 11 = 2.
    if (height < 0) scale = (-height + kBuiltinEm / 2) / kBuiltinEm;
    else if (height > 0) scale = (height + kBuiltinCellHeight / 2) / kBuiltinCellHeight;
    return int(std::clamp(scale, 1LL, kLargestScale));
}

const std::uint8_t* BuiltinGlyphRows(char32_t c, bool bold) {
    const auto& glyphs = bold ? kBuiltinBold : kBuiltinRegular;
    // '~' lands on 94; the replacement glyph is the last entry, 95.
    const std::size_t index = c >= 0x20 && c <= 0x7e ? std::size_t(c - 0x20) : kBuiltinGlyphs - 1;
    return glyphs[index];
}

}  // namespace orv::text
