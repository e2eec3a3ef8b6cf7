// The control panel: the measurement in large bold type and the slider that sets the
// measuring window's opacity. Closing it closes the measuring window and so the program;
// Ctrl+C copies the measurement.
#pragma once

#include "ComCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"

using namespace orv::vcl;

class TForm2 : public TForm {
public:
    explicit TForm2(TComponent* AOwner);
    ~TForm2() override;

    TLabel* Label1 = nullptr;
    TTrackBar* TrackBar1 = nullptr;

    void FormCreate(TObject* Sender);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void FormKeyUp(TObject* Sender, Word& Key, TShiftState Shift);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void TrackBar1Change(TObject* Sender);
};

extern TForm2* Form2;
