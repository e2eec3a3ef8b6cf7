// Colours and pictures.
#include "Graphics.h"

#include <stdexcept>

#include "Backend.h"

namespace orv::vcl {

// Resolves colours to RGB and turns stored picture bytes into something drawable. A system
// colour's value is asked of the backend on each call. Picture data passes from TPicture, which
// strips the class name, to TPngImage, which decodes it and draws from the scaled form.
bool IsKnownColor(TColor color) {
    return color == clBtnFace || color == clWindowText || (std::uint32_t(color) & 0xFF000000u) == 0;
}

std::uint32_t ColorToRgb(TColor color) {
    if (color == clBtnFace) return backend::SystemColor(backend::SystemColorRole::ButtonFace);
    if (color == clWindowText) return backend::SystemColor(backend::SystemColorRole::WindowText);
    const auto bgr = std::uint32_t(color);
    // Swaps the outer channels: 0x00112233 becomes 0x00332211.
    return ((bgr & 0xff) << 16) | (bgr & 0xff00) | ((bgr >> 16) & 0xff);
}

void TPngImage::LoadFromBytes(std::span<const std::uint8_t> data) {
    png::DecodeResult result = png::decode(data);
    if (!result) throw std::runtime_error("invalid PNG picture: " + result.message);
    image_ = std::move(result.image);
    scaled_ = std::make_unique<raster::ScaledPicture>(image_);
}

void TPngImage::Draw(const raster::Surface& target, raster::Rect dest) {
    if (scaled_) scaled_->draw(target, dest);
}

void TPicture::LoadFromData(std::span<const std::uint8_t> data) {
    // The first byte is the name's length: 9 for TPngImage, so at least 10 bytes must be present.
    if (data.empty() || data[0] + 1u > data.size()) throw std::runtime_error("picture data has no graphic class name");
    const std::string class_name(reinterpret_cast<const char*>(data.data()) + 1, data[0]);
    if (class_name != "TPngImage") throw std::runtime_error("unknown graphic class '" + class_name + "'");
    auto png = std::make_unique<TPngImage>();
    png->LoadFromBytes(data.subspan(1 + data[0]));
    // Reached only after decoding succeeds, so a failed load keeps the previous picture.
    graphic_ = std::move(png);
}

}  // namespace orv::vcl
