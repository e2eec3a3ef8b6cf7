// Controls: bounds, alignment and the link to the parent form.
#include "Controls.h"

#include "FormReader.h"
#include "Forms.h"
#include "mul_div.h"

namespace orv::vcl {

// Moves and layout changes go through SetBounds and SetAlign, which store the new value and then
// notify the subclass or the parent form. Reading a definition writes the fields directly, with no
// notification; Loaded then keeps the result as the design layout, from which ScaleFromDesign
// works out the bounds.
TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

TControl::~TControl() { SetParent(nullptr); }

void TControl::SetAlign(TAlign a) {
    align_ = a;
    if (parent_) parent_->Realign();
}

void TControl::SetParent(TForm* parent) {
    // Removal needs the old parent_, so it comes before the assignment. The destructor passes null
    // and stops after this step.
    if (parent_) parent_->RemoveControl(this);
    parent_ = parent;
    if (parent_) parent_->InsertControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    // Stored before BoundsChanged, because overrides read the new values back through BoundsRect.
    left_ = left, top_ = top, width_ = width, height_ = height;
    BoundsChanged();
    Changed();
}

void TControl::Loaded() { design_ = BoundsRect(); }

void TControl::ScaleFromDesign(int ppi, int design_ppi) {
    // A design Left of 10 made at 96 becomes 15 at 144, then 20 at 192, not 30.
    SetBounds(mul_div(design_.left, ppi, design_ppi), mul_div(design_.top, ppi, design_ppi),
              mul_div(design_.width, ppi, design_ppi), mul_div(design_.height, ppi, design_ppi));
}

void TControl::Changed() {
    if (parent_) parent_->ControlChanged();
}

bool TControl::ReadProperty(const formdef::Property& p, const PropertyReader& reader) {
    if (p.name == "Left") left_ = reader.Integer(p);
    else if (p.name == "Top") top_ = reader.Integer(p);
    else if (p.name == "Width") width_ = reader.Integer(p);
    else if (p.name == "Height") height_ = reader.Integer(p);
    else if (p.name == "Align")
        align_ = reader.Enum<TAlign>(p, {{"alNone", TAlign::alNone}, {"alTop", TAlign::alTop}, {"alBottom", TAlign::alBottom},
                                         {"alLeft", TAlign::alLeft}, {"alRight", TAlign::alRight}, {"alClient", TAlign::alClient}});
    else return false;
    return true;
}

}  // namespace orv::vcl
