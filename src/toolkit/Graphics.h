// Colours, fonts and pictures. A TColor is 0x00BBGGRR, or a system colour (high bit set,
// low byte the component library's system colour index), which the toolkit names and the
// window system gives the value of.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "Classes.h"
#include "png/png_decoder.h"
#include "raster.h"

namespace orv::vcl {

using TColor = std::int32_t;
constexpr TColor clBtnFace = TColor(0x8000000F);
constexpr TColor clWindowText = TColor(0x80000008);
constexpr TColor clBlack = 0x000000;

// The colour as 0x00RRGGBB, system colours resolved.
std::uint32_t ColorToRgb(TColor color);
// A TColor this toolkit can draw: any 0x00BBGGRR, or one of the system colours above.
bool IsKnownColor(TColor color);

constexpr int DEFAULT_CHARSET = 1;

enum class TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct TFont {
    std::string Name = "Tahoma";
    int Height = -11;  // negative: character height in pixels
    int Charset = DEFAULT_CHARSET;
    TColor Color = clWindowText;
    unsigned Style = 0;  // TFontStyle bits
    bool operator==(const TFont&) const = default;
};

// A PNG picture, decoded once and kept premultiplied with its halvings for drawing at
// any size (raster::ScaledPicture); nothing scaled is kept between draws.
class TPngImage {
public:
    // Throws std::runtime_error with the decoder's message when the data is not a valid PNG.
    void LoadFromBytes(std::span<const std::uint8_t> data);

    int Width() const { return int(image_.width); }
    int Height() const { return int(image_.height); }
    bool Empty() const { return image_.rgba.empty(); }
    // Draws the picture scaled to dest and blended over target.
    void Draw(const raster::Surface& target, raster::Rect dest);

private:
    png::Image image_;
    std::unique_ptr<raster::ScaledPicture> scaled_;
};

class TPicture {
public:
    // The stored form of a picture: a length-prefixed graphic class name, then its data.
    void LoadFromData(std::span<const std::uint8_t> data);
    TPngImage* Graphic() const { return graphic_.get(); }

private:
    std::unique_ptr<TPngImage> graphic_;
};

}  // namespace orv::vcl
