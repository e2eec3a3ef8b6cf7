// Forms, the screen and the application object.
#include "Forms.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "FormReader.h"
#include "backend_guard.h"
#include "mul_div.h"

namespace orv::vcl {

namespace {

TApplication application_object;
TScreen screen_object;

// A handler the form runs itself: an exception escaping it goes to the application's
// default handler, as the component library's forms do, and the form goes on.
template <class F> void Handled(F&& handler) {
    backend::Guarded(std::forward<F>(handler), [](const std::exception& e) { Application->ShowException(e); });
}

}  // namespace

TApplication* Application = &application_object;
TScreen* Screen = &screen_object;

// ---- TForm ------------------------------------------------------------------------------

TForm::TForm(TComponent* AOwner) : TComponent(AOwner) {}

TForm::~TForm() {
    DestroyComponents();  // children first, while the form is still whole
    window_.reset();
}

void TForm::LoadForm(const std::string& class_name, const std::string& file_name) {
    const std::string_view text = backend::Resource(class_name);
    if (text.empty()) throw formdef::Error(file_name, 0, "the form definition is not embedded in the program");
    class_name_ = class_name;
    ReadForm(*this, class_name, text, file_name);
    design_ = {PixelsPerInch, bounds_.width, bounds_.height, client_width_, client_height_, Font.Height};
    ScaleToMonitor();
    CreateWindowFromSettings();
    loading_ = false;
    Realign();
    if (OnCreate) Handled([&] { OnCreate(this); });
}

bool TForm::ReadProperty(const formdef::Property& p, const PropertyReader& reader) {
    if (reader.Font(p, Font)) return true;
    if (p.name == "Left") bounds_.left = reader.Integer(p);
    else if (p.name == "Top") bounds_.top = reader.Integer(p);
    else if (p.name == "Width") bounds_.width = reader.Integer(p);
    else if (p.name == "Height") bounds_.height = reader.Integer(p);
    else if (p.name == "ClientWidth") client_width_ = reader.Integer(p);
    else if (p.name == "ClientHeight") client_height_ = reader.Integer(p);
    else if (p.name == "Caption") caption_ = reader.String(p);
    else if (p.name == "AlphaBlend") AlphaBlend = reader.Boolean(p);
    else if (p.name == "AlphaBlendValue") {
        const int v = reader.Integer(p);
        if (v < 0 || v > 255) reader.Fail(p, "AlphaBlendValue must be 0 to 255");
        alpha_ = std::uint8_t(v);
    } else if (p.name == "BorderIcons")
        BorderIcons = reader.Set(p, {{"biSystemMenu", biSystemMenu}, {"biMinimize", biMinimize},
                                     {"biMaximize", biMaximize}, {"biHelp", biHelp}});
    else if (p.name == "BorderStyle")
        BorderStyle = reader.Enum<TBorderStyle>(p, {{"bsSizeable", TBorderStyle::bsSizeable}, {"bsDialog", TBorderStyle::bsDialog}});
    else if (p.name == "Color") Color = reader.Color(p);
    else if (p.name == "FormStyle")
        FormStyle = reader.Enum<TFormStyle>(p, {{"fsNormal", TFormStyle::fsNormal}, {"fsStayOnTop", TFormStyle::fsStayOnTop}});
    else if (p.name == "KeyPreview") KeyPreview = reader.Boolean(p);
    else if (p.name == "Position")
        Position = reader.Enum<TPosition>(p, {{"poDesigned", TPosition::poDesigned}, {"poScreenCenter", TPosition::poScreenCenter}});
    else if (p.name == "OldCreateOrder") {
        if (reader.Boolean(p)) reader.Fail(p, "OldCreateOrder = True is not supported");
    } else if (p.name == "PixelsPerInch") {
        PixelsPerInch = reader.Integer(p);
        if (PixelsPerInch <= 0) reader.Fail(p, "PixelsPerInch must be positive");
    } else if (p.name == "TextHeight") TextHeight = reader.Integer(p);
    else if (p.name == "OnCreate") OnCreate = reader.NotifyEvent(p);
    else if (p.name == "OnResize") OnResize = reader.NotifyEvent(p);
    else if (p.name == "OnKeyDown") OnKeyDown = reader.KeyEvent(p);
    else if (p.name == "OnKeyUp") OnKeyUp = reader.KeyEvent(p);
    else if (p.name == "OnClose") OnClose = reader.CloseEvent(p);
    else return false;
    return true;
}

// The window a form's settings ask for. A translucent form is a measuring window: where the
// window system adds its frame only later, the toolkit draws it, so that the rectangle it
// measures is exact from the start. Where the application has no window of its own in the
// taskbar, the forms the window system frames carry its entry.
backend::WindowStyle TForm::Style() const {
    const backend::WindowSystemTraits traits = backend::Traits();
    const bool dialog = BorderStyle == TBorderStyle::bsDialog;
    const bool system_menu = BorderIcons & biSystemMenu;
    backend::WindowStyle style;
    style.class_name = class_name_;
    style.resizable = !dialog;
    style.frame_owner = AlphaBlend && !traits.frame_known_at_creation ? backend::FrameOwner::Toolkit
                                                                      : backend::FrameOwner::WindowSystem;
    style.taskbar_entry =
        !traits.application_window_in_taskbar && style.frame_owner == backend::FrameOwner::WindowSystem;
    style.kept_above = FormStyle == TFormStyle::fsStayOnTop;
    style.constant_opacity = AlphaBlend;
    // A dialog frame shows no icon and keeps only the close button; every caption button
    // needs the system menu.
    style.window_menu = system_menu && !dialog;
    style.close_button = system_menu;
    style.minimize_button = system_menu && !dialog && (BorderIcons & biMinimize);
    style.maximize_button = system_menu && !dialog && (BorderIcons & biMaximize);
    style.win32.dialog_frame = dialog;
    return style;
}

void TForm::ScaleToMonitor() {
    const int density = backend::PixelsPerInchAt(bounds_.left, bounds_.top);
    if (density <= 0 || density == design_.ppi) return;
    bounds_.width = ScaledFromDesign(design_.width, density);
    bounds_.height = ScaledFromDesign(design_.height, density);
    client_width_ = ScaledFromDesign(design_.client_width, density);
    client_height_ = ScaledFromDesign(design_.client_height, density);
    ScaleContents(density);
}

void TForm::ScaleContents(int ppi) {
    Font.Height = ScaledFromDesign(design_.font_height, ppi);
    if (frame_) {
        frame_->SetDensity(ppi);
        frame_drawn_ = false;
    }
    for (TControl* c : controls_) c->ScaleFromDesign(ppi, design_.ppi);
    PixelsPerInch = ppi;
}

int TForm::ScaledFromDesign(int value, int ppi) const { return mul_div(value, ppi, design_.ppi); }

void TForm::CreateWindowFromSettings() {
    const backend::WindowStyle style = Style();
    backend::Bounds outer = bounds_;
    if (client_width_ > 0 || client_height_ > 0) {
        outer.width = client_width_, outer.height = client_height_;
        OuterSizeForClient(style, PixelsPerInch, outer.width, outer.height);
    }
    if (Position == TPosition::poScreenCenter) {
        outer.left = (Screen->Width - outer.width) / 2;
        outer.top = (Screen->Height - outer.height) / 2;
    }
    bounds_ = outer;
    window_ = backend::CreateFormWindow(style, outer, *this);
    if (style.frame_owner == backend::FrameOwner::Toolkit)
        frame_ = std::make_unique<drawn::Frame>(*window_, static_cast<drawn::Frame::Owner&>(*this), PixelsPerInch);
    window_->GetContentSize(content_width_, content_height_);
    TakeContentSize(content_width_, content_height_);
    bounds_ = reported_ = VisibleBoundsOf(window_->GetBounds());
    window_->SetCaption(caption_);
    if (AlphaBlend) window_->SetAlpha(alpha_);
    for (TControl* c : controls_) c->CreateHandle(*window_);
    TControl* focus = FocusControl();
    window_->SetFocusChild(focus ? focus->Handle() : nullptr);
}

void TForm::OuterSizeForClient(const backend::WindowStyle& style, int ppi, int& width, int& height) {
    if (style.frame_owner == backend::FrameOwner::Toolkit) drawn::FrameMetrics::At(ppi).AddFrame(width, height);
    backend::OuterSizeForContent(style, ppi, width, height);
}

bool TForm::TakeContentSize(int width, int height) {
    content_width_ = width, content_height_ = height;
    if (frame_) {
        const raster::Rect client = frame_->Metrics().ClientRect(width, height);
        width = client.width(), height = client.height();
    }
    const bool changed = width != client_width_ || height != client_height_;
    client_width_ = width, client_height_ = height;
    return changed;
}

void TForm::ToClient(int& x, int& y) const {
    if (!frame_) return;
    x -= frame_->Metrics().ClientLeft();
    y -= frame_->Metrics().ClientTop();
}

// Within the size limits the user's drags of the frame keep to, as the window system keeps a
// program's own moves within the limits the form answers.
// Both window systems carry a window's position and size in 16 bits (X11's requests and
// notices, Win32's WM_MOVE and WM_SIZE): beyond that a request would wrap round, and the
// form keeps within it.
void TForm::SetBounds(const backend::Bounds& visible) {
    backend::SizeLimits::Point min, max;
    DragLimits(min, max);
    const auto position = [](int v) { return std::clamp(v, int(INT16_MIN), int(INT16_MAX)); };
    const backend::Bounds limited{position(visible.left), position(visible.top), std::clamp(visible.width, min.x, max.x),
                                  std::clamp(visible.height, min.y, max.y)};
    bounds_ = shown_before_ ? limited : KeptInReach(limited);
    if (!window_) return;
    if (bounds_ != reported_ || !unanswered_.empty()) NoteRequest(bounds_);
    asked_since_report_ = true;
    // Reports back through BoundsChanged, now or later.
    window_->SetBounds(backend::OuterBounds(bounds_, InvisibleBorders()));
}

// The program works its start positions out from what the window system tells of the
// desktop, which on X11 any other client can set: a work area that makes no sense, or a
// density that makes a form larger than the screen, must not put a window where the user
// cannot see or take hold of it. The form is kept wholly on the monitor that shows its
// top-left corner (the primary one where none does) where it fits, and where it does not,
// its top-left corner at the monitor's: as much of it as fits, the title bar first. A sane
// place is left as it is.
backend::Bounds TForm::KeptInReach(const backend::Bounds& visible) const {
    const backend::Bounds monitor = backend::MonitorAt(visible.left, visible.top);
    const auto kept = [](long long v, long long size, long long low, long long room) {
        return int(std::max(low, std::min(v, low + room - size)));
    };
    backend::Bounds place = visible;
    place.left = kept(visible.left, visible.width, monitor.left, monitor.width);
    place.top = kept(visible.top, visible.height, monitor.top, monitor.height);
    return place;
}

void TForm::NoteRequest(const backend::Bounds& visible) {
    if (unanswered_.size() == kMostUnanswered) unanswered_.pop_front();
    unanswered_.push_back(visible);
}

// A report of bounds that were asked for answers that request and every one before it; until
// the last is answered, the form keeps what it asked for last, which the next step of a held
// key starts from. The same report again with nothing asked since says nothing new (KWin
// follows each configure with synthetic ones of the same). Any other report is the window
// system's own say, and the truth.
void TForm::TakeReport(const backend::Bounds& visible) {
    const bool asked = std::exchange(asked_since_report_, false);
    if (visible == reported_ && !asked) return;
    reported_ = visible;
    const auto answered = std::find(unanswered_.begin(), unanswered_.end(), visible);
    if (answered == unanswered_.end()) unanswered_.clear();
    else unanswered_.erase(unanswered_.begin(), answered + 1);
    if (unanswered_.empty()) bounds_ = visible;
}

backend::Bounds TForm::VisibleBoundsOf(const backend::Bounds& outer) const {
    return backend::VisibleBounds(outer, InvisibleBorders());
}

backend::FrameInsets TForm::InvisibleBorders() const {
    return window_ ? window_->GetInvisibleBorders() : backend::FrameInsets{};
}

void TForm::SetClientWidth(int v) {
    SetBounds({bounds_.left, bounds_.top, bounds_.width + v - client_width_, bounds_.height});
}

void TForm::SetClientHeight(int v) {
    SetBounds({bounds_.left, bounds_.top, bounds_.width, bounds_.height + v - client_height_});
}

void TForm::SetCaption(std::string text) {
    if (text == caption_) return;
    caption_ = std::move(text);
    if (!window_) return;
    window_->SetCaption(caption_);
    if (frame_) {
        frame_drawn_ = false;
        window_->Invalidate();
    }
}

void TForm::SetAlphaBlendValue(std::uint8_t alpha) {
    if (alpha == alpha_) return;
    alpha_ = alpha;
    if (window_ && AlphaBlend) window_->SetAlpha(alpha_);
}

void TForm::Show() {
    visible_ = shown_before_ = true;
    if (window_) window_->Show(true);
}

void TForm::Hide() {
    visible_ = false;
    if (window_) window_->Hide();
}

void TForm::Close() {
    TCloseAction action = TCloseAction::caHide;
    if (OnClose) OnClose(this, action);
    if (action == TCloseAction::caNone) return;
    if (Application->MainForm() == this) Application->Terminate();
    else if (action == TCloseAction::caHide) Hide();
    else if (action == TCloseAction::caMinimize && window_) window_->Minimize();
    else if (action == TCloseAction::caFree) {
        Hide();
        Application->Release(this);  // destroyed once the event that closed it is handled
    }
}

void TForm::InsertControl(TControl* control) {
    controls_.push_back(control);
    Realign();
}

void TForm::RemoveControl(TControl* control) {
    std::erase(controls_, control);
    ControlChanged();
}

void TForm::Realign() {
    if (loading_) return;
    // Top and bottom first, then left and right, and the client control takes the rest.
    raster::Rect rest{0, 0, client_width_, client_height_};
    for (TAlign pass : {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient})
        for (TControl* c : controls_) {
            if (c->GetAlign() != pass) continue;
            const int w = c->GetWidth(), h = c->GetHeight();
            switch (pass) {
                case TAlign::alTop: c->SetBounds(rest.left, rest.top, rest.width(), h); rest.top += h; break;
                case TAlign::alBottom: c->SetBounds(rest.left, rest.bottom - h, rest.width(), h); rest.bottom -= h; break;
                case TAlign::alLeft: c->SetBounds(rest.left, rest.top, w, rest.height()); rest.left += w; break;
                case TAlign::alRight: c->SetBounds(rest.right - w, rest.top, w, rest.height()); rest.right -= w; break;
                default: c->SetBounds(rest.left, rest.top, std::max(rest.width(), 0), std::max(rest.height(), 0)); break;
            }
        }
    ControlChanged();
}

void TForm::ControlChanged() {
    client_drawn_ = false;
    if (window_) window_->Invalidate();
}

const THandler* TForm::FindHandler(const std::string& name) const {
    const auto it = handlers_.find(name);
    return it == handlers_.end() ? nullptr : &it->second;
}

bool TForm::BindField(const std::string& name, TComponent* component) const {
    const auto it = fields_.find(name);
    return it != fields_.end() && it->second(component);
}

void TForm::BoundsChanged(const backend::Bounds& outer, int content_width, int content_height) {
    const backend::Bounds visible = VisibleBoundsOf(outer);
    const bool resized = visible.width != reported_.width || visible.height != reported_.height;
    TakeReport(visible);
    if (TakeContentSize(content_width, content_height)) Realign();
    if (resized && !loading_ && OnResize) OnResize(this);
}

void TForm::SizeForDensity(int pixels_per_inch, int& width, int& height) {
    if (KeepsSizeAcrossDensities() || pixels_per_inch <= 0) return;
    width = ScaledFromDesign(design_.client_width, pixels_per_inch);
    height = ScaledFromDesign(design_.client_height, pixels_per_inch);
    OuterSizeForClient(Style(), pixels_per_inch, width, height);
}

// The window already has the new density's frame, so the client size is set against the
// frame it has now.
void TForm::DensityChanged(int pixels_per_inch, const backend::Bounds& suggested) {
    if (pixels_per_inch <= 0) return;
    ScaleContents(pixels_per_inch);
    TakeContentSize(content_width_, content_height_);  // a frame the toolkit draws has grown or shrunk
    if (KeepsSizeAcrossDensities()) {
        const backend::Bounds place = VisibleBoundsOf(suggested);
        SetBounds({place.left, place.top, bounds_.width, bounds_.height});
    } else {
        const int client_width = ScaledFromDesign(design_.client_width, pixels_per_inch);
        const int client_height = ScaledFromDesign(design_.client_height, pixels_per_inch);
        SetBounds({bounds_.left, bounds_.top, bounds_.width + client_width - client_width_,
                   bounds_.height + client_height - client_height_});
    }
    Realign();
}

// One picture of the part of the content area asked for: the client area (face colour, then
// the children) and, where the toolkit draws it, the frame round it, each drawn where it
// lies in the content area and clipped to the part; each drawn again only when it changed,
// so a repaint of an unchanged window is only the blit.
void TForm::Paint(const raster::Rect& asked, const std::function<void(const raster::PixelBuffer&)>& blit) {
    const raster::Rect area = raster::intersect(asked, {0, 0, content_width_, content_height_});
    if (area.empty()) return;
    if (area != picture_area_ || picture_.width != area.width() || picture_.height != area.height()) {
        picture_.resize(area.width(), area.height());
        picture_area_ = area;
        client_drawn_ = frame_drawn_ = false;
    }
    // The content area's coordinates, on the buffer that holds the part.
    const raster::Surface content{picture_.pixels.data(), picture_.width, -area.left, -area.top, area};
    if (!client_drawn_) {
        const raster::Surface client =
            frame_ ? content.part(frame_->Metrics().ClientRect(content_width_, content_height_)) : content;
        raster::fill(client, {0, 0, client_width_, client_height_}, ColorToRgb(Color));
        // A control that fails to draw is reported once, and the rest of the form is drawn
        // and shown: the window system's paint is always answered.
        for (TControl* c : controls_) Handled([&] { c->Draw(client); });
        client_drawn_ = true;
    }
    if (frame_ && !frame_drawn_) {
        drawn::DrawFrame(content, frame_->Metrics(), content_width_, content_height_, caption_,
                         backend::TextForDrawing());
        frame_drawn_ = true;
    }
    blit(picture_);
}

// A key in a native control reaches it from the window system; the form's handler sees it
// first only for key preview. Keys in the form itself go to the control that has the
// focus. A handler that sets the key to 0 swallows it.
void TForm::KeyDown(std::uint16_t& key, TShiftState shift, bool from_child) {
    if ((KeyPreview || !from_child) && OnKeyDown) OnKeyDown(this, key, shift);
    if (key == 0 || from_child) return;
    if (TControl* focused = FocusControl()) focused->KeyDown(key);
}

void TForm::KeyUp(std::uint16_t& key, TShiftState shift, bool from_child) {
    if ((KeyPreview || !from_child) && OnKeyUp) OnKeyUp(this, key, shift);
}

TControl* TForm::FocusControl() const {
    TControl* first = nullptr;
    for (TControl* c : controls_)
        if (c->CanFocus() && (!first || c->GetTabOrder() < first->GetTabOrder())) first = c;
    return first;
}

TControl* TForm::ControlAt(int x, int y) const {
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        const TControl* c = *it;
        if (x >= c->GetLeft() && x < c->GetLeft() + c->GetWidth() && y >= c->GetTop() && y < c->GetTop() + c->GetHeight())
            return *it;
    }
    return nullptr;
}

