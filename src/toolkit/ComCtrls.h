// TTrackBar: a horizontal slider, the window system's own where it has one, else drawn by
// the toolkit into the form's picture and fed the form's input (drawn::TrackBar). OnChange
// runs whenever the user moves it, by mouse, keyboard or wheel; never while the form
// definition is read. The component holds the range and position; the control reads them.
#pragma once

#include <memory>
#include <optional>

#include "Controls.h"
#include "drawn/drawn_controls.h"

namespace orv::vcl {

class TTrackBar : public TControl, private backend::TrackBarEvents {
public:
    explicit TTrackBar(TComponent* AOwner);
    ~TTrackBar() override;

    int GetMin() const { return range_.min; }
    int GetMax() const { return range_.max; }
    int GetPosition() const { return range_.position; }
    void SetMin(int v);
    void SetMax(int v);
    void SetPosition(int v);  // kept within Min..Max
    Property<TTrackBar, int, &TTrackBar::GetMin, &TTrackBar::SetMin> Min{this};
    Property<TTrackBar, int, &TTrackBar::GetMax, &TTrackBar::SetMax> Max{this};
    Property<TTrackBar, int, &TTrackBar::GetPosition, &TTrackBar::SetPosition> Position{this};

    int TabOrder = 0;
    int Frequency = 1;
    int LineSize = 1;
    int PageSize = 2;
    int ThumbLength = 20;
    int SelStart = 0;
    int SelEnd = 0;
    bool ShowSelRange = true;
    TNotifyEvent OnChange;

    bool ReadProperty(const formdef::Property& p, const PropertyReader& reader) override;
    void Loaded() override;
    void CreateHandle(backend::Window& parent) override;
    backend::ChildWindow* Handle() const override { return native_.get(); }
    void Draw(const raster::Surface& target) override;
    bool CanFocus() const override { return true; }
    int GetTabOrder() const override { return TabOrder; }
    void SetFocused(bool focused) override;
    void KeyDown(std::uint16_t key) override;
    void PointerDown(int x, int y) override;
    void PointerUp(int x, int y) override;
    void PointerMoved(int x, int y) override;
    void Wheel(int notches) override;
    // The thumb's length scales with the bounds.
    void ScaleFromDesign(int ppi, int design_ppi) override;

protected:
    void BoundsChanged() override;

private:
    void SetRange(int min, int max);
    void ChangeRange(const backend::SliderRange& range);
    const backend::SliderRange& Range() const override { return range_; }
    void PositionChanged(int position) override;
    // What the user did to the drawn slider: redrawn when it shows, moved when it moved it.
    void Take(const drawn::SliderInput& input);
    void Redraw(bool look_changed) {
        if (look_changed) Changed();
    }

    backend::SliderRange range_;
    int design_thumb_length_ = 20;
    std::unique_ptr<backend::TrackBar> native_;
    std::optional<drawn::TrackBar> drawn_;  // reads range_
};

}  // namespace orv::vcl
