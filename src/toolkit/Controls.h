// Controls: rectangles inside a form, placed by their bounds or by their alignment.
#pragma once

#include "Backend.h"
#include "Classes.h"
#include "Property.h"
#include "raster.h"

namespace orv::formdef {
struct Property;
}

namespace orv::vcl {

class TForm;
class PropertyReader;

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    int GetLeft() const { return left_; }
    int GetTop() const { return top_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    TAlign GetAlign() const { return align_; }
    void SetAlign(TAlign a);

    Property<TControl, int, &TControl::GetLeft, &TControl::SetLeft> Left{this};
    Property<TControl, int, &TControl::GetTop, &TControl::SetTop> Top{this};
    Property<TControl, int, &TControl::GetWidth, &TControl::SetWidth> Width{this};
    Property<TControl, int, &TControl::GetHeight, &TControl::SetHeight> Height{this};
    Property<TControl, TAlign, &TControl::GetAlign, &TControl::SetAlign> Align{this};

    TForm* Parent() const { return parent_; }
    void SetParent(TForm* parent);

    virtual void SetBounds(int left, int top, int width, int height);
    // Software-drawn controls paint themselves into the client part of the form's picture.
    virtual void Draw(const raster::Surface&) {}
    // Applies one property of a form definition; false when the name is not known.
    virtual bool ReadProperty(const formdef::Property& p, const PropertyReader& reader);
    // Runs once the whole form definition has been read; keeps the layout it gave.
    virtual void Loaded();
    // Controls make their native window, or their drawn counterpart where the window system
    // has no such control, here, once the parent form's window exists.
    virtual void CreateHandle(backend::Window&) {}
    // The control's native window, once made; none for a control the toolkit draws (a
    // picture, and a label or slider where the window system has none).
    virtual backend::ChildWindow* Handle() const { return nullptr; }
    // Input for controls the toolkit draws, which a native control gets from the window
    // system instead. Positions are in the form's client coordinates.
    virtual bool CanFocus() const { return false; }
    virtual int GetTabOrder() const { return 0; }  // the focus goes to the lowest first
    virtual void SetFocused(bool) {}
    virtual void KeyDown(std::uint16_t /*key*/) {}
    virtual void PointerDown(int /*x*/, int /*y*/) {}
    virtual void PointerUp(int /*x*/, int /*y*/) {}
    virtual void PointerMoved(int /*x*/, int /*y*/) {}
    virtual void Wheel(int /*notches*/) {}
    // Lays the control out for a screen density of `ppi` from the definition's layout,
    // made at `design_ppi`, with MulDiv's rounding: the bounds, and in subclasses their
    // own fonts and sizes. Always from the definition, so that densities never drift.
    virtual void ScaleFromDesign(int ppi, int design_ppi);

protected:
    backend::Bounds BoundsRect() const { return {left_, top_, width_, height_}; }
    virtual void BoundsChanged() {}
    void Changed();  // asks the parent to redraw

private:
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    backend::Bounds design_;  // as the form definition gave them
    TAlign align_ = TAlign::alNone;
    TForm* parent_ = nullptr;
};

}  // namespace orv::vcl
