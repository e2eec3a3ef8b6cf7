// The control panel's handlers.
#include "Unit2.h"

#include "Unit1.h"

TForm2* Form2 = nullptr;

TForm2::TForm2(TComponent* AOwner) : TForm(AOwner) {
    Publish("Label1", Label1);
    Publish("TrackBar1", TrackBar1);
    Publish("FormCreate", &TForm2::FormCreate);
    Publish("FormKeyDown", &TForm2::FormKeyDown);
    Publish("FormKeyUp", &TForm2::FormKeyUp);
    Publish("FormClose", &TForm2::FormClose);
    Publish("TrackBar1Change", &TForm2::TrackBar1Change);
    LoadForm("TForm2", "Unit2.dfm");
}

// Form2 names the panel only while it exists, so that the measuring window's handlers never
// reach one that is gone.
TForm2::~TForm2() { Form2 = nullptr; }

void TForm2::FormCreate(TObject*) { Form1->AlphaBlendValue = std::uint8_t(TrackBar1->Position); }

// Ctrl+C is the panel's, seen before the slider (key preview); every other key is the slider's.
void TForm2::FormKeyDown(TObject*, Word& Key, TShiftState Shift) {
    if (!IsCopyKey(Key, Shift)) return;
    Form1->CopySize();
    Key = 0;
}

void TForm2::FormKeyUp(TObject*, Word& Key, TShiftState) {
    if (Key == VK_ESCAPE) Close();
}

void TForm2::FormClose(TObject*, TCloseAction&) { Form1->Close(); }

void TForm2::TrackBar1Change(TObject*) { Form1->AlphaBlendValue = std::uint8_t(TrackBar1->Position); }