// A press on the frame the toolkit draws is the frame's; one in the client area belongs to
// the control under it until the button is released, wherever the pointer goes meanwhile.
void TForm::PointerDown(const backend::PointerEvent& e) {
    if (frame_ && frame_->PointerDown(e, content_width_, content_height_)) return;
    if (e.button != backend::PointerButton::Left) return;
    int x = e.x, y = e.y;
    ToClient(x, y);
    pointer_capture_ = ControlAt(x, y);
    if (pointer_capture_) pointer_capture_->PointerDown(x, y);
}

void TForm::PointerUp(const backend::PointerEvent& e) {
    if (frame_ && frame_->PointerUp(e)) return;
    if (e.button != backend::PointerButton::Left || !pointer_capture_) return;
    int x = e.x, y = e.y;
    ToClient(x, y);
    std::exchange(pointer_capture_, nullptr)->PointerUp(x, y);
}

void TForm::PointerMoved(const backend::PointerEvent& e) {
    if (frame_ && frame_->PointerMoved(e, content_width_, content_height_)) return;
    int x = e.x, y = e.y;
    ToClient(x, y);
    if (pointer_capture_) pointer_capture_->PointerMoved(x, y);
}

// Only a frame the toolkit draws asks the window manager for drags.
void TForm::SystemDragNotTaken(const backend::PointerEvent& now) {
    if (frame_) frame_->SystemDragNotTaken(now);
}

