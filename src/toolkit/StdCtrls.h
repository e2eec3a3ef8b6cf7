// TLabel: one line of text in its own font, aligned in its area on the form's colour: the
// window system's text control where it has one, else drawn by the toolkit into the form's
// picture (drawn::Label). The label holds its caption; the native control reads it, the
// drawn one is handed it as it draws.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Controls.h"
#include "Graphics.h"
#include "drawn/drawn_controls.h"

namespace orv::vcl {

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

class TLabel : public TControl, private backend::LabelEvents {
public:
    explicit TLabel(TComponent* AOwner);
    ~TLabel() override;

    std::string GetCaption() const { return caption_; }
    void SetCaption(std::string text);
    Property<TLabel, std::string, &TLabel::GetCaption, &TLabel::SetCaption> Caption{this};

    TAlignment Alignment = TAlignment::taLeftJustify;
    TFont Font;
    bool ParentFont = true;

    bool ReadProperty(const formdef::Property& p, const PropertyReader& reader) override;
    void CreateHandle(backend::Window& parent) override;
    backend::ChildWindow* Handle() const override { return native_.get(); }
    void Draw(const raster::Surface& target) override;
    void Loaded() override;
    // Its own font scales with the bounds; a parent's font is scaled by the parent.
    void ScaleFromDesign(int ppi, int design_ppi) override;

protected:
    void BoundsChanged() override;

private:
    void ApplyLook();  // the font and colours, to the control
    const std::string& Text() const override { return caption_; }

    std::string caption_;
    int design_font_height_ = 0;
    std::unique_ptr<backend::Label> native_;
    std::optional<drawn::Label> drawn_;
};

}  // namespace orv::vcl
