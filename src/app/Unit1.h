// The measuring window: translucent, topmost, resizable below the usual minimum; its title
// shows its outer size and its client area the drafting-tools picture scaled to fit. The
// arrow keys move and size it a pixel at a time, and Ctrl+C copies the size.
#pragma once

#include <string>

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
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void FormKeyUp(TObject* Sender, Word& Key, TShiftState Shift);
    void FormGetMinMaxInfo(TWMGetMinMaxInfo& Message);

    // The measurement as the title and the panel show it ("960/540 px").
    std::string SizeText() const;
    // Puts it on the clipboard.
    void CopySize();
};

extern TForm1* Form1;

// Ctrl+C, the key that copies, with Shift or without but never with Alt.
bool IsCopyKey(Word Key, TShiftState Shift);
