// The toolkit's own rendering of what the program's tests expect on the screen.
#include "program_rendering.h"

#include "drawn/drawn_controls.h"
#include "text/fontconfig_text.h"

namespace orv::x11 {

namespace {

struct NoRedraw : backend::ControlEvents {
    void NeedsRedraw() override {}
};

}  // namespace

std::vector<std::uint32_t> RenderLabel(const std::string& text, int width, int height, std::uint32_t face,
                                       int font_height) {
    const std::unique_ptr<drawn::TextService> fonts = text::CreateFontconfigTextService();
    NoRedraw events;
    const std::unique_ptr<backend::Label> label =
        drawn::CreateLabel({0, 0, width, height}, backend::TextAlignment::Center, events, *fonts);
    label->SetLook(backend::FontSpec{"Tahoma", font_height, true}, 0x000000, face);
    label->SetText(text);
    raster::PixelBuffer buffer;
    buffer.resize(width, height);
    raster::fill(buffer, {0, 0, width, height}, face);
    label->Draw(buffer);
    return buffer.pixels;
}

int ThumbCentreX(int position, int left, int top, int width, int height) {
    return drawn::LayoutTrackBar({left, top, width, height}, 10, 255, 20, true).TickX(position);
}

}  // namespace orv::x11
