// TLabel on the backend's text control, which reads the caption the label holds.
#include "StdCtrls.h"

#include "FormReader.h"
#include "Forms.h"
#include "mul_div.h"

namespace orv::vcl {

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner) {}
TLabel::~TLabel() = default;

void TLabel::SetCaption(std::string text) {
    if (text == caption_) return;
    caption_ = std::move(text);
    if (native_) native_->TextChanged();
}

bool TLabel::ReadProperty(const formdef::Property& p, const PropertyReader& reader) {
    if (reader.Font(p, Font)) return true;
    if (p.name == "Caption") caption_ = reader.String(p);
    else if (p.name == "ParentFont") ParentFont = reader.Boolean(p);
    else if (p.name == "Alignment")
        Alignment = reader.Enum<TAlignment>(p, {{"taLeftJustify", TAlignment::taLeftJustify},
                                                {"taRightJustify", TAlignment::taRightJustify},
                                                {"taCenter", TAlignment::taCenter}});
    else return TControl::ReadProperty(p, reader);
    return true;
}

void TLabel::CreateHandle(backend::Window& parent) {
    const backend::TextAlignment align = Alignment == TAlignment::taCenter        ? backend::TextAlignment::Center
                                         : Alignment == TAlignment::taRightJustify ? backend::TextAlignment::Right
                                                                                  : backend::TextAlignment::Left;
    native_ = backend::CreateLabel(parent, BoundsRect(), align, *this);
    ApplyLook();
}

void TLabel::Draw(const raster::Surface& target) {
    if (native_) native_->Draw(target);
}

void TLabel::Loaded() {
    TControl::Loaded();
    design_font_height_ = Font.Height;
}

void TLabel::ScaleFromDesign(int ppi, int design_ppi) {
    TControl::ScaleFromDesign(ppi, design_ppi);
    if (!ParentFont) Font.Height = mul_div(design_font_height_, ppi, design_ppi);
    ApplyLook();
}

void TLabel::ApplyLook() {
    if (!native_) return;
    const TFont& font = ParentFont && Parent() ? Parent()->Font : Font;
    backend::FontSpec face{font.Name,
                           font.Height,
                           bool(font.Style & unsigned(TFontStyle::fsBold)),
                           bool(font.Style & unsigned(TFontStyle::fsItalic)),
                           bool(font.Style & unsigned(TFontStyle::fsUnderline)),
                           bool(font.Style & unsigned(TFontStyle::fsStrikeOut)),
                           {font.Charset}};
    native_->SetLook(face, ColorToRgb(font.Color), Parent() ? ColorToRgb(Parent()->Color) : ColorToRgb(clBtnFace));
}

void TLabel::BoundsChanged() {
    if (native_) native_->SetBounds(BoundsRect());
}

}  // namespace orv::vcl
