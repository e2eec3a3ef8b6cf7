// The FreeType and fontconfig text service, rendering the panel's readout with the fonts
// this machine has (fonts-dejavu-core: "Tahoma" is DejaVu Sans on a stock Debian), and
// with fontconfig configurations of the test's own that have no scalable font, where the
// built-in face draws the text.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "drawn/drawn_controls.h"
#include "fontconfig_file.h"
#include "text/builtin_face.h"
#include "text/fontconfig_text.h"

namespace {

using namespace orv;

constexpr std::uint32_t kFace = 0xf0f0f0;
const backend::FontSpec kReadout{"Tahoma", -21, true};

// The box of the pixels darker than mid-grey, or an empty one.
raster::Rect DarkBox(const raster::PixelBuffer& b) {
    raster::Rect box{b.width, b.height, 0, 0};
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            if ((b.pixels[std::size_t(y) * b.width + x] & 0xff) < 0x80) {
                box.left = std::min(box.left, x), box.right = std::max(box.right, x + 1);
                box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

raster::PixelBuffer Blank(int w, int h) {
    raster::PixelBuffer b;
    b.resize(w, h);
    raster::fill(b, {0, 0, w, h}, kFace);
    return b;
}

TEST(FontconfigText, CapitalsOfABoldMinus21FontAreAbout15PixelsHigh) {
    auto text = text::CreateFontconfigTextService();
    raster::PixelBuffer b = Blank(100, 40);
    const drawn::TextMetrics m = text->Measure(kReadout, "HE");
    EXPECT_GT(m.ascent, 15);
    EXPECT_GT(m.descent, 0);
    EXPECT_LE(m.ascent + m.descent, 28) << "a cell of about 25 pixels, as Windows gives a -21 font";
    text->Draw(b, {0, 0, 100, 40}, kReadout, "HE", 10, 30, 0x000000);
    const raster::Rect box = DarkBox(b);
    EXPECT_GE(box.height(), 14);
    EXPECT_LE(box.height(), 16);
    EXPECT_EQ(box.bottom, 30) << "capitals stand on the baseline";
    EXPECT_NEAR(box.width(), m.width, 4);
}

// The box of the readout as the panel's label draws it, in the panel's client area.
raster::Rect ReadoutInThePanelsLabel(drawn::TextService& text) {
    drawn::Label label({0, 0, 341, 36}, backend::TextAlignment::Center, text);
    label.SetLook(kReadout, 0x000000, kFace);
    raster::PixelBuffer b = Blank(341, 65);
    label.Draw(b, "960/540 px");
    return DarkBox(b);
}

TEST(FontconfigText, TheReadoutCentredInThePanelsLabelMeasuresAsDrawn) {
    auto text = text::CreateFontconfigTextService();
    const raster::Rect box = ReadoutInThePanelsLabel(*text);
    ASSERT_FALSE(box.empty()) << "dark pixels exist";
    EXPECT_LT(box.width(), 200) << "well under the panel's width";
    EXPECT_GT(box.width(), 80);
    EXPECT_LE(box.bottom, 36) << "inside the label";
    EXPECT_NEAR(box.left, 341 - box.right, 3) << "centred: the drawn text is as wide as measured";
    const drawn::TextMetrics m = text->Measure(kReadout, "960/540 px");
    EXPECT_NEAR(box.width(), m.width, 4);
    EXPECT_LT(box.top, m.ascent - 12) << "the cell at the top of the label";
}

// Once the lookups are released, open fonts go on as they were and new ones are found again.
TEST(FontconfigText, FindsFontsAgainAfterItsLookupsAreReleased) {
    auto text = text::CreateFontconfigTextService();
    const backend::FontSpec caption{"Tahoma", -11, true};
    const drawn::TextMetrics readout = text->Measure(kReadout, "960/540 px");
    text->ReleaseLookups();
    const drawn::TextMetrics again = text->Measure(kReadout, "960/540 px");
    EXPECT_EQ(again.width, readout.width);
    EXPECT_EQ(again.ascent, readout.ascent);
    const drawn::TextMetrics small = text->Measure(caption, "960/540 px");
    EXPECT_GT(small.width, 0) << "a font first asked for after the release";
    EXPECT_LT(small.width, readout.width);
    text->ReleaseLookups();
    text->ReleaseLookups();  // twice is harmless
}

TEST(FontconfigText, ClipsAndSurvivesAnyUtf8) {
    auto text = text::CreateFontconfigTextService();
    raster::PixelBuffer b = Blank(60, 30);
    text->Draw(b, {0, 0, 20, 30}, kReadout, "WWWWWW", -5, 22, 0x000000);
    EXPECT_LE(DarkBox(b).right, 20) << "clipped";
    text->Draw(b, {-100, -100, 500, 500}, kReadout, "WWWWWW", -30, 5, 0x000000);  // beyond the buffer
    const char odd[] = "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80 \xff\xc3 \xe2\x82";  // é € emoji, then broken bytes
    EXPECT_GT(text->Measure(kReadout, odd).width, 0);
    text->Draw(b, {0, 0, 60, 30}, kReadout, odd, 0, 22, 0x000000);
    text->Draw(b, {0, 0, 60, 30}, {"", 0, false, true, true, true}, "Ab", 0, 22, 0x0000ff);
}

// ---- Without a scalable font -----------------------------------------------------------

using test::FontconfigFile;
using test::NoScalableFont;

class WithoutScalableFonts : public testing::TestWithParam<NoScalableFont> {
protected:
    FontconfigFile config{GetParam().fonts};
    std::vector<std::string> told;
    std::unique_ptr<drawn::TextService> text =
        text::CreateFontconfigTextService([this](const std::string& line) { told.push_back(line); });
};

// The readout in the built-in bold face twice its size: capitals about as high as the real
// font's (18 pixels against about 15), standing on the baseline, as wide as measured.
TEST_P(WithoutScalableFonts, TheReadoutIsDrawnInTheBuiltInFaceAtAboutItsSize) {
    const drawn::TextMetrics m = text->Measure(kReadout, "HE");
    EXPECT_EQ(m.ascent, 22);
    EXPECT_EQ(m.descent, 4);
    EXPECT_EQ(m.width, 24) << "two cells of 12 pixels";
    raster::PixelBuffer b = Blank(100, 40);
    text->Draw(b, {0, 0, 100, 40}, kReadout, "HE", 10, 30, 0x000000);
    const raster::Rect box = DarkBox(b);
    EXPECT_EQ(box.height(), 18);
    EXPECT_EQ(box.bottom, 30) << "capitals stand on the baseline";
    EXPECT_EQ(box.left, 10);
    EXPECT_LE(box.right, 10 + m.width);
    EXPECT_GT(box.right, 10 + m.width - 4);
}

TEST_P(WithoutScalableFonts, TheReadoutCentredInThePanelsLabelFitsIt) {
    const raster::Rect box = ReadoutInThePanelsLabel(*text);
    ASSERT_FALSE(box.empty()) << "dark pixels exist";
    EXPECT_LE(box.bottom, 36) << "inside the label";
    const int width = text->Measure(kReadout, "960/540 px").width;
    EXPECT_GE(box.left, (341 - width) / 2) << "centred: inside the cells measured";
    EXPECT_LE(box.right, (341 - width) / 2 + width);
    EXPECT_NEAR(box.left, 341 - box.right, 6);
    EXPECT_GT(box.width(), 80) << "about as wide as the real font's 125 pixels";
    EXPECT_LT(box.width(), 160);
}

// Regular and bold, a size for every height (no bitmap font even at its own size), anything
// outside ASCII as one replacement cell, underline and strike-out inside the text's run;
// and the user told once, in one
// line, what was not found and which package has a scalable font, however many fonts fall
// back and however often.
TEST_P(WithoutScalableFonts, EveryFontIsDrawnAndTheUserIsToldOnce) {
    const backend::FontSpec regular{"Tahoma", -21, false}, caption{"Tahoma", -11, true}, cell{"Sans", 26, false};
    raster::PixelBuffer bold_h = Blank(40, 40), regular_h = Blank(40, 40);
    text->Draw(bold_h, {0, 0, 40, 40}, kReadout, "H", 0, 30, 0x000000);
    text->Draw(regular_h, {0, 0, 40, 40}, regular, "H", 0, 30, 0x000000);
    const auto dark = [](const raster::PixelBuffer& b) {
        return std::count_if(b.pixels.begin(), b.pixels.end(), [](std::uint32_t p) { return (p & 0xff) < 0x80; });
    };
    EXPECT_GT(dark(bold_h), dark(regular_h)) << "bold is heavier";
    EXPECT_EQ(text->Measure(caption, "960/540 px").width, 60) << "the caption's -11 at the face's own size";
    const drawn::TextMetrics at_8 = text->Measure({"Tahoma", -8, true}, "H");
    EXPECT_EQ(at_8.width, 6) << "the built-in face, even at the bitmap font's own size";
    EXPECT_EQ(at_8.ascent, 11);
    EXPECT_EQ(text->Measure(cell, "x").ascent + text->Measure(cell, "x").descent, 26) << "a 26-pixel cell";
    EXPECT_EQ(text->Measure(kReadout, "\xc3\xa9\xff").width, 24) << "é and a broken byte: a replacement cell each";
    raster::PixelBuffer odd = Blank(40, 40);
    text->Draw(odd, {0, 0, 40, 40}, kReadout, "\xc3\xa9", 0, 30, 0x000000);
    EXPECT_GT(dark(odd), 0) << "the replacement glyph is drawn";
    raster::PixelBuffer lines = Blank(60, 40);
    text->Draw(lines, {0, 0, 60, 40}, {"Tahoma", -21, false, false, true, true}, "  ", 10, 30, 0x000000);
    const raster::Rect box = DarkBox(lines);
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.right, 34) << "two blank cells, underlined and struck out";
    EXPECT_GT(box.bottom, 30) << "the underline below the baseline";
    EXPECT_LT(box.top, 30) << "the strike-out above it";
    text->ReleaseLookups();
    text->Measure({"Tahoma", -40, true}, "H");  // a font first asked for after the release

    ASSERT_EQ(told.size(), 1u) << "told once";
    const std::string& line = told[0];
    EXPECT_NE(line.find("\"Tahoma\" bold"), std::string::npos) << line;
    EXPECT_NE(line.find("scalable"), std::string::npos) << line;
    EXPECT_NE(line.find("the Debian package " ORV_FONT_PACKAGE), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos) << "one line";
}

INSTANTIATE_TEST_SUITE_P(Fontconfig, WithoutScalableFonts, testing::ValuesIn(test::kNoScalableFonts),
                         [](const testing::TestParamInfo<NoScalableFont>& i) { return std::string(i.param.name); });

// fontconfig's best match for "Tahoma" is the bitmap font of that family, but a scalable
// font is there too: the text is drawn in that one, as it is without the bitmap font.
TEST(FontconfigText, PrefersAScalableFontToABitmapOneOfTheFamilyAsked) {
    const drawn::TextMetrics usual = text::CreateFontconfigTextService()->Measure(kReadout, "960/540 px");
    FontconfigFile config(FontconfigFile::BitmapTahoma, {"/usr/share/fonts"});
    std::vector<std::string> told;
    auto text = text::CreateFontconfigTextService([&](const std::string& line) { told.push_back(line); });
    const drawn::TextMetrics m = text->Measure(kReadout, "960/540 px");
    EXPECT_EQ(m.width, usual.width);
    EXPECT_EQ(m.ascent, usual.ascent);
    EXPECT_EQ(m.descent, usual.descent);
    EXPECT_TRUE(told.empty()) << told.front();
}

// The built-in face's size for a height: the nearest whole multiple, and never an overflow
// for heights no one would ask for.
TEST(BuiltinFace, ScaleForHeight) {
    const struct {
        int height, scale;
    } cases[] = {{-11, 1}, {-16, 1}, {-17, 2}, {-21, 2}, {-42, 4}, {0, 1}, {13, 1}, {26, 2},
                 {INT_MIN, text::kLargestEm / 11}, {INT_MAX, text::kLargestEm / 11}};
    for (const auto& c : cases) EXPECT_EQ(text::BuiltinScale(c.height), c.scale) << "height " << c.height;
}

}  // namespace
