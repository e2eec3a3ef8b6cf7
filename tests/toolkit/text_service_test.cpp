// The FreeType and fontconfig text service, rendering the panel's readout with the fonts
// this machine has (fonts-dejavu-core: "Tahoma" is DejaVu Sans on a stock Debian).
#include <gtest/gtest.h>

#include <algorithm>

#include "drawn/drawn_controls.h"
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

TEST(FontconfigText, TheReadoutCentredInThePanelsLabelMeasuresAsDrawn) {
    auto text = text::CreateFontconfigTextService();
    struct : backend::LabelEvents {
        const std::string& Text() const override { return readout; }
        void NeedsRedraw() override {}
        std::string readout = "960/540 px";
    } component;
    auto label = drawn::CreateLabel({0, 0, 341, 36}, backend::TextAlignment::Center, component, *text);
    label->SetLook(kReadout, 0x000000, kFace);
    raster::PixelBuffer b = Blank(341, 65);
    label->Draw(b);
    const raster::Rect box = DarkBox(b);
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

}  // namespace
