// The toolkit on the fake window system: reading form definitions into forms (and every
// way a definition can be wrong), the form behaviour handlers rely on, the label and the
// slider as the holders of their controls' state, what becomes of an exception escaping a
// handler the form runs itself, and the application's orderly end.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "drawn/drawn_controls.h"
#include "formdef/form_definition.h"
#include "Forms.h"
#include "fake_backend.h"
#include "png_builder.h"

namespace {

using namespace orv::vcl;
using orv::fake::desktop;

// A form with one picture, counting its events.
class TTestForm : public TForm {
public:
    explicit TTestForm(TComponent* owner) : TForm(owner) {
        Publish("Image1", Image1);
        Publish("Label1", Label1);
        Publish("FormCreate", &TTestForm::FormCreate);
        Publish("FormResize", &TTestForm::FormResize);
        Publish("FormKeyUp", &TTestForm::FormKeyUp);
        Publish("FormClose", &TTestForm::FormClose);
        LoadForm("TTestForm", "Test.dfm");
    }
    void FormCreate(TObject*) {
        created_with_image = Image1 != nullptr && !Loading();
        if (!create_fault.empty()) throw std::runtime_error(create_fault);
    }
    void FormResize(TObject*) { ++resizes; }
    void FormKeyUp(TObject*, Word& key, TShiftState) { keys.push_back(key); }
    void FormClose(TObject*, TCloseAction& action) { ++closes, action = close_action; }

    TImage* Image1 = nullptr;
    TLabel* Label1 = nullptr;  // in the definitions that have one
    static inline std::string create_fault;  // what OnCreate throws, when set
    bool created_with_image = false;
    int resizes = 0, closes = 0;
    std::vector<Word> keys;
    TCloseAction close_action = TCloseAction::caHide;
};

const char* kTestForm = R"(object TestForm: TTestForm
  Left = 10
  Top = 20
  ClientWidth = 200
  ClientHeight = 100
  AlphaBlend = True
  OnCreate = FormCreate
  OnResize = FormResize
  OnKeyUp = FormKeyUp
  OnClose = FormClose
  object Image1: TImage
    Align = alClient
    Stretch = True
    Proportional = True
  end
end
)";

std::unique_ptr<TTestForm> MakeForm(const std::string& text = kTestForm) {
    desktop().resources["TTestForm"] = text;
    return std::make_unique<TTestForm>(nullptr);
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

TEST(FormReading, CreatesTheWindowFromTheDefinitionThenRunsOnCreate) {
    auto form = MakeForm();
    EXPECT_TRUE(form->created_with_image);
    EXPECT_EQ(form->Name, "TestForm");
    EXPECT_EQ(form->resizes, 0) << "no OnResize while the definition is read";
    orv::fake::FakeWindow* window = desktop().Find("TTestForm");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->bounds, (orv::backend::Bounds{10, 20, 200 + orv::fake::kSizeableFrameWidth,
                                                    100 + orv::fake::kSizeableFrameHeight}));
    EXPECT_TRUE(window->style.constant_opacity);
    EXPECT_TRUE(window->alpha_set) << "a layered window needs its opacity set to appear";
    EXPECT_FALSE(window->visible) << "forms are created hidden";
    EXPECT_EQ(form->Image1->Width, 200);
    EXPECT_EQ(form->Image1->Height, 100);
}

