// k715: starts the application, creates the form and runs it until it has closed. Every run
// ends with exit status 0; nothing is ever reported.

#include "platform/Forms.h"
#include "platform/Process.h"
#include "tool/DialogLayout.h"
#include "tool/Unit1.h"

int main(int argc, char** argv) {
  // Named before anything is allocated: however early a mode run fails, its host's file can go.
  TForm1::PrepareFailedRun(argc, argv);
  try {
    const RunContext context = RunContext::FromCommandLine(platform::ReadCommandLine(argc, argv));
    platform::Application app;
    app.MainFormOnTaskBar = true;
    app.Title = std::u16string(DialogLayout::kCaption);
    TForm1 form(context);
    Form1 = &form;
    app.Run(form, context.executableFolder);
    Form1 = nullptr;
  } catch (...) {
    // Nothing leaves the program but its files; a run that fails ends like any other, never
    // with the host's own input left for the host to carry out.
    TForm1::EndFailedRun();
  }
  return 0;
}
