// Forms, the screen and the application object.
//
// A form is built from its form definition: the derived class publishes its component
// fields and handlers by name (Publish), then calls LoadForm, which reads the definition,
// creates the children, creates the window hidden and runs OnCreate. The application
// creates forms (CreateForm stores the reference first, so handlers that run during the
// construction can already use it), runs the message loop, and once it ends destroys the
// forms and closes the window system's side of the program; it may then start again.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <variant>
#include <vector>

#include "Backend.h"
#include "Classes.h"
#include "Controls.h"
#include "Graphics.h"
#include "Messages.h"
#include "Property.h"
#include "drawn/drawn_frame.h"

namespace orv::vcl {

// The values of these settings that the toolkit carries out; a form definition that names
// another is refused when it is read.
enum class TBorderStyle { bsSizeable, bsDialog };
enum class TFormStyle { fsNormal, fsStayOnTop };
enum class TPosition { poDesigned, poScreenCenter };
enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };

using THandler = std::variant<TNotifyEvent, TKeyEvent, TCloseEvent>;

class TForm : public TComponent, private backend::WindowEvents, private drawn::Frame::Owner {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    // Bounds: the frame the user sees, title bar included. That is the outer rectangle
    // except where the window system keeps invisible borders around it (Windows 10 and 11),
    // which are left out.
    int GetLeft() const { return bounds_.left; }
    int GetTop() const { return bounds_.top; }
    int GetWidth() const { return bounds_.width; }
    int GetHeight() const { return bounds_.height; }
    void SetLeft(int v) { SetBounds({v, bounds_.top, bounds_.width, bounds_.height}); }
    void SetTop(int v) { SetBounds({bounds_.left, v, bounds_.width, bounds_.height}); }
    void SetWidth(int v) { SetBounds({bounds_.left, bounds_.top, v, bounds_.height}); }
    void SetHeight(int v) { SetBounds({bounds_.left, bounds_.top, bounds_.width, v}); }
    int GetClientWidth() const { return client_width_; }
    int GetClientHeight() const { return client_height_; }
    void SetClientWidth(int v);
    void SetClientHeight(int v);
    std::string GetCaption() const { return caption_; }
    void SetCaption(std::string text);
    std::uint8_t GetAlphaBlendValue() const { return alpha_; }
    void SetAlphaBlendValue(std::uint8_t alpha);

    Property<TForm, int, &TForm::GetLeft, &TForm::SetLeft> Left{this};
    Property<TForm, int, &TForm::GetTop, &TForm::SetTop> Top{this};
    Property<TForm, int, &TForm::GetWidth, &TForm::SetWidth> Width{this};
    Property<TForm, int, &TForm::GetHeight, &TForm::SetHeight> Height{this};
    Property<TForm, int, &TForm::GetClientWidth, &TForm::SetClientWidth> ClientWidth{this};
    Property<TForm, int, &TForm::GetClientHeight, &TForm::SetClientHeight> ClientHeight{this};
    Property<TForm, std::string, &TForm::GetCaption, &TForm::SetCaption> Caption{this};
    Property<TForm, std::uint8_t, &TForm::GetAlphaBlendValue, &TForm::SetAlphaBlendValue> AlphaBlendValue{this};

    // Settings fixed by the form definition before the window exists.
    bool AlphaBlend = false;
    unsigned BorderIcons = biSystemMenu | biMinimize | biMaximize;
    TBorderStyle BorderStyle = TBorderStyle::bsSizeable;
    TColor Color = clBtnFace;
    TFont Font;
    TFormStyle FormStyle = TFormStyle::fsNormal;
    bool KeyPreview = false;
    TPosition Position = TPosition::poDesigned;
    // The density the form is laid out for: the definition's, until the form is scaled to
    // the monitor it opens on, and again whenever it moves to a monitor of another density.
    int PixelsPerInch = 96;
    int TextHeight = 13;

    TNotifyEvent OnCreate, OnResize;
    TKeyEvent OnKeyDown, OnKeyUp;
    TCloseEvent OnClose;

    void Show();
    void Hide();
    bool Visible() const { return visible_; }
    // Runs OnClose with the action caHide; the main form then ends the application, any
    // other form does what the handler left in the action: nothing (caNone), hide (caHide),
    // minimise (caMinimize), or hide and be destroyed once the current event is handled
    // (caFree).
    void Close();

    // Children, in creation order, and their layout inside the client area.
    const std::vector<TControl*>& Controls() const { return controls_; }
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    void Realign();
    void ControlChanged();  // a child's look changed: redraw

