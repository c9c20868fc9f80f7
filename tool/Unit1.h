#ifndef TOOL_UNIT1_H
#define TOOL_UNIT1_H

// TForm1, the line tool's one form. All its work happens in its two event handlers: FormShow
// reads the settings file and the host's temp file and then either draws the lines of a mode
// ("/R0" to "/R6") and closes at once, or stays open as the line-attribute dialog; FormClose
// writes the lines back to the host (mode runs only) and saves the settings file.
// The form owns its controls and, from showing to closing, the data object JG.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TJGdata/JwwGaibu.h"
#include "platform/FileLock.h"
#include "platform/Forms.h"
#include "platform/PreparedRemoval.h"
#include "platform/Process.h"

// Where a run takes place: the executable and the parameters it was given.
struct RunContext {
  std::u16string executablePath;
  std::u16string executableFolder;     // ending in a path separator
  std::vector<std::u16string> params;  // parameter 1 first

  // The run of the program started by commandLine: its parameters and its executable.
  static RunContext FromCommandLine(platform::CommandLine commandLine);
};

class TForm1 : public platform::Form {
 public:
  explicit TForm1(RunContext context);

  // ---- Controls of the dialog ----
  platform::Panel Panel1;
  platform::Panel Panel2;
  platform::Label Label1;
  platform::Label Label2;
  platform::Label Label3;
  platform::ComboBox ComboBox1;  // colour list
  platform::ComboBox ComboBox2;  // line-type list
  platform::ComboBox ComboBox3;  // width list with an edit field
  platform::Button Button3;      // register a preset
  platform::Button Button4;      // delete a preset
  platform::ListBox ListBox1;    // the presets
  platform::Button Button1;      // OK
  platform::Button Button2;      // Cancel

  // ---- Fields ----
  std::u16string AppPath;  // the executable's folder, ending in a separator
  std::u16string DatFile;  // the settings file: the executable's path with ".dat"
  std::unique_ptr<JwwGaibu::TJGdata> JG;
  double LastPx = 0.0;  // end point of the last line drawn
  double LastPy = 0.0;
  int col = 0;   // index in the colour list (0: the drawing's current colour)
  int ltp = 0;   // index in the line-type list (0: the drawing's current type)
  int wid = -1;  // line width; -1: the drawing's current width

  // Reads the settings file into the window position, LastPx/LastPy, col, ltp, wid and the
  // presets; a missing file, or one that could not be read whole (memory included), leaves the
  // values before reading.
  void OpenDatFile();
  // Writes the settings file from the window's (restored) position, the fields and the presets.
  // A failed write leaves the old file as it was, and a file that exists but could not be read
  // is left alone: writing the values before reading over it would lose its presets.
  void SaveDatFile();

  // Called by main first of all, before anything is allocated: in a mode run (a parameter
  // given) the host's file beside the executable is named in room set aside, so that a run that
  // fails however early can still remove it.
  static void PrepareFailedRun(int argc, char** argv) noexcept;
  // Called by main when a mode run failed before its form could close (out of memory in
  // starting up): the host's file is removed, so that the host does not carry out its own input.
  // Allocates nothing.
  static void EndFailedRun() noexcept;

  // ---- Event handlers ----
  void FormShow();
  void FormClose();
  void Button1Click();   // OK
  void Button2Click();   // Cancel
  void Button3Click();   // register a preset
  void Button4Click();   // delete the selected preset
  void ListBox1Click();  // apply the selected preset

 private:
  struct Point {
    double x = 0.0;
    double y = 0.0;
  };

  bool ModeRun() const { return !context_.params.empty(); }
  // Parameter n (1 first); fallback when the command line has fewer.
  std::u16string Param(std::size_t n, std::u16string_view fallback) const;

  void RunShow();
  void TakeTurn();
  void ResetSettings();
  void ReadDatFile();
  void WithdrawHostFile();

  void LayOut();
  void FillDialog();
  std::u16string PresetText() const;

  Point IndicatedPoint(int n) const;
  // Sends the line; false, sending nothing, when a coordinate of it is not finite.
  bool DrawLine(Point from, Point to);
  void SetLast(Point p);
  void DrawPointToPoint();     // /R0
  void DrawChain();            // /R1
  void DrawFromLast();         // /R2
  void DrawTyped();            // /R3
  void DrawAlong(double dir);  // /R4, /R5, /R6

  RunContext context_;
  // The host's file, named while memory is there: withdrawing it must not depend on more (the
  // removal is prepared with it and allocates nothing). The form's own removal is prepared only
  // where main named none early (the process's one serves then).
  std::u16string hostFile_;
  platform::PreparedRemoval hostRemoval_;
  // The settings file exists but could not be read, or has not been read yet: either way it is
  // not written over.
  bool datFileUnreadable_ = true;
  // The settings file's bytes as read (nullopt: there was none), while they are known to be what
  // it holds: the run has held its turn since it read them. The save then needs no second look.
  std::optional<std::string> datBytes_;
  bool datBytesKnown_ = false;
  bool runFailed_ = false;   // the showing failed: there is no answer for the host
  double readLastPx_ = 0.0;  // the end point as the settings file gave it
  double readLastPy_ = 0.0;
  platform::FileLock turn_;  // the folder's lock (k715.lck beside the settings file)
  // Whether a form's close has settled the host's file (written or withdrawn).
  static bool hostFileSettled;
};

// The program's one form, while it runs.
extern TForm1* Form1;

#endif  // TOOL_UNIT1_H
