// The measuring window: translucent, topmost, resizable below the usual minimum; its title
// shows its outer size and its client area the drafting-tools picture scaled to fit.
#pragma once

#include "ExtCtrls.h"
#include "Forms.h"

using namespace orv::vcl;

class TForm1 : public TForm {
public:
    explicit TForm1(TComponent* AOwner);
    ~TForm1() override;

    TImage* Image1 = nullptr;

    void FormCreate(TObject* Sender);
    void FormResize(TObject* Sender);
    void FormKeyUp(TObject* Sender, Word& Key, TShiftState Shift);
    void FormGetMinMaxInfo(TWMGetMinMaxInfo& Message);
};

extern TForm1* Form1;