    // For the form reader: a published handler or field, by name.
    const THandler* FindHandler(const std::string& name) const;
    bool BindField(const std::string& name, TComponent* component) const;
    bool ReadProperty(const formdef::Property& p, const PropertyReader& reader);
    bool Loading() const { return loading_; }

protected:
    template <class F> void Publish(const char* name, void (F::*handler)(TObject*)) {
        handlers_[name] = TNotifyEvent([this, handler](TObject* s) { (static_cast<F*>(this)->*handler)(s); });
    }
    template <class F> void Publish(const char* name, void (F::*handler)(TObject*, Word&, TShiftState)) {
        handlers_[name] =
            TKeyEvent([this, handler](TObject* s, Word& k, TShiftState sh) { (static_cast<F*>(this)->*handler)(s, k, sh); });
    }
    template <class F> void Publish(const char* name, void (F::*handler)(TObject*, TCloseAction&)) {
        handlers_[name] =
            TCloseEvent([this, handler](TObject* s, TCloseAction& a) { (static_cast<F*>(this)->*handler)(s, a); });
    }
    template <class C> void Publish(const char* name, C*& field) {
        fields_[name] = [&field](TComponent* c) { return (field = dynamic_cast<C*>(c)) != nullptr; };
    }
    // A handler for the size limits (WM_GETMINMAXINFO on Win32, the normal hints on X11);
    // it replaces all other handling.
    template <class F> void PublishMessage(void (F::*handler)(TWMGetMinMaxInfo&)) {
        min_max_handler_ = [this, handler](TWMGetMinMaxInfo& m) { (static_cast<F*>(this)->*handler)(m); };
    }

    // Reads the embedded form definition `file_name` (class name: the form's own), creates
    // the window hidden and runs OnCreate; what escapes OnCreate goes to the application's
    // ShowException, and the form is made all the same. A fault in the definition or the
    // window throws.
    void LoadForm(const std::string& class_name, const std::string& file_name);

private:
    // Keeps the bounds asked for, within the size limits, so that code reads them back at
    // once, and asks the window system; its report, whenever it comes, is the truth
    // (BoundsChanged), except that one answering an earlier request while later ones are
    // under way leaves the form with the last it asked for. Until the form is first shown,
    // the place asked for is its start position, which is kept within the user's reach
    // (KeptInReach).
    void SetBounds(const backend::Bounds& visible);
    // `visible` with its top-left corner on a monitor and its title bar within reach.
    backend::Bounds KeptInReach(const backend::Bounds& visible) const;
    void NoteRequest(const backend::Bounds& visible);
    void TakeReport(const backend::Bounds& visible);
    // The bounds the user sees of the window's outer rectangle, and the invisible borders
    // between the two.
    backend::Bounds VisibleBoundsOf(const backend::Bounds& outer) const;
    backend::FrameInsets InvisibleBorders() const;
    backend::WindowStyle Style() const;
    // The control that takes the keyboard while the form has it: the lowest in tab order.
    TControl* FocusControl() const;
    TControl* ControlAt(int x, int y) const;
    // Lays the definition out for the density of the monitor the form opens on, before
    // the window exists: the client size, the fonts and the children.
    void ScaleToMonitor();
    // The form's font and its children laid out for `ppi` from the definition; the client
    // size is the caller's.
    void ScaleContents(int ppi);
    int ScaledFromDesign(int value, int ppi) const;
    // A form the user sizes keeps its outer size at every density: its size is the user's.
    bool KeepsSizeAcrossDensities() const { return BorderStyle == TBorderStyle::bsSizeable; }
    void CreateWindowFromSettings();
    // The outer size of a window of `style` whose client area is width x height at `ppi`:
    // the frame the toolkit draws, or the window system's.
    static void OuterSizeForClient(const backend::WindowStyle& style, int ppi, int& width, int& height);
    // Takes the size of the window's content area as reported: the client area is what the
    // frame the toolkit draws leaves of it, or all of it. True when the client size changed.
    bool TakeContentSize(int width, int height);
    // A point of the content area in client coordinates.
    void ToClient(int& x, int& y) const;
    // Another form of the application was minimised or restored: follow it, if shown.
    void FollowApplication(bool minimised);
    friend class TApplication;

    // backend::WindowEvents
    void BoundsChanged(const backend::Bounds& outer, int content_width, int content_height) override;
    void Paint(const raster::Rect& area, const std::function<void(const raster::PixelBuffer&)>& blit) override;
    void KeyDown(std::uint16_t& key, TShiftState shift, bool from_child) override;
    void KeyUp(std::uint16_t& key, TShiftState shift, bool from_child) override;
    void PointerDown(const backend::PointerEvent& e) override;
    void PointerUp(const backend::PointerEvent& e) override;
    void PointerMoved(const backend::PointerEvent& e) override;
    void SystemDragNotTaken(const backend::PointerEvent& now) override;
    void Wheel(int x, int y, int notches) override;
    void FocusChanged(bool focused) override;
    void CloseRequested() override;
    void MinimizedChanged(bool minimised) override;
    bool QuerySizeLimits(backend::SizeLimits& limits) override;
    void SizeForDensity(int pixels_per_inch, int& width, int& height) override;
    void DensityChanged(int pixels_per_inch, const backend::Bounds& suggested) override;

    // drawn::Frame::Owner
    backend::Bounds FrameBounds() const override { return bounds_; }
    void DragTo(const backend::Bounds& outer) override { SetBounds(VisibleBoundsOf(outer)); }
    void DragLimits(backend::SizeLimits::Point& min, backend::SizeLimits::Point& max) override;