// The wheel turns the control under the pointer, or else the one with the focus.
void TForm::Wheel(int x, int y, int notches) {
    ToClient(x, y);
    TControl* c = ControlAt(x, y);
    if (!c || !c->CanFocus()) c = FocusControl();
    if (c) c->Wheel(notches);
}

void TForm::FocusChanged(bool focused) {
    if (TControl* c = FocusControl()) c->SetFocused(focused);
}

void TForm::CloseRequested() { Close(); }

void TForm::MinimizedChanged(bool minimised) { Application->FormMinimised(*this, minimised); }

void TForm::FollowApplication(bool minimised) {
    if (!visible_ || !window_) return;
    if (minimised) window_->Minimize();
    else window_->Restore();
}

// The frame may be dragged as small as the program's size limits let it, but never below a
// pixel each way, which is as small as any window system makes a window.
void TForm::DragLimits(backend::SizeLimits::Point& min, backend::SizeLimits::Point& max) {
    backend::SizeLimits limits{{}, {}, {1, 1}, {INT_MAX / 2, INT_MAX / 2}};
    QuerySizeLimits(limits);
    const auto size = [](int v) { return std::clamp(v, 1, int(INT16_MAX)); };
    min = {size(limits.min_track.x), size(limits.min_track.y)};
    max = {std::max(min.x, size(limits.max_track.x)), std::max(min.y, size(limits.max_track.y))};
}

