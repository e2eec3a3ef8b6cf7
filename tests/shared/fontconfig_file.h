// A fontconfig configuration of a test's own, for the machines without a scalable font the
// text service must still draw on: none at all, or only a bitmap font of the family the
// program asks for. Both the text service's own tests and the native program's black-box
// tests (which hand it to the program they start) use it.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv::test {

// A bitmap font of family "Tahoma", bold, 8 pixels, with one glyph (H): what fontconfig
// picks first for "Tahoma" where it has it and no scalable font, and which cannot be drawn
// at every height.
inline constexpr char kBitmapTahoma[] = R"(STARTFONT 2.1
FONT -orv-Tahoma-Bold-R-Normal--8-80-75-75-C-80-ISO10646-1
SIZE 8 75 75
FONTBOUNDINGBOX 8 8 0 0
STARTPROPERTIES 7
FAMILY_NAME "Tahoma"
WEIGHT_NAME "Bold"
PIXEL_SIZE 8
FONT_ASCENT 8
FONT_DESCENT 0
CHARSET_REGISTRY "ISO10646"
CHARSET_ENCODING "1"
ENDPROPERTIES
CHARS 1
STARTCHAR H
ENCODING 72
SWIDTH 1000 0
DWIDTH 8 0
BBX 8 8 0 0
BITMAP
C3
C3
C3
FF
FF
C3
C3
C3
ENDCHAR
ENDFONT
)";

// While it lives, fontconfig reads this configuration (FONTCONFIG_FILE, in this process
// and the processes it starts), in a temporary folder that also holds its cache, so that
// nothing is written to the system's: the font folders `dirs`, and for BitmapTahoma one
// holding the font above. The process's environment is swapped for a copy of its own with
// the variable set, not changed with setenv, whose storage glibc keeps to the end of the
// process (a leak to LeakSanitizer in the sanitized tree).
class FontconfigFile {
public:
    enum Fonts { NoFont, BitmapTahoma };

    explicit FontconfigFile(Fonts fonts, const std::vector<std::string>& dirs = {}) {
        char folder[] = "/tmp/orv-fontconfig-XXXXXX";
        if (!mkdtemp(folder)) throw std::runtime_error("cannot make a temporary folder for a fontconfig file");
        folder_ = folder;
        std::string config = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n";
        config += "<fontconfig>\n  <cachedir>" + (folder_ / "cache").string() + "</cachedir>\n";
        if (fonts == BitmapTahoma) {
            std::filesystem::create_directory(folder_ / "bitmap");
            std::ofstream(folder_ / "bitmap" / "tahoma.bdf") << kBitmapTahoma;
            config += "  <dir>" + (folder_ / "bitmap").string() + "</dir>\n";
        }
        for (const std::string& dir : dirs) config += "  <dir>" + dir + "</dir>\n";
        config += "</fontconfig>\n";
        std::ofstream(folder_ / "fonts.conf") << config;

        variable_ = "FONTCONFIG_FILE=" + (folder_ / "fonts.conf").string();
        for (char** v = environ; *v; ++v)
            if (std::string_view(*v).substr(0, 16) != "FONTCONFIG_FILE=") environment_.push_back(*v);
        environment_.push_back(variable_.data());
        environment_.push_back(nullptr);
        before_ = std::exchange(environ, environment_.data());
    }
    ~FontconfigFile() {
        environ = before_;
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    FontconfigFile(const FontconfigFile&) = delete;
    FontconfigFile& operator=(const FontconfigFile&) = delete;

private:
    std::filesystem::path folder_;
    std::string variable_;
    std::vector<char*> environment_;
    char** before_ = nullptr;
};

// The machines without a scalable font, one case each.
struct NoScalableFont {
    const char* name;
    FontconfigFile::Fonts fonts;
};
inline void PrintTo(const NoScalableFont& c, std::ostream* os) { *os << c.name; }
inline constexpr NoScalableFont kNoScalableFonts[] = {{"NoFontAtAll", FontconfigFile::NoFont},
                                                      {"OnlyABitmapTahoma", FontconfigFile::BitmapTahoma}};

}  // namespace orv::test