    std::string class_name_;
    // The layout as the form definition gave it, at its PixelsPerInch: every density's
    // layout is scaled from it.
    struct Design {
        int ppi = 96, width = 0, height = 0, client_width = 0, client_height = 0, font_height = 0;
    } design_;
    backend::Bounds bounds_;    // visible; as last asked for or reported, whichever came later
    backend::Bounds reported_;  // visible; as the window system last reported them
    // The visible bounds asked for since the last report the form took as the truth, oldest
    // first: an X server reports each request in turn, after the next may have been made.
    // A request the window system never answers is forgotten after the newest thousands:
    // keys at a thousand a second run hundreds ahead of a busy window manager's answers, and
    // a report of one forgotten would be taken as the truth and lose every step since.
    std::deque<backend::Bounds> unanswered_;
    static constexpr std::size_t kMostUnanswered = 4096;
    bool asked_since_report_ = false;  // bounds asked of the window since its last report
    int client_width_ = 0, client_height_ = 0;
    int content_width_ = 0, content_height_ = 0;  // as last reported
    TControl* pointer_capture_ = nullptr;  // the control a press began on, until release
    std::string caption_;
    std::uint8_t alpha_ = 255;
    bool visible_ = false;
    bool shown_before_ = false;  // since shown, the user places the form, not the program
    bool loading_ = true;
    std::unique_ptr<backend::Window> window_;
    std::unique_ptr<drawn::Frame> frame_;  // where the toolkit draws the window's frame
    std::vector<TControl*> controls_;
    // The window's picture: the part of its content area last painted (picture_area_), the
    // frame the toolkit draws included. Its room, kept while the form lives, is that of the
    // largest part painted (the X11 backend asks only for the part on the screen).
    raster::PixelBuffer picture_;
    raster::Rect picture_area_;
    bool client_drawn_ = false, frame_drawn_ = false;
    std::map<std::string, THandler> handlers_;
    std::map<std::string, std::function<bool(TComponent*)>> fields_;
    std::function<void(TWMGetMinMaxInfo&)> min_max_handler_;
};

class TScreen {
public:
    int GetWidth() const;
    int GetHeight() const;
    // The primary monitor's work area: the screen less the taskbar.
    int GetWorkAreaLeft() const;
    int GetWorkAreaTop() const;
    int GetWorkAreaWidth() const;
    int GetWorkAreaHeight() const;
    // The primary monitor's density in pixels per inch (96 at 100 %).
    int GetPixelsPerInch() const;

    ReadOnlyProperty<TScreen, int, &TScreen::GetWidth> Width{this};
    ReadOnlyProperty<TScreen, int, &TScreen::GetHeight> Height{this};
    ReadOnlyProperty<TScreen, int, &TScreen::GetWorkAreaLeft> WorkAreaLeft{this};
    ReadOnlyProperty<TScreen, int, &TScreen::GetWorkAreaTop> WorkAreaTop{this};
    ReadOnlyProperty<TScreen, int, &TScreen::GetWorkAreaWidth> WorkAreaWidth{this};
    ReadOnlyProperty<TScreen, int, &TScreen::GetWorkAreaHeight> WorkAreaHeight{this};
    ReadOnlyProperty<TScreen, int, &TScreen::GetPixelsPerInch> PixelsPerInch{this};
};

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    void Initialize();
    // Creates a form owned by the application. The reference is set before the form is
    // constructed; the first form created becomes the main form.
    template <class T> void CreateForm(T*& reference) {
        Initialize();
        void* memory = ::operator new(sizeof(T));
        reference = static_cast<T*>(memory);
        try {
            new (memory) T(this);
        } catch (...) {
            ::operator delete(memory);
            reference = nullptr;
            FailCreate();
        }
        if (!main_form_) main_form_ = reference;
    }
    // Shows the main form and dispatches messages until Terminate; then shuts down (below)
    // and returns.
    void Run();
    void Terminate();
    // Destroys `form` once the event being handled is over, so that its own handlers may
    // release it.
    void Release(TForm* form);
    void DestroyReleasedForms();
    // A form was minimised or restored by the user: the others follow.
    void FormMinimised(TForm& from, bool minimised);
    TForm* MainForm() const { return main_form_; }
    std::string Title() const { return title_; }
    // The default handler of an exception that escapes an event handler: a message box.
    void ShowException(const std::exception& e) const;

private:
    [[noreturn]] void FailCreate();
    // Destroys the forms, then closes the backend; the application is then as it was before
    // Initialize, and may start again. Again it does nothing.
    void Shutdown();
    // Hides every form, then destroys them, the most recently created first.
    void DestroyForms();

    bool initialized_ = false;  // from Initialize until the backend is closed
    bool terminated_ = false;
    TForm* main_form_ = nullptr;
    std::vector<TForm*> released_;
    std::string title_;
};

extern TApplication* Application;
extern TScreen* Screen;

}  // namespace orv::vcl
