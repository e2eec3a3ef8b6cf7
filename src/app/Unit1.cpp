// The measuring window's handlers.
#include "Unit1.h"

#include "Clipbrd.h"
#include "Unit2.h"
#include "size_text.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) {
    Publish("Image1", Image1);
    Publish("FormCreate", &TForm1::FormCreate);
    Publish("FormResize", &TForm1::FormResize);
    Publish("FormKeyDown", &TForm1::FormKeyDown);
    Publish("FormKeyUp", &TForm1::FormKeyUp);
    PublishMessage(&TForm1::FormGetMinMaxInfo);
    LoadForm("TForm1", "Unit1.dfm");
}

// Form1 names the form only while it exists, whatever destroys it: the end of the program,
// the application object, a failed start.
TForm1::~TForm1() { Form1 = nullptr; }

// Half the screen, centred in the work area (the screen less the taskbar), with the
// control panel directly beneath it.
void TForm1::FormCreate(TObject*) {
    Width = Screen->Width / 2;
    Height = Screen->Height / 2;
    FormResize(nullptr);
    Left = Screen->WorkAreaLeft + (Screen->WorkAreaWidth - Width) / 2;
    Top = Screen->WorkAreaTop + (Screen->WorkAreaHeight - Height) / 2;

    Form2 = new TForm2(Application);
    FormResize(nullptr);  // the panel shows the measurement from the start, never its design caption
    Form2->Left = Left;
    Form2->Top = Top + Height;
    Form2->Show();
}

void TForm1::FormResize(TObject*) {
    const std::string size = SizeText();
    Caption = "Orvanthelix: " + size;
    if (Form2) Form2->Label1->Caption = size;
}

std::string TForm1::SizeText() const { return orv::size_text(Width, Height); }

void TForm1::CopySize() { Clipboard()->AsText = SizeText(); }

bool IsCopyKey(Word Key, TShiftState Shift) { return Key == 'C' && Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt); }

// Pixel-exact by keyboard: an arrow moves the ruler a pixel its way, and with Ctrl sizes it
// from its top-left corner (Right and Down grow it, Left and Up shrink it), within the
// frame's limits; with Shift each step is ten pixels. A held key repeats the step. Arrows
// with Alt are left to the system. Ctrl+C copies the size.
void TForm1::FormKeyDown(TObject*, Word& Key, TShiftState Shift) {
    if (IsCopyKey(Key, Shift)) {
        CopySize();
        return;
    }
    if (Shift.Contains(ssAlt)) return;
    const int step = Shift.Contains(ssShift) ? 10 : 1;
    const bool sizing = Shift.Contains(ssCtrl);
    switch (Key) {
        case VK_LEFT: if (sizing) Width = Width - step; else Left = Left - step; break;
        case VK_RIGHT: if (sizing) Width = Width + step; else Left = Left + step; break;
        case VK_UP: if (sizing) Height = Height - step; else Top = Top - step; break;
        case VK_DOWN: if (sizing) Height = Height + step; else Top = Top + step; break;
        default: break;
    }
}

void TForm1::FormKeyUp(TObject*, Word& Key, TShiftState) {
    if (Key == VK_ESCAPE) Close();
}

// Lets the frame be dragged smaller than the system's usual minimum; all other limits stay.
void TForm1::FormGetMinMaxInfo(TWMGetMinMaxInfo& Message) {
    Message.MinMaxInfo->ptMinTrackSize.x = 0;
    Message.MinMaxInfo->ptMinTrackSize.y = 0;
}
