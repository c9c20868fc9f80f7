// k715: starts the application, creates the form and runs it until it has closed. Every run
// ends with exit status 0; nothing is ever reported.

#include <optional>

#include "platform/Forms.h"
#include "platform/Process.h"
#include "tool/DialogLayout.h"
#include "tool/Unit1.h"

int main(int argc, char** argv) {
  // The run's context is kept beside the form: should the run fail, it still tells whether the
  // host awaits an answer, and where the host's file lies.
  std::optional<RunContext> context;
  try {
    context = RunContext::FromCommandLine(platform::ReadCommandLine(argc, argv));
    platform::Application app;
    app.MainFormOnTaskBar = true;
    app.Title = std::u16string(DialogLayout::kCaption);
    TForm1 form(*context);
    Form1 = &form;
    app.Run(form, context->executableFolder);
    Form1 = nullptr;
  } catch (...) {
    // Nothing leaves the program but its files; a run that fails ends like any other, never
    // with the host's own input left for the host to carry out.
    try {
      if (context) TForm1::EndFailedRun(*context);
    } catch (...) {
    }
  }
  return 0;
}
