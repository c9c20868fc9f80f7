// k715: starts the application, creates the form and runs it until it has closed. Every run
// ends with exit status 0; nothing is ever reported.

#include "platform/Forms.h"
#include "platform/Process.h"
#include "tool/DialogLayout.h"
#include "tool/Unit1.h"

int main(int argc, char** argv) {
  try {
    platform::SetCommandLine(argc, argv);
    platform::Application app;
    app.MainFormOnTaskBar = true;
    app.Title = std::u16string(DialogLayout::kCaption);
    TForm1 form(RunContext::FromProcess());
    Form1 = &form;
    app.Run(form);
    Form1 = nullptr;
  } catch (...) {
    // Nothing leaves the program but its files; a run that fails ends like any other, never
    // with the host's own input left for the host to carry out.
    try {
      TForm1::EndFailedRun();
    } catch (...) {
    }
  }
  return 0;
}
