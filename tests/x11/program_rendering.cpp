// The toolkit's own rendering of what the program's tests expect on the screen.
#include "program_rendering.h"

#include <string>
#include <memory>

#include "drawn/drawn_controls.h"
#include "text/fontconfig_text.h"

namespace orv::x11 {

std::vector<std::uint32_t> RenderLabel(const std::string& text, int width, int height, std::uint32_t face,
                                       int font_height) {
    // Declared before the label that is handed a reference to it, so it is destroyed after the
    // label.
    const std::unique_ptr<drawn::TextService> fonts = text::CreateFontconfigTextService();
    drawn::Label label({0, 0, width, height}, backend::TextAlignment::Center, *fonts);
    label.SetLook(backend::FontSpec{"Tahoma", font_height, true}, 0x000000, face);
    raster::PixelBuffer buffer;
    buffer.resize(width, height);
    // Any pixel the label leaves untouched then reads as the face colour, not as whatever the
    // resize left there.
    raster::fill(buffer, {0, 0, width, height}, face);
    label.Draw(buffer, text);
    return {buffer.pixels.begin(), buffer.pixels.end()};
}

int ThumbCentreX(int position, int left, int top, int width, int height) {
    // The thumb's centre is taken as the column of the tick at the same position, within the range
    // 10 to 255.
    return drawn::LayoutTrackBar({left, top, width, height}, 10, 255, 20, true).TickX(position);
}

}  // namespace orv::x11
