// The program: the application object creates the measuring window as its main form and
// runs the message loop until that window is closed.
#include "Forms.h"
#include "Unit1.h"

int main() {
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
    return 0;
}