TEST(FormReading, FaultsNameTheFileLineAndName) {
    struct Case { const char* fault; std::string text; const char* message; };
    const Case cases[] = {
        {"unknown class", Replace(kTestForm, "Image1: TImage", "Image1: TButton"), "Test.dfm:11: unknown class 'TButton'"},
        {"unknown form property", Replace(kTestForm, "Top = 20", "Topp = 20"), "Test.dfm:3: unknown property 'Topp' of TTestForm"},
        {"unknown child property", Replace(kTestForm, "Stretch = True", "Strech = True"), "Test.dfm:13: unknown property 'Strech' of TImage"},
        {"unknown handler", Replace(kTestForm, "OnCreate = FormCreate", "OnCreate = FormCreated"), "Test.dfm:7: unknown handler 'FormCreated' for OnCreate"},
        {"handler of the wrong kind", Replace(kTestForm, "OnKeyUp = FormKeyUp", "OnKeyUp = FormCreate"), "Test.dfm:9: handler 'FormCreate' is not a key event"},
        {"no field for a child", Replace(kTestForm, "Image1: TImage", "Image2: TImage"), "Test.dfm:11: TTestForm has no field 'Image2'"},
        {"definition of another class", Replace(kTestForm, "TestForm: TTestForm", "TestForm: TForm9"), "Test.dfm:1: the definition is of class 'TForm9'"},
        {"value of the wrong type", Replace(kTestForm, "Left = 10", "Left = 'ten'"), "Test.dfm:2: Left must be an integer"},
        {"value not in the enumeration", Replace(kTestForm, "Align = alClient", "Align = alMiddle"), "Test.dfm:12: 'alMiddle' is not a value of Align"},
        {"a style the toolkit does not carry out", Replace(kTestForm, "AlphaBlend = True", "BorderStyle = bsToolWindow"), "Test.dfm:6: 'bsToolWindow' is not a value of BorderStyle that this toolkit supports"},
        {"a colour the toolkit does not know", Replace(kTestForm, "AlphaBlend = True", "Color = -2147483647"), "Test.dfm:6: Color is not a colour this toolkit knows"},
        {"not a boolean", Replace(kTestForm, "AlphaBlend = True", "AlphaBlend = Yes"), "Test.dfm:6: AlphaBlend must be True or False"},
        {"picture that is not a PNG", Replace(kTestForm, "Stretch = True", "Picture.Data = {0954506E67496D616765000102}"), "Test.dfm:13: invalid PNG picture: not a PNG file"},
        {"picture of an unknown class", Replace(kTestForm, "Stretch = True", "Picture.Data = {03414243}"), "Test.dfm:13: unknown graphic class 'ABC'"},
        {"syntax", Replace(kTestForm, "Left = 10", "Left 10"), "Test.dfm:2:"},
    };
    for (const Case& c : cases) {
        try {
            MakeForm(c.text);
            ADD_FAILURE() << c.fault << ": no error";
        } catch (const orv::formdef::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.fault << ": " << e.what();
        }
    }
}

TEST(FormReading, MissingDefinitionIsAnError) {
    desktop().resources.erase("TTestForm");
    EXPECT_THROW(TTestForm(nullptr), orv::formdef::Error);
}

TEST(FormBehaviour, ResizesRunOnResizeAndMovesDoNot) {
    auto form = MakeForm();
    form->Width = 300;
    EXPECT_EQ(form->resizes, 1);
    form->Left = 50;
    form->Top = 60;
    EXPECT_EQ(form->resizes, 1);
    form->ClientHeight = 10;
    EXPECT_EQ(form->resizes, 2);
    EXPECT_EQ(form->Height, 10 + orv::fake::kSizeableFrameHeight);
    EXPECT_EQ(form->Image1->Height, 10) << "the client control follows the client area";
}

std::string PictureData(const orv::test::Bytes& png) {
    static const char* digits = "0123456789ABCDEF";
    std::string hex = "0954506E67496D616765";  // "TPngImage", length-prefixed
    for (std::uint8_t b : png) hex += {digits[b >> 4], digits[b & 15]};
    return "Picture.Data = {" + hex + "}";
}

