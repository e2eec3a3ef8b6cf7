// Text for the drawn controls on FreeType, in the faces fontconfig chooses (portable Linux,
// no window system).
//
// A FontSpec is read as the Windows font mapper reads a LOGFONT:
// - `name` is asked of fontconfig as a family, with weight bold when `bold` and slant
//   italic when `italic`; fontconfig answers with its best substitute ("Tahoma" is DejaVu
//   Sans on a stock Debian). A face without the weight or slant asked for is emboldened or
//   slanted by FreeType.
// - height < 0 is the character height, the em less nothing: TrueType's em is exactly the
//   Windows character height (cell height less internal leading), so the em is set to
//   -height pixels (FT_Set_Pixel_Sizes). A -21 font has capitals about 15 pixels high, as
//   on Windows.
// - height > 0 is the cell height: the em is scaled so that the OS/2 table's usWinAscent +
//   usWinDescent (hhea's ascender - descender without one) come to `height` pixels.
// - height == 0 takes a 12-pixel em.
// The cell's ascent and descent come from usWinAscent and usWinDescent, as GDI's tmAscent
// and tmDescent do. Glyphs are hinted, rendered as 8-bit grey coverage and blended over
// the target in the text colour; advances are rounded to whole pixels and not kerned (GDI
// draws text without kerning). Underline and strike-out are drawn from the face's own
// positions. Faces are cached per (family, height, bold, italic), glyphs per face.
//
// Text is always drawn. Where fontconfig finds no scalable font for a FontSpec (none at
// all, or only bitmap fonts, which cannot be drawn at every height), or FreeType cannot
// start, open or size the one it finds, the FontSpec is drawn in the built-in face
// (builtin_face.h), and the notice is told once, for the first such FontSpec, in one line:
// what was not found and which Debian package provides a font.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "drawn/drawn_controls.h"

namespace orv::text {

using FontNotice = std::function<void(const std::string& line)>;

// Measure and Draw throw backend::Error only when FreeType cannot load or render a glyph
// of a face it has opened.
std::unique_ptr<drawn::TextService> CreateFontconfigTextService(FontNotice notice = {});

}  // namespace orv::text
