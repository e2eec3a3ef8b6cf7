// TTrackBar on the backend's slider: settings, range and the change notification.
#include "ComCtrls.h"

#include <algorithm>

#include "FormReader.h"
#include "mul_div.h"

namespace orv::vcl {

TTrackBar::TTrackBar(TComponent* AOwner) : TControl(AOwner) {}
TTrackBar::~TTrackBar() = default;

void TTrackBar::SetMin(int v) {
    min_ = v;
    max_ = std::max(max_, min_);
    if (native_) native_->SetRange(min_, max_);
    SetPosition(position_);
}

void TTrackBar::SetMax(int v) {
    max_ = v;
    min_ = std::min(min_, max_);
    if (native_) native_->SetRange(min_, max_);
    SetPosition(position_);
}

void TTrackBar::SetPosition(int v) {
    position_ = std::clamp(v, min_, max_);
    if (native_) native_->SetPosition(position_);
}

bool TTrackBar::ReadProperty(const formdef::Property& p, const PropertyReader& reader) {
    // Values go straight to the fields: the range is applied as a whole when the window is made.
    if (p.name == "Min") min_ = reader.Integer(p);
    else if (p.name == "Max") max_ = reader.Integer(p);
    else if (p.name == "Position") position_ = reader.Integer(p);
    else if (p.name == "TabOrder") TabOrder = reader.Integer(p);
    else if (p.name == "Frequency") Frequency = reader.Integer(p);
    else if (p.name == "LineSize") LineSize = reader.Integer(p);
    else if (p.name == "PageSize") PageSize = reader.Integer(p);
    else if (p.name == "ThumbLength") ThumbLength = reader.Integer(p);
    else if (p.name == "SelStart") SelStart = reader.Integer(p);
    else if (p.name == "SelEnd") SelEnd = reader.Integer(p);
    else if (p.name == "ShowSelRange") ShowSelRange = reader.Boolean(p);
    else if (p.name == "OnChange") OnChange = reader.NotifyEvent(p);
    else return TControl::ReadProperty(p, reader);
    return true;
}

void TTrackBar::Loaded() {
    TControl::Loaded();
    design_thumb_length_ = ThumbLength;
    max_ = std::max(max_, min_);
    position_ = std::clamp(position_, min_, max_);
}

void TTrackBar::CreateHandle(backend::Window& parent) {
    backend::TrackBarSettings s;
    s.min = min_, s.max = max_, s.position = position_;
    s.frequency = Frequency, s.line_size = LineSize, s.page_size = PageSize, s.thumb_length = ThumbLength;
    s.selection_start = SelStart, s.selection_end = SelEnd, s.show_selection = ShowSelRange;
    native_ = backend::CreateTrackBar(parent, BoundsRect(), s, *this);
}

void TTrackBar::ScaleFromDesign(int ppi, int design_ppi) {
    TControl::ScaleFromDesign(ppi, design_ppi);
    ThumbLength = mul_div(design_thumb_length_, ppi, design_ppi);
    if (native_) native_->SetThumbLength(ThumbLength);
}

void TTrackBar::Draw(raster::PixelBuffer& target) {
    if (native_) native_->Draw(target);
}

void TTrackBar::SetFocused(bool focused) {
    if (native_) native_->SetFocused(focused);
}

void TTrackBar::KeyDown(std::uint16_t key) {
    if (native_) native_->KeyDown(key);
}

void TTrackBar::PointerDown(int x, int y) {
    if (native_) native_->PointerDown(x, y);
}

void TTrackBar::PointerUp(int x, int y) {
    if (native_) native_->PointerUp(x, y);
}

void TTrackBar::PointerMoved(int x, int y) {
    if (native_) native_->PointerMoved(x, y);
}

void TTrackBar::Wheel(int notches) {
    if (native_) native_->Wheel(notches);
}

void TTrackBar::BoundsChanged() {
    if (native_) native_->SetBounds(BoundsRect());
}

void TTrackBar::PositionChanged(int position) {
    position_ = position;
    if (OnChange) OnChange(this);
}

}  // namespace orv::vcl
