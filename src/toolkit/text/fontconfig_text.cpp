// The text service on FreeType and fontconfig, with the built-in face where they find no
// usable font (see fontconfig_text.h for how a FontSpec is read).
#include "fontconfig_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include "builtin_face.h"

namespace orv::text {

namespace {

using backend::Error;

constexpr int kDefaultEm = 12;

std::string Describe(FT_Error error) {
    const char* text = FT_Error_String(error);
    return text ? std::string(text) : "FreeType error " + std::to_string(error);
}

void Check(FT_Error error, const std::string& what) {
    if (error) throw Error(what + ": " + Describe(error));
}

// A font file read through a stream of the program's own rather than FreeType's mapping of
// the whole file: only the tables and glyphs FreeType reads come into the process, and a
// mapping's page faults, which bring in the file's pages around each one touched, are not
// paid for. FreeType closes the stream, and so frees it, with the face (or when opening
// the face fails).
struct FontStream {
    FT_StreamRec stream{};
    int fd = -1;

    static unsigned long Read(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
        if (count == 0) return offset > stream->size ? 1 : 0;  // a seek: 0 where it lands within the file
        const int fd = static_cast<FontStream*>(stream->descriptor.pointer)->fd;
        unsigned long done = 0;
        while (done < count) {
            const ssize_t got = pread(fd, buffer + done, count - done, off_t(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += std::size_t(got);
        }
        return done;
    }
    static void Close(FT_Stream stream) {
        auto* owner = static_cast<FontStream*>(stream->descriptor.pointer);
        close(owner->fd);
        delete owner;
    }
};

// The face at `index` in the font file at `path`, read through a FontStream.
FT_Error OpenFace(FT_Library library, const std::string& path, int index, FT_Face* face) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st{};
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_size <= 0) {
        if (fd >= 0) close(fd);
        return FT_Err_Cannot_Open_Resource;
    }
    auto* owner = new FontStream;
    owner->fd = fd;
    owner->stream.size = static_cast<unsigned long>(st.st_size);
    owner->stream.descriptor.pointer = owner;
    owner->stream.read = FontStream::Read;
    owner->stream.close = FontStream::Close;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = &owner->stream;
    return FT_Open_Face(library, &args, index, face);
}

// The next code point of a UTF-8 string; U+FFFD for a byte that does not start a valid
// sequence (which is then skipped alone).
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = byte(i);
    int length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xe ? 3 : (b >> 3) == 0x1e ? 4 : 0;
    if (length == 0 || i + length > s.size()) {
        ++i;
        return length == 1 ? b : U'\uFFFD';
    }
    char32_t c = length == 1 ? b : b & (0x7f >> length);
    for (int k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xc0) != 0x80) {
            ++i;
            return U'\uFFFD';
        }
        c = (c << 6) | (byte(i + k) & 0x3f);
    }
    i += length;
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[length] || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) return U'\uFFFD';
    return c;
}

struct Glyph {
    int left = 0, top = 0, width = 0, height = 0;  // the bitmap, from the pen on the baseline
    int advance = 0;
    std::vector<std::uint8_t> coverage;  // width * height
};

struct Face {
    FT_Face face = nullptr;  // none for the built-in face, drawn `builtin_scale` times its size
    int builtin_scale = 0;
    bool builtin_bold = false;
    int ascent = 0, descent = 0;
    bool embolden = false, slant = false;
    int underline_offset = 0, underline_thickness = 1;  // below the baseline
    int strike_offset = 0, strike_thickness = 1;        // above the baseline
    std::unordered_map<char32_t, Glyph> glyphs;

    ~Face() {
        if (face) FT_Done_Face(face);
    }
};

std::uint32_t Blend(std::uint32_t dst, std::uint32_t src, unsigned coverage) {
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = int((dst >> shift) & 0xff), s = int((src >> shift) & 0xff);
        const int v = d + ((s - d) * int(coverage) + (s > d ? 127 : -127)) / 255;
        out |= std::uint32_t(v) << shift;
    }
    return out;
}

// A face of the built-in font for `font`: regular or its own bold (never slanted), at the
// whole multiple of its size nearest the height asked.
std::unique_ptr<Face> BuiltinFace(const backend::FontSpec& font) {
    auto face = std::make_unique<Face>();
    const int s = BuiltinScale(font.height);
    face->builtin_scale = s;
    face->builtin_bold = font.bold;
    face->ascent = kBuiltinAscent * s;
    face->descent = (kBuiltinCellHeight - kBuiltinAscent) * s;
    face->underline_offset = s, face->underline_thickness = s;  // the cell's last row
    face->strike_offset = 4 * s, face->strike_thickness = s;    // across the lower case
    return face;
}

