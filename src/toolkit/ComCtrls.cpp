// TTrackBar on the window system's slider or the one the toolkit draws: settings, the range
// the control reads, the drawn one's input, and the change notification.
#include "ComCtrls.h"

#include <algorithm>

#include "FormReader.h"
#include "mul_div.h"

namespace orv::vcl {

TTrackBar::TTrackBar(TComponent* AOwner) : TControl(AOwner) {}
TTrackBar::~TTrackBar() = default;

// A new minimum above the maximum raises the maximum; a new maximum below the minimum
// lowers the minimum.
void TTrackBar::SetMin(int v) { SetRange(v, std::max(range_.max, v)); }
void TTrackBar::SetMax(int v) { SetRange(std::min(range_.min, v), v); }

void TTrackBar::SetRange(int min, int max) {
    backend::SliderRange range = range_;
    range.Set(min, max);
    ChangeRange(range);
}

void TTrackBar::SetPosition(int v) {
    backend::SliderRange range = range_;
    range.position = range.Clamped(v);
    ChangeRange(range);
}

// The program's changes: the control is told of real ones only.
void TTrackBar::ChangeRange(const backend::SliderRange& range) {
    if (range == range_) return;
    range_ = range;
    if (native_) native_->RangeChanged();
    if (drawn_) Changed();
}

bool TTrackBar::ReadProperty(const formdef::Property& p, const PropertyReader& reader) {
    // Values go straight to the fields: the range is applied as a whole when the window is made.
    if (p.name == "Min") range_.min = reader.Integer(p);
    else if (p.name == "Max") range_.max = reader.Integer(p);
    else if (p.name == "Position") range_.position = reader.Integer(p);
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
    range_.Set(range_.min, range_.max);
}

void TTrackBar::CreateHandle(backend::Window& parent) {
    backend::TrackBarSettings s;
    s.frequency = Frequency, s.line_size = LineSize, s.page_size = PageSize, s.thumb_length = ThumbLength;
    s.selection_start = SelStart, s.selection_end = SelEnd, s.show_selection = ShowSelRange;
    if (backend::NativeControls* system = backend::Traits().native_controls)
        native_ = system->CreateTrackBar(parent, BoundsRect(), s, *this);
    else drawn_.emplace(BoundsRect(), s, range_);
}

void TTrackBar::ScaleFromDesign(int ppi, int design_ppi) {
    TControl::ScaleFromDesign(ppi, design_ppi);
    ThumbLength = mul_div(design_thumb_length_, ppi, design_ppi);
    if (native_) native_->SetThumbLength(ThumbLength);
    if (drawn_) Redraw(drawn_->SetThumbLength(ThumbLength));
}

void TTrackBar::BoundsChanged() {
    if (native_) native_->SetBounds(BoundsRect());
    if (drawn_) drawn_->SetBounds(BoundsRect());
}

void TTrackBar::Draw(const raster::Surface& target) {
    if (drawn_) drawn_->Draw(target);
}

void TTrackBar::SetFocused(bool focused) {
    if (drawn_) Redraw(drawn_->SetFocused(focused));
}

void TTrackBar::KeyDown(std::uint16_t key) {
    if (drawn_) Take(drawn_->KeyDown(key));
}

void TTrackBar::PointerDown(int x, int y) {
    if (drawn_) Take(drawn_->PointerDown(x, y));
}

void TTrackBar::PointerUp(int, int) {
    if (drawn_) Take(drawn_->PointerUp());
}

void TTrackBar::PointerMoved(int x, int) {
    if (drawn_) Take(drawn_->PointerMoved(x));
}

void TTrackBar::Wheel(int notches) {
    if (drawn_) Take(drawn_->Wheel(notches));
}

void TTrackBar::Take(const drawn::SliderInput& input) {
    Redraw(input.look_changed);
    if (input.position != range_.position) PositionChanged(input.position);
}

// The user moved the slider: the native one tells its new position, the drawn one's is taken.
void TTrackBar::PositionChanged(int position) {
    range_.position = range_.Clamped(position);
    if (OnChange) OnChange(this);
}

}  // namespace orv::vcl
