// TLabel on the window system's text control, which reads the caption the label holds, or
// on the label the toolkit draws, which is handed it.
#include "StdCtrls.h"

#include "FormReader.h"
#include "Forms.h"
#include "mul_div.h"

namespace orv::vcl {

// Keeps a label's caption, font, colours and bounds in step with what shows it: a native control
// where the backend offers them, else one drawn by the toolkit. CreateHandle makes one or the
// other and ApplyLook then styles it; until that call, changes only rest in the fields. A native
// control is told when the caption changes, while the drawn one receives it at each Draw.
TLabel::TLabel(TComponent* AOwner) : TControl(AOwner) {}
TLabel::~TLabel() = default;

void TLabel::SetCaption(std::string text) {
    if (text == caption_) return;
    caption_ = std::move(text);
    if (native_) native_->TextChanged();
    if (drawn_) Changed();
}

bool TLabel::ReadProperty(const formdef::Property& p, const PropertyReader& reader) {
    if (reader.Font(p, Font)) return true;
    // Set directly rather than through SetCaption, so reading a form notifies no control.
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
    if (backend::NativeControls* system = backend::Traits().native_controls)
        native_ = system->CreateLabel(parent, BoundsRect(), align, *this);
    else drawn_.emplace(BoundsRect(), align, *backend::TextForDrawing());
    ApplyLook();
}

void TLabel::Draw(const raster::Surface& target) {
    if (drawn_) drawn_->Draw(target, caption_);
}

void TLabel::Loaded() {
    TControl::Loaded();
    design_font_height_ = Font.Height;
}

void TLabel::ScaleFromDesign(int ppi, int design_ppi) {
    TControl::ScaleFromDesign(ppi, design_ppi);
    // Scales from the height kept by Loaded, not the current one, so repeated changes don't add up
    // rounding errors: a design height of -12 at 96 gives -18 at 144 and then -24 at 192.
    if (!ParentFont) Font.Height = mul_div(design_font_height_, ppi, design_ppi);
    ApplyLook();
}

void TLabel::ApplyLook() {
    if (!native_ && !drawn_) return;
    // Without a parent the label falls back to its own font, even when ParentFont is set.
    const TFont& font = ParentFont && Parent() ? Parent()->Font : Font;
    backend::FontSpec face{font.Name,
                           font.Height,
                           bool(font.Style & unsigned(TFontStyle::fsBold)),
                           bool(font.Style & unsigned(TFontStyle::fsItalic)),
                           bool(font.Style & unsigned(TFontStyle::fsUnderline)),
                           bool(font.Style & unsigned(TFontStyle::fsStrikeOut)),
                           {font.Charset}};
    const std::uint32_t text = ColorToRgb(font.Color);
    const std::uint32_t back = Parent() ? ColorToRgb(Parent()->Color) : ColorToRgb(clBtnFace);
    // The drawn label reports whether anything differed, so an unchanged look causes no repaint.
    if (native_) native_->SetLook(face, text, back);
    else if (drawn_->SetLook(face, text, back)) Changed();
}

void TLabel::BoundsChanged() {
    // Before CreateHandle neither control exists and nothing is done; creation reads the bounds
    // current at that time.
    if (native_) native_->SetBounds(BoundsRect());
    else if (drawn_) drawn_->SetBounds(BoundsRect());
}

}  // namespace orv::vcl