// A built-in glyph: every set bit of its rows a square of `scale` pixels, fully covered.
Glyph BuiltinGlyph(char32_t c, bool bold, int scale) {
    const std::uint8_t* rows = BuiltinGlyphRows(c, bold);
    Glyph g;
    g.top = kBuiltinAscent * scale;
    g.width = g.advance = kBuiltinCellWidth * scale;
    g.height = kBuiltinCellHeight * scale;
    g.coverage.resize(std::size_t(g.width) * std::size_t(g.height));
    for (int y = 0; y < g.height; ++y) {
        std::uint8_t* row = g.coverage.data() + std::size_t(y) * std::size_t(g.width);
        for (int x = 0; x < g.width; ++x)
            if (rows[y / scale] & (0x80 >> (x / scale))) row[x] = 255;
    }
    return g;
}

class FontconfigText final : public drawn::TextService {
public:
    explicit FontconfigText(FontNotice notice) : notice_(std::move(notice)) {
        if (const FT_Error error = FT_Init_FreeType(&library_)) {
            library_ = nullptr;
            library_error_ = "FreeType cannot start: " + Describe(error);
        }
    }
    ~FontconfigText() override {
        faces_.clear();
        if (library_) FT_Done_FreeType(library_);
        ReleaseLookups();
    }

    // fontconfig's configuration and font list are only needed to find faces not yet open.
    void ReleaseLookups() override {
        if (!config_) return;
        FcConfigDestroy(config_);
        config_ = nullptr;
        FcFini();
    }

    drawn::TextMetrics Measure(const backend::FontSpec& font, std::string_view utf8) override {
        Face& face = FaceFor(font);
        drawn::TextMetrics m{0, face.ascent, face.descent};
        for (std::size_t i = 0; i < utf8.size();) m.width += GlyphFor(face, NextCodePoint(utf8, i)).advance;
        return m;
    }

    void Draw(const raster::Surface& target, const raster::Rect& clip_asked, const backend::FontSpec& font,
              std::string_view utf8, int x, int baseline, std::uint32_t rgb) override {
        Face& face = FaceFor(font);
        const raster::Rect clip = raster::intersect(clip_asked, target.clip);
        const int start = x;
        for (std::size_t i = 0; i < utf8.size();) {
            const Glyph& g = GlyphFor(face, NextCodePoint(utf8, i));
            BlendGlyph(target, clip, g, x + g.left, baseline - g.top, rgb);
            x += g.advance;
        }
        if (clip.empty()) return;
        const auto line = [&](int top, int thickness) {
            const raster::Rect r{std::max(start, clip.left), std::max(top, clip.top), std::min(x, clip.right),
                                 std::min(top + thickness, clip.bottom)};
            if (!r.empty()) raster::fill(target, r, rgb);
        };
        if (font.underline) line(baseline + face.underline_offset, face.underline_thickness);
        if (font.strike_out) line(baseline - face.strike_offset, face.strike_thickness);
    }

private:
    using Key = std::tuple<std::string, int, bool, bool>;

    static int EmFor(FT_Face face, int height) {
        if (height < 0) return int(std::min<long long>(-static_cast<long long>(height), kLargestEm));
        if (height == 0) return kDefaultEm;
        const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        long cell = os2 && os2->usWinAscent + os2->usWinDescent > 0 ? long(os2->usWinAscent) + os2->usWinDescent
                                                                    : long(face->ascender) - face->descender;
        if (cell <= 0 || face->units_per_EM == 0) return std::min(height, kLargestEm);
        const long em = std::lround(double(height) * face->units_per_EM / double(cell));
        return int(std::clamp<long>(em, 1, kLargestEm));
    }

    // The face fontconfig picks for `font`, or the built-in one where it finds none that
    // FreeType can open and size: the user is told once why, and which package has fonts.
    Face& FaceFor(const backend::FontSpec& font) {
        Key key{font.name, font.height, font.bold, font.italic};
        if (const auto it = faces_.find(key); it != faces_.end()) return *it->second;
        auto face = std::make_unique<Face>();
        try {
            Open(font, *face);
        } catch (const Error& e) {
            face = BuiltinFace(font);
            TellOnce(e.what());
        }
        return *faces_.emplace(std::move(key), std::move(face)).first->second;
    }

    void TellOnce(const std::string& why) {
        if (std::exchange(told_, true) || !notice_) return;
        notice_(why + "; text is drawn in the built-in fixed face instead (the Debian package " ORV_FONT_PACKAGE
                      " provides a scalable one)");
    }

    void LoadConfig() {
        config_ = FcInitLoadConfigAndFonts();
        if (!config_) throw Error("fontconfig cannot load its configuration");
    }

