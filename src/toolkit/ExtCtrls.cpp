// TImage: placing the picture inside the control and drawing it.
#include "ExtCtrls.h"

#include "FormReader.h"

namespace orv::vcl {

// Draws a picture into a rectangle worked out afresh from the control's bounds and the three
// layout flags at each Draw, so a changed flag or size needs no other update here. The picture
// itself arrives as binary data from the form definition.
TImage::TImage(TComponent* AOwner) : TControl(AOwner) {}

raster::Rect TImage::PictureRect() const {
    const TPngImage* graphic = Picture.Graphic();
    if (!graphic || graphic->Empty()) return {};
    int w = graphic->Width(), h = graphic->Height();
    const bool larger = w > GetWidth() || h > GetHeight();
    if (Stretch && !Proportional) {
        w = GetWidth(), h = GetHeight();
    } else if ((Stretch && Proportional) || (Proportional && larger)) {
        // Proportional alone only shrinks: a picture that fits both ways keeps its own size unless
        // Stretch is set too.
        const raster::Rect fit = raster::fit_rect(w, h, GetWidth(), GetHeight());
        w = fit.width(), h = fit.height();
    }
    int x = GetLeft(), y = GetTop();
    // A 60 wide picture in a 100 wide control moves right by 20; a 140 wide one starts 20 left of
    // it.
    if (Center) x += (GetWidth() - w) / 2, y += (GetHeight() - h) / 2;
    return {x, y, x + w, y + h};
}

void TImage::Draw(const raster::Surface& target) {
    if (TPngImage* graphic = Picture.Graphic()) graphic->Draw(target, PictureRect());
}

bool TImage::ReadProperty(const formdef::Property& p, const PropertyReader& reader) {
    if (p.name == "Stretch") Stretch = reader.Boolean(p);
    else if (p.name == "Proportional") Proportional = reader.Boolean(p);
    else if (p.name == "Center") Center = reader.Boolean(p);
    else if (p.name == "Picture.Data") {
        try {
            Picture.LoadFromData(reader.Binary(p));
        } catch (const std::runtime_error& e) {
            // An error from reader.Binary already carries its file and line, so it passes
            // unchanged; a picture's own failure gains them through Fail.
            if (dynamic_cast<const formdef::Error*>(&e)) throw;
            reader.Fail(p, e.what());
        }
    } else return TControl::ReadProperty(p, reader);
    return true;
}

}  // namespace orv::vcl