TEST(FormBehaviour, ClientAreaIsFaceColourWithThePictureInItsSquare) {
    // A 2 x 2 opaque red picture in a 200 x 100 client area: red square of 100, grey beside it.
    const orv::test::Bytes red = orv::test::simple_png(2, 2, 8, 2, {0, 255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255, 0, 0});
    auto form = MakeForm(Replace(kTestForm, "Stretch = True", "Stretch = True\n    " + PictureData(red)));
    orv::fake::FakeWindow* window = desktop().Find("TTestForm");
    const orv::raster::PixelBuffer painted = window->Paint();
    ASSERT_EQ(painted.width, 200);
    ASSERT_EQ(painted.height, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(painted.pixels[y * 200 + x], x < 100 ? 0xff0000u : 0xf0f0f0u) << x << "," << y;
    form->ClientWidth = 40;
    const orv::raster::PixelBuffer narrow = window->Paint();
    EXPECT_EQ(narrow.width, 40);
    EXPECT_EQ(narrow.pixels[39 * 40 + 39], 0xff0000u) << "tall: the square is as wide as the client area";
    EXPECT_EQ(narrow.pixels[41 * 40], 0xf0f0f0u);
}

// ---- Exceptions escaping handlers -------------------------------------------------------

// The errors the application reported while `act` ran.
std::vector<std::string> ReportedDuring(const std::function<void()>& act) {
    const std::size_t before = desktop().errors.size();
    act();
    return {desktop().errors.begin() + std::ptrdiff_t(before), desktop().errors.end()};
}

// As the component library's forms do: OnCreate's exception goes to the application's
// default handler, and the form is there, whole, with its window.
TEST(HandlerFaults, AnExceptionEscapingOnCreateIsReportedAndTheFormIsMadeAllTheSame) {
    std::unique_ptr<TTestForm> form;
    TTestForm::create_fault = "the work area is unknown";
    const std::vector<std::string> reported = ReportedDuring([&] { form = MakeForm(); });
    TTestForm::create_fault.clear();
    EXPECT_EQ(reported, (std::vector<std::string>{"the work area is unknown"}));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->created_with_image);
    ASSERT_NE(desktop().Find("TTestForm"), nullptr);
    form->Width = 300;
    EXPECT_EQ(form->resizes, 1) << "the form goes on";
}

// A control that fails to draw (a drawn label whose text cannot be rendered) is reported
// once per composition; the face colour and the controls after it are drawn, and the buffer
// is blitted, so the window system's paint is answered.
TEST(HandlerFaults, AControlThatFailsToDrawIsReportedAndTheRestOfTheFormIsShown) {
    desktop().WithoutNativeControls();
    desktop().text.fault = "FreeType cannot render the glyph U+0041";
    const orv::test::Bytes red = orv::test::simple_png(2, 2, 8, 2, {0, 255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255, 0, 0});
    const std::string label = "  object Label1: TLabel\n    Left = 150\n    Top = 0\n    Width = 50\n    Height = 20\n"
                              "    Caption = 'Label1'\n  end\n";
    auto form = MakeForm(Replace(Replace(kTestForm, "Stretch = True", "Stretch = True\n    " + PictureData(red)),
                                 "  object Image1: TImage", label + "  object Image1: TImage"));
    orv::fake::FakeWindow* window = desktop().Find("TTestForm");
    ASSERT_NE(form->Label1, nullptr);
    orv::raster::PixelBuffer painted;
    EXPECT_EQ(ReportedDuring([&] { painted = window->Paint(); }),
              (std::vector<std::string>{"FreeType cannot render the glyph U+0041"}));
    ASSERT_EQ(painted.width, 200) << "blitted";
    EXPECT_EQ(painted.pixels[50 * 200 + 50], 0xff0000u) << "the picture, drawn after the label";
    EXPECT_EQ(painted.pixels[50 * 200 + 150], 0xf0f0f0u) << "the face colour";
    EXPECT_TRUE(ReportedDuring([&] { window->Paint(); }).empty()) << "an unchanged form is only blitted again";
    form->Label1->Caption = "Label2";
    EXPECT_EQ(ReportedDuring([&] { window->Paint(); }).size(), 1u) << "drawn, and reported, again once it changed";
    desktop().text.fault.clear();
    form->Label1->Caption = "Label3";
    window->Paint();
    ASSERT_EQ(desktop().text.drawn.size(), 1u);
    EXPECT_EQ(desktop().text.drawn[0].text, "Label3") << "the label draws again once its text can be";
}

TEST(FormBehaviour, KeyPreviewDecidesWhetherChildKeysReachTheForm) {
    auto form = MakeForm();
    orv::fake::FakeWindow* window = desktop().Find("TTestForm");
    window->ReleaseKey(27);
    window->ReleaseKey(65, {}, true);  // from a child: not previewed
    EXPECT_EQ(form->keys, (std::vector<Word>{27}));
    form->KeyPreview = true;
    window->ReleaseKey(66, {}, true);
    EXPECT_EQ(form->keys, (std::vector<Word>{27, 66}));
}