bool TForm::QuerySizeLimits(backend::SizeLimits& limits) {
    if (!min_max_handler_) return false;
    const auto to_point = [](backend::SizeLimits::Point p) { return TPoint{p.x, p.y}; };
    const auto from_point = [](TPoint p) { return backend::SizeLimits::Point{int(p.x), int(p.y)}; };
    TMinMaxInfo info{{}, to_point(limits.max_size), to_point(limits.max_position), to_point(limits.min_track),
                     to_point(limits.max_track)};
    TWMGetMinMaxInfo message;
    message.MinMaxInfo = &info;
    min_max_handler_(message);
    limits = {from_point(info.ptMaxSize), from_point(info.ptMaxPosition), from_point(info.ptMinTrackSize),
              from_point(info.ptMaxTrackSize)};
    return true;
}

// ---- TScreen ----------------------------------------------------------------------------

int TScreen::GetWidth() const { return backend::ScreenWidth(); }
int TScreen::GetHeight() const { return backend::ScreenHeight(); }
int TScreen::GetWorkAreaLeft() const { return backend::WorkArea().left; }
int TScreen::GetWorkAreaTop() const { return backend::WorkArea().top; }
int TScreen::GetWorkAreaWidth() const { return backend::WorkArea().width; }
int TScreen::GetWorkAreaHeight() const { return backend::WorkArea().height; }
int TScreen::GetPixelsPerInch() const { return backend::PixelsPerInchAt(0, 0); }

