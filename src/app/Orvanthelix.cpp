// The program: the application object creates the measuring window as its main form and
// runs the message loop until that window is closed. The native program first answers
// --help, --version and --desktop-report (command_line.h); the Windows program ignores
// its arguments.
#include "Forms.h"
#include "Unit1.h"
#ifdef ORV_NATIVE_COMMAND_LINE
#include "command_line.h"
#endif

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
#ifdef ORV_NATIVE_COMMAND_LINE
    if (const auto answered = AnswerCommandLine(argc, argv, stdout)) return *answered;
#endif
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
    return 0;
}