TEST(FormBehaviour, CloseOfAFormThatIsNotMainRunsOnCloseThenHides) {
    auto form = MakeForm();
    form->Show();
    orv::fake::FakeWindow* window = desktop().Find("TTestForm");
    window->PressClose();
    EXPECT_EQ(form->closes, 1);
    EXPECT_FALSE(window->visible);
    EXPECT_FALSE(desktop().quit);

    form->Show();
    form->close_action = TCloseAction::caNone;
    form->Close();
    EXPECT_TRUE(window->visible) << "caNone keeps the form";
}

// A form with a label and a slider, recording the slider's change notifications.
class TControlsForm : public TForm {
public:
    explicit TControlsForm(TComponent* owner) : TForm(owner) {
        Publish("Label1", Label1);
        Publish("TrackBar1", TrackBar1);
        Publish("TrackBar1Change", &TControlsForm::TrackBar1Change);
        LoadForm("TControlsForm", "Controls.dfm");
    }
    void TrackBar1Change(TObject*) { changes.push_back(TrackBar1->Position); }

    TLabel* Label1 = nullptr;
    TTrackBar* TrackBar1 = nullptr;
    std::vector<int> changes;
};

std::unique_ptr<TControlsForm> MakeControlsForm() {
    desktop().resources["TControlsForm"] = R"(object ControlsForm: TControlsForm
  ClientWidth = 200
  ClientHeight = 50
  object Label1: TLabel
    Width = 200
    Height = 20
    Caption = 'first'
  end
  object TrackBar1: TTrackBar
    Top = 20
    Width = 200
    Height = 30
    Min = 10
    Max = 20
    Position = 15
    OnChange = TrackBar1Change
  end
end
)";
    return std::make_unique<TControlsForm>(nullptr);
}

// The label holds its caption: its control shows the definition's from the start and is
// told of every change, and only of changes.
TEST(Controls, TheLabelsControlShowsItsCaptionAndIsToldOfEachChange) {
    auto form = MakeControlsForm();
    auto& control = static_cast<orv::fake::FakeLabel&>(*desktop().Find("TControlsForm")->children.at(0));
    EXPECT_EQ(control.text, "first");
    form->Label1->Caption = "second";
    EXPECT_EQ(control.text, "second");
    form->Label1->Caption = "second";
    EXPECT_EQ(control.text_changes, 1) << "the same caption again is no change";
}

// The slider holds its range and position: what the program sets reaches its control, once
// for each real change and without OnChange; what the user does comes back to it.
TEST(Controls, TheSlidersControlFollowsTheProgramAndTheUserMovesTheComponent) {
    auto form = MakeControlsForm();
    TTrackBar& slider = *form->TrackBar1;
    orv::fake::FakeTrackBar& control = *desktop().track_bars.at(0);
    EXPECT_EQ(control.range, (orv::backend::SliderRange{10, 20, 15})) << "the definition's, from the start";
    struct Step {
        const char* what;
        std::function<void()> set;
        orv::backend::SliderRange expected;
        bool told;
    };
    const Step steps[] = {
        {"a position", [&] { slider.Position = 18; }, {10, 20, 18}, true},
        {"the same position", [&] { slider.Position = 18; }, {10, 20, 18}, false},
        {"past the end", [&] { slider.Position = 99; }, {10, 20, 20}, true},
        {"a maximum below the position", [&] { slider.Max = 12; }, {10, 12, 12}, true},
        {"the same maximum", [&] { slider.Max = 12; }, {10, 12, 12}, false},
        {"a minimum above the maximum", [&] { slider.Min = 30; }, {30, 30, 30}, true},
        {"a maximum below the minimum", [&] { slider.Max = 5; }, {5, 5, 5}, true},
        {"a wider range", [&] { slider.Max = 50; }, {5, 50, 5}, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int told_before = control.range_changes;
        step.set();
        EXPECT_EQ((orv::backend::SliderRange{slider.Min, slider.Max, slider.Position}), step.expected);
        EXPECT_EQ(control.range, step.expected) << "the control shows the component's range";
        EXPECT_EQ(control.range_changes > told_before, step.told);
    }
    EXPECT_TRUE(form->changes.empty()) << "OnChange is for the user's moves";
    control.UserMoves(30);
    control.UserMoves(99);
    EXPECT_EQ(slider.Position, 50);
    EXPECT_EQ(form->changes, (std::vector<int>{30, 50}));
}

// Where the window system has no controls of its own, the label is drawn into the form's
// picture from the caption it holds: with the form's font, centred as asked, inside its
// area; composed again when the caption changes, and only then.
TEST(Controls, WithoutNativeControlsTheLabelDrawsItsCaptionWhenItChanges) {
    desktop().WithoutNativeControls();
    auto form = MakeControlsForm();
    orv::fake::FakeWindow& window = *desktop().Find("TControlsForm");
    EXPECT_TRUE(window.children.empty()) << "no native control was made";
    const std::vector<orv::fake::FakeText::Drawn>& drawn = desktop().text.drawn;
    window.Paint();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].text, "first");
    EXPECT_EQ(drawn[0].x, 0) << "aligned left, as the definition leaves it";
    EXPECT_EQ(drawn[0].baseline, 11) << "the text cell at the top";
    EXPECT_EQ(drawn[0].clip, (orv::raster::Rect{0, 0, 200, 20}));
    EXPECT_EQ(drawn[0].font.name, "Tahoma");
    EXPECT_EQ(drawn[0].font.height, -11) << "the form's font";
    form->Label1->Caption = "second";
    window.Paint();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1].text, "second");
    form->Label1->Caption = "second";
    window.Paint();
    EXPECT_EQ(drawn.size(), 2u) << "the same caption again is no change: the picture is only blitted";
    form->Label1->Width = 150;
    window.Paint();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[2].clip, (orv::raster::Rect{0, 0, 150, 20})) << "drawn again in its new area";
}