// ---- TApplication -----------------------------------------------------------------------

TApplication::TApplication() : TComponent(nullptr) {}

// Run has shut down already. A program that never ran the loop (the Windows in-process
// tests) ends here, while statics are destroyed: its forms go as they would at the end of
// Run, but the backend, whose own statics may be gone by now, is left to the process's end.
TApplication::~TApplication() { DestroyForms(); }

void TApplication::Initialize() {
    if (initialized_) return;
    initialized_ = true;
    title_ = backend::ExecutableTitle();
    try {
        backend::CreateApplicationWindow({title_, "TApplication"}, [this] {
            if (main_form_) main_form_->Close();
        });
    } catch (const std::exception& e) {
        ShowException(e);  // no window system to run on: say so, and end
        Shutdown();        // with what was opened before the failure given back
        std::exit(1);
    }
}

void TApplication::Run() {
    if (main_form_ && !terminated_) {
        main_form_->Show();
        backend::RunMessageLoop([this] { DestroyReleasedForms(); });
    }
    Shutdown();
}

void TApplication::Shutdown() {
    DestroyForms();
    if (std::exchange(initialized_, false)) backend::CloseApplicationWindow();
    terminated_ = false;
}

// Hidden first, so that no form is activated as the others go.
void TApplication::DestroyForms() {
    DestroyReleasedForms();
    for (TComponent* c : Components())
        if (auto* form = dynamic_cast<TForm*>(c)) form->Hide();
    DestroyComponents();  // the most recently created form first
    main_form_ = nullptr;
}

// The application is minimised and restored as one: when the user minimises one form (the
// one with the taskbar entry, where forms carry it), the others follow.
void TApplication::FormMinimised(TForm& from, bool minimised) {
    for (TComponent* c : Components())
        if (auto* form = dynamic_cast<TForm*>(c); form && form != &from) form->FollowApplication(minimised);
}

void TApplication::Release(TForm* form) {
    if (std::find(released_.begin(), released_.end(), form) == released_.end()) released_.push_back(form);
}

void TApplication::DestroyReleasedForms() {
    for (TForm* form : std::exchange(released_, {})) delete form;
}

void TApplication::Terminate() {
    if (terminated_) return;
    terminated_ = true;
    backend::Quit();
}

void TApplication::ShowException(const std::exception& e) const { backend::ShowError(title_, e.what()); }

void TApplication::FailCreate() {
    try {
        throw;
    } catch (const std::exception& e) {
        ShowException(e);
    }
    Shutdown();
    std::exit(1);
}

}  // namespace orv::vcl
