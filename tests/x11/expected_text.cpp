// The tests' own setting of the readout with FreeType, and the ink of a screenshot: see
// expected_text.h.
#include "expected_text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace orv::x11 {

namespace {

// The file and face index fontconfig chooses for `family` in bold, scalable. Asked here and
// not through the program's text service, whose choice of face is part of what is tested.
std::pair<std::string, int> bold_face_file(const std::string& family) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must come before the match: the first applies the configuration's rules
    // and aliases to the pattern, the second fills in what is still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    FcChar8* file = nullptr;
    int index = 0;
    FcBool scalable = FcFalse;
    // The matcher settles for the nearest font when the family is absent, so this throws only when
    // nothing usable came back, not when another family stands in.
    if (!match || FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch ||
        FcPatternGetBool(match, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable) {
        if (match) FcPatternDestroy(match);
        throw std::runtime_error("fontconfig has no scalable bold face for \"" + family + "\"");
    }
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    // The file name points into the match's own storage, so it is copied into a string before the
    // match is destroyed.
    std::pair<std::string, int> found{reinterpret_cast<const char*>(file), index};
    FcPatternDestroy(match);
    return found;
}

// Coverage on a canvas, each glyph laid over what is there as ink over ink.
struct Canvas {
    int width, height;
    std::vector<std::uint8_t> coverage = std::vector<std::uint8_t>(std::size_t(width) * height);
    void lay(const FT_Bitmap& glyph, int left, int top) {
        for (int y = 0; y < int(glyph.rows); ++y)
            for (int x = 0; x < int(glyph.width); ++x) {
                const int cx = left + x, cy = top + y;
                if (cx < 0 || cy < 0 || cx >= width || cy >= height) continue;
                std::uint8_t& c = coverage[std::size_t(cy) * width + cx];
                // Rows are stepped by the pitch, which may be wider than the glyph; each byte is
                // one grey pixel.
                const int g = glyph.buffer[y * glyph.pitch + x];
                // What stays uncovered is multiplied, so overlapping edges darken without passing
                // 255: 128 over 128 gives 255 - 127 * 127 / 255 = 192.
                c = std::uint8_t(255 - (255 - c) * (255 - g) / 255);
            }
    }
};

// The ink's extent counts pixels at least an eighth covered: the faintest edges of a glyph
// come back from the screen a level lighter or darker than they were drawn, or not at all.
constexpr std::uint8_t kInk = 32;

Ink crop(const std::vector<std::uint8_t>& coverage, int width, int height) {
    // The bounds start inside out, so the first ink pixel sets all four, and a right still at -1
    // means there was none.
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (coverage[std::size_t(y) * width + x] >= kInk)
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    Ink ink;
    if (right < 0) return ink;
    ink.left = left, ink.top = top, ink.width = right - left + 1, ink.height = bottom - top + 1;
    // Pixels fainter than the threshold are kept inside the box, so they still count when two inks
    // are compared.
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) ink.coverage.push_back(coverage[std::size_t(y) * width + x]);
    return ink;
}

}  // namespace

Ink set_bold_text(const std::string& text, const std::string& family, int em) {
    const auto [file, index] = bold_face_file(family);
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library)) throw std::runtime_error("FreeType does not start");
    // Frees the library on every way out, and with it a face still open when something below
    // throws.
    const std::unique_ptr<FT_LibraryRec_, FT_Error (*)(FT_Library)> library_owner(library, FT_Done_FreeType);
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), index, &face) || FT_Set_Pixel_Sizes(face, 0, FT_UInt(em)))
        throw std::runtime_error("FreeType cannot open " + file + " at " + std::to_string(em) + " pixels");
    // Room for every glyph: the em and a half above and below the baseline, and each advance.
    const int margin = 2 * em, baseline = 2 * em;
    // At an em of 16, eight characters get 8 * 32 + 64 = 320 by 64 pixels, with the baseline at
    // row 32.
    Canvas canvas{int(text.size()) * 2 * em + 2 * margin, 4 * em};
    int pen = margin;
    // Each byte is taken as one character code, unsigned so that those above 127 do not turn
    // negative.
    for (unsigned char ch : text) {
        if (FT_Load_Char(face, ch, FT_LOAD_DEFAULT | FT_LOAD_RENDER))
            throw std::runtime_error(std::string("FreeType cannot render '") + char(ch) + "' of " + file);
        // FreeType measures the bitmap's top upwards from the baseline while canvas rows run
        // downwards, hence the subtraction.
        canvas.lay(face->glyph->bitmap, pen + face->glyph->bitmap_left, baseline - face->glyph->bitmap_top);
        // The advance is in 64ths of a pixel; adding 32 rounds to nearest, so 600 (9.375 pixels)
        // moves the pen by 9 and 608 (9.5) by 10.
        pen += int((face->glyph->advance.x + 32) >> 6);
    }
    FT_Done_Face(face);
    Ink ink = crop(canvas.coverage, canvas.width, canvas.height);
    // From canvas to pen coordinates: ink above the baseline ends up with a negative top.
    ink.left -= margin, ink.top -= baseline;
    ink.advance = pen - margin;
    return ink;
}

