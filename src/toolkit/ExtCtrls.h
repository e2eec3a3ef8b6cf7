// TImage: a picture drawn in a rectangle of its form, stretched, proportional or centred.
#pragma once

#include "Controls.h"
#include "Graphics.h"

namespace orv::vcl {

class TImage : public TControl {
public:
    explicit TImage(TComponent* AOwner);

    TPicture Picture;
    bool Stretch = false;
    bool Proportional = false;
    bool Center = false;

    // Where the picture lands inside the control, in the parent's client coordinates.
    raster::Rect PictureRect() const;
    void Draw(const raster::Surface& target) override;
    bool ReadProperty(const formdef::Property& p, const PropertyReader& reader) override;
};

}  // namespace orv::vcl