    void Open(const backend::FontSpec& font, Face& out) {
        if (!library_) throw Error(library_error_);
        if (!config_) LoadConfig();
        const std::string what = "\"" + font.name + "\"" + (font.bold ? " bold" : "") +
                                 (font.italic ? " italic" : "") + " at height " + std::to_string(font.height);
        FcPattern* pattern = FcPatternCreate();
        if (!pattern) throw Error("fontconfig cannot make a pattern for " + what);
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(font.name.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, font.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, font.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(config_, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config_, pattern, &result);
        FcPatternDestroy(pattern);
        FcChar8* file = nullptr;
        int index = 0;
        if (!match || FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) {
            if (match) FcPatternDestroy(match);
            throw Error("fontconfig finds no scalable font for " + what);
        }
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        const std::string path = reinterpret_cast<const char*>(file);
        FcPatternDestroy(match);

        Check(OpenFace(library_, path, index, &out.face), "FreeType cannot open " + path + " for " + what);
        FT_Face face = out.face;
        // Asking for a scalable font puts one before any bitmap font, but where there is no
        // scalable one fontconfig picks a bitmap font, which has no em to scale to a height.
        if (!FT_IS_SCALABLE(face)) throw Error("fontconfig finds only " + path + " for " + what + ", which is not scalable");
        Check(FT_Set_Pixel_Sizes(face, 0, FT_UInt(EmFor(face, font.height))), "FreeType cannot size " + what);
        out.embolden = font.bold && !(face->style_flags & FT_STYLE_FLAG_BOLD);
        out.slant = font.italic && !(face->style_flags & FT_STYLE_FLAG_ITALIC);

        const FT_Size_Metrics& sm = face->size->metrics;
        const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        const auto pixels = [&](long units) { return int(std::lround(double(units) * sm.y_ppem / face->units_per_EM)); };
        if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
            out.ascent = pixels(os2->usWinAscent);
            out.descent = pixels(os2->usWinDescent);
        } else {
            out.ascent = int((sm.ascender + 63) >> 6);
            out.descent = int((-sm.descender + 63) >> 6);
        }
        out.underline_thickness = std::max(1, pixels(face->underline_thickness));
        out.underline_offset = std::max(1, pixels(-face->underline_position) - out.underline_thickness / 2);
        if (os2 && os2->yStrikeoutSize > 0) {
            out.strike_thickness = std::max(1, pixels(os2->yStrikeoutSize));
            out.strike_offset = pixels(os2->yStrikeoutPosition);
        } else {
            out.strike_thickness = out.underline_thickness;
            out.strike_offset = out.ascent / 3;
        }
    }

    const Glyph& GlyphFor(Face& face, char32_t c) {
        if (const auto it = face.glyphs.find(c); it != face.glyphs.end()) return it->second;
        if (!face.face) return face.glyphs.emplace(c, BuiltinGlyph(c, face.builtin_bold, face.builtin_scale)).first->second;
        FT_Face f = face.face;
        const FT_UInt index = FT_Get_Char_Index(f, FT_ULong(c));  // 0, the missing glyph, when it has none
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", unsigned(c));
        const std::string what = std::string("glyph ") + code + " of " + (f->family_name ? f->family_name : "a face");
        Check(FT_Load_Glyph(f, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL), "FreeType cannot load the " + what);
        FT_GlyphSlot slot = f->glyph;
        if (face.slant) FT_GlyphSlot_Oblique(slot);
        if (face.embolden) FT_GlyphSlot_Embolden(slot);
        Check(FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL), "FreeType cannot render the " + what);

        Glyph g;
        const FT_Bitmap& bm = slot->bitmap;
        g.left = slot->bitmap_left, g.top = slot->bitmap_top;
        g.width = int(bm.width), g.height = int(bm.rows);
        g.advance = int((slot->advance.x + 32) >> 6);
        g.coverage.resize(std::size_t(g.width) * std::size_t(g.height));
        for (int y = 0; y < g.height; ++y) {
            const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
            for (int x = 0; x < g.width; ++x) {
                std::uint8_t v = 0;
                if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
                    v = std::uint8_t(bm.num_grays == 256 ? row[x] : row[x] * 255 / std::max(1, bm.num_grays - 1));
                else if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                    v = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
                g.coverage[std::size_t(y) * std::size_t(g.width) + std::size_t(x)] = v;
            }
        }
        return face.glyphs.emplace(c, std::move(g)).first->second;
    }

    static void BlendGlyph(const raster::Surface& target, const raster::Rect& clip, const Glyph& g, int left,
                           int top, std::uint32_t rgb) {
        const int x0 = std::max(left, clip.left), x1 = std::min(left + g.width, clip.right);
        const int y0 = std::max(top, clip.top), y1 = std::min(top + g.height, clip.bottom);
        for (int y = y0; y < y1 && x0 < x1; ++y) {
            std::uint32_t* row = target.at(x0, y);
            const std::uint8_t* cov = g.coverage.data() + std::size_t(y - top) * std::size_t(g.width);
            for (int x = x0; x < x1; ++x) {
                const unsigned c = cov[x - left];
                if (c == 0) continue;
                std::uint32_t& pixel = row[x - x0];
                pixel = c == 255 ? (rgb & 0xffffff) : Blend(pixel, rgb, c);
            }
        }
    }

    FT_Library library_ = nullptr;
    std::string library_error_;  // why FreeType did not start, when it did not
    FcConfig* config_ = nullptr;
    FontNotice notice_;
    bool told_ = false;
    std::map<Key, std::unique_ptr<Face>> faces_;
};

}  // namespace

std::unique_ptr<drawn::TextService> CreateFontconfigTextService(FontNotice notice) {
    return std::make_unique<FontconfigText>(std::move(notice));
}

}  // namespace orv::text