Ink ink_in(const std::vector<std::uint32_t>& picture, int width, std::uint32_t face_rgb, std::uint32_t ink_rgb) {
    const int face = int(face_rgb >> 8 & 0xFF), ink = int(ink_rgb >> 8 & 0xFF), height = int(picture.size()) / width;
    std::vector<std::uint8_t> coverage(picture.size());
    for (std::size_t i = 0; i < picture.size(); ++i) {
        const int g = int(picture[i] >> 8 & 0xFF);
        // The two colours must differ in green, their difference being the divisor. With face 240
        // and ink 0, a green of 60 gives 180 * 255 / 240 = 191; the clamp catches pixels beyond
        // either colour.
        coverage[i] = std::uint8_t(std::clamp((face - g) * 255 / (face - ink), 0, 255));
    }
    return crop(coverage, width, height);
}

std::string label_differences(const std::vector<std::uint32_t>& picture, int width, std::uint32_t face_rgb,
                              const std::string& text, const std::string& family, int em) {
    const int height = int(picture.size()) / width;
    const Ink seen = ink_in(picture, width, face_rgb, 0x000000), want = set_bold_text(text, family, em);
    const auto box = [](const Ink& i) {
        return std::to_string(i.width) + "x" + std::to_string(i.height) + "+" + std::to_string(i.left) + "+" +
               std::to_string(i.top);
    };
    // The checks run from coarse to fine and the first to fail is reported; the later ones rely on
    // ink being there and on equal sizes.
    if (seen.coverage.empty()) return "no ink at all";
    if (seen.width != want.width || seen.height != want.height)
        return "ink of " + box(seen) + ", where \"" + text + "\" at " + std::to_string(em) + " pixels has " +
               std::to_string(want.width) + "x" + std::to_string(want.height);
    if (const int differing = differing_pixels(seen, want, 48); differing > 0)
        return std::to_string(differing) + " pixels of the ink at " + box(seen) + " differ from \"" + text + "\"";
    // The advance is centred, not the ink: in a label 200 wide, an advance of 90 with ink starting
    // 2 after the pen gives 55 + 2 = 57, and 56 to 58 pass.
    const int centred = (width - want.advance) / 2 + want.left;
    if (std::abs(seen.left - centred) > 1)
        return "ink at " + box(seen) + ", where centred it starts at x " + std::to_string(centred);
    // A blank row is required above and below the ink, as ink touching an edge may have been cut
    // off there.
    if (seen.top < 1 || seen.top + seen.height > height - 1 || seen.top > height / 2)
        return "ink at " + box(seen) + " of a label " + std::to_string(height) + " high: clipped or not at the top";
    return "";
}

int differing_pixels(const Ink& a, const Ink& b, int tolerance) {
    // Keeps the loop below within both coverages, which have equal length only when the sizes
    // agree.
    if (a.width != b.width || a.height != b.height) return std::max(a.width * a.height, b.width * b.height);
    int differing = 0;
    for (std::size_t i = 0; i < a.coverage.size(); ++i)
        differing += std::abs(int(a.coverage[i]) - int(b.coverage[i])) > tolerance;
    return differing;
}

}  // namespace orv::x11