// Where the window system has no controls of its own, the slider is drawn from the range
// its component holds and takes the form's input: the program's changes show without
// OnChange, the user's keys, presses and wheel move the component and run OnChange.
TEST(Controls, WithoutNativeControlsTheSliderShowsTheComponentsRangeAndTakesTheUsersInput) {
    desktop().WithoutNativeControls();
    auto form = MakeControlsForm();
    TTrackBar& slider = *form->TrackBar1;
    orv::fake::FakeWindow& window = *desktop().Find("TControlsForm");
    EXPECT_TRUE(desktop().track_bars.empty()) << "no native control was made";
    constexpr std::uint32_t kThumb = 0x007ad9;
    // Whether the painted thumb stands at `position` of the slider's range now.
    const auto thumb_at = [&](int position) {
        const orv::drawn::TrackBarGeometry g = orv::drawn::LayoutTrackBar({0, 20, 200, 30}, slider.Min, slider.Max, 20, true);
        const orv::raster::PixelBuffer p = window.Paint();
        return p.pixels[std::size_t(g.thumb_top + 1) * 200 + std::size_t(g.TickX(position))] == kThumb;
    };
    EXPECT_TRUE(thumb_at(15)) << "the definition's position";
    EXPECT_FALSE(thumb_at(18));
    struct Step {
        const char* what;
        std::function<void()> act;
        int position;
        std::vector<int> changes;  // OnChange, in order, since the start
    };
    const Step steps[] = {
        {"the program sets a position", [&] { slider.Position = 18; }, 18, {}},
        {"and a range", [&] { slider.Max = 30; }, 18, {}},
        {"a key", [&] { window.PressKey(VK_RIGHT); }, 19, {19}},
        {"a key at the end", [&] { window.PressKey(VK_END), window.PressKey(VK_END); }, 30, {19, 30}},
        {"a press beside the thumb", [&] { window.Press(20, 30), window.Release(20, 30); }, 28, {19, 30, 28}},
        {"the wheel", [&] { window.events.Wheel(100, 5, 3); }, 25, {19, 30, 28, 25}},
        {"a press on the label", [&] { window.Press(20, 10), window.Release(20, 10); }, 25, {19, 30, 28, 25}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(slider.Position, step.position);
        EXPECT_TRUE(thumb_at(step.position)) << "the thumb shows it";
        EXPECT_EQ(form->changes, step.changes);
    }
}

// Runs the application with a TTestForm as its main form; `user` acts while the loop runs.
void RunApplication(TTestForm*& main, const std::function<void()>& user) {
    desktop().resources["TTestForm"] = kTestForm;
    Application->CreateForm(main);
    desktop().session = user;
    Application->Run();
}

TEST(FormBehaviour, ACloseActionOfMinimiseOrFreeIsCarriedOut) {
    TTestForm* main = nullptr;
    RunApplication(main, [] {
        auto* other = new TTestForm(Application);
        orv::fake::FakeWindow* window = desktop().windows.back();
        other->Show();
        other->close_action = TCloseAction::caMinimize;
        other->Close();
        EXPECT_TRUE(window->minimized);
        EXPECT_TRUE(window->visible);

        other->close_action = TCloseAction::caFree;
        const std::size_t windows = desktop().windows.size();
        other->Close();
        EXPECT_FALSE(window->visible);
        EXPECT_EQ(desktop().windows.size(), windows) << "not destroyed while its own handler may still run";
        ASSERT_TRUE(desktop().after_each_event);
        desktop().after_each_event();
        EXPECT_EQ(desktop().windows.size(), windows - 1) << "destroyed once the event is handled";
        EXPECT_FALSE(desktop().quit);
    });
}

TEST(FormBehaviour, TheMainFormsCloseEndsTheApplication) {
    TTestForm* main = nullptr;
    RunApplication(main, [&] {
        ASSERT_EQ(Application->MainForm(), main);
        EXPECT_EQ(Application->Title(), "Orvanthelix");
        orv::fake::FakeWindow* window = desktop().Find("TTestForm");
        EXPECT_TRUE(window->visible) << "Run shows the main form";
        EXPECT_EQ(desktop().loops_run, 1);
        main->Close();
        EXPECT_EQ(main->closes, 1);
        EXPECT_TRUE(desktop().quit);
        EXPECT_TRUE(window->visible) << "the main form is not hidden by Close";
    });
}

// Once the loop is over, Run hides every form, destroys them the newest first (a released
// one that is still waiting included), closes the backend and only then returns; the
// backend is closed once, however often the application shuts down.
TEST(ApplicationEnd, RunHidesThenDestroysTheFormsNewestFirstThenClosesTheBackendOnce) {
    TTestForm* main = nullptr;
    RunApplication(main, [&] {
        main->Caption = "first";
        auto* second = new TTestForm(Application);
        second->Caption = "second";
        auto* released = new TTestForm(nullptr);
        released->Caption = "released";
        released->close_action = TCloseAction::caFree;
        released->Close();
        main->Close();
        EXPECT_EQ(desktop().log, (std::vector<std::string>{"open", "hide released"}))
            << "nothing is destroyed in the loop";
    });
    EXPECT_EQ(desktop().log, (std::vector<std::string>{"open", "hide released", "destroy released", "hide first",
                                                       "hide second", "destroy second", "destroy first", "close"}));
    EXPECT_TRUE(desktop().windows.empty());
    EXPECT_EQ(Application->MainForm(), nullptr);
    const std::vector<std::string> ended = desktop().log;
    Application->Run();
    EXPECT_EQ(desktop().log, ended) << "a second shutdown does nothing";
}

// An application that has ended is as before it started: a new run connects again, runs
// its loop until its own main form closes, and closes again, as a second program in the
// same process (a test, a restart) needs.
TEST(ApplicationEnd, AnEndedApplicationStartsAgainFromTheBeginning) {
    TTestForm* main = nullptr;
    RunApplication(main, [&] {
        main->Caption = "first";
        main->Close();
    });
    ASSERT_TRUE(desktop().quit);
    TTestForm* again = nullptr;
    RunApplication(again, [&] {
        again->Caption = "second";
        EXPECT_EQ(Application->MainForm(), again);
        EXPECT_FALSE(desktop().quit) << "the new connection has not been asked to quit";
        EXPECT_TRUE(desktop().Find("TTestForm")->visible);
        again->Close();
        EXPECT_TRUE(desktop().quit);
    });
    EXPECT_EQ(desktop().loops_run, 2);
    EXPECT_EQ(desktop().log, (std::vector<std::string>{"open", "hide first", "destroy first", "close", "open",
                                                       "hide second", "destroy second", "close"}));
}

}  // namespace
