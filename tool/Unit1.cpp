// The line tool's form: start of a run, the settings file, the seven drawing modes and the
// handlers of the line-attribute dialog.
//
// Settings file (k715.dat beside the executable), one value a line, UTF-8 with its mark:
//   1 window left, 2 window top (IntToText), 3 LastPx, 4 LastPy (FloatToText), 5 col, 6 ltp,
//   7 wid (IntToText), 8 the number of presets (written, never read), 9.. one preset a line.

#include "tool/Unit1.h"

#include <cassert>
#include <chrono>
#include <cmath>
#include <exception>
#include <string_view>
#include <utility>

#include "common/MyFunc.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "platform/TextFile.h"
#include "tool/DialogLayout.h"

using MyFunc::FloatToText;
using MyFunc::IntToText;
using MyFunc::TextFrom;
using MyFunc::TextMid;
using MyFunc::TextPos;
using MyFunc::TextToFloat;
using MyFunc::TextToInt;

TForm1* Form1 = nullptr;

namespace {

constexpr char16_t kTempFileName[] = u"JWC_TEMP.TXT";

// The longest a run waits for another in the same folder (a mode run takes milliseconds); then
// it goes on without its turn rather than not at all.
constexpr std::chrono::milliseconds kTurnWait{5000};

// The host's file as main names it before anything is allocated (mode runs only).
platform::PreparedRemoval& EarlyHostRemoval() {
  static platform::PreparedRemoval removal;
  return removal;
}

namespace L = DialogLayout;

// The control called name among root and its descendants; nullptr when there is none.
platform::Control* Descendant(platform::Control& root, std::u16string_view name) {
  if (root.Name() == name) return &root;
  for (platform::Control* child : root.Children()) {
    if (platform::Control* found = Descendant(*child, name)) return found;
  }
  return nullptr;
}

// The parent that the table gives the control called name: the form, or the form's control of
// that name, made before it (the table lists parents before their children).
platform::Control& ParentOf(platform::Form& form, std::u16string_view name) {
  const L::ControlSpec* spec = L::FindControl(name);
  assert(spec != nullptr);
  if (spec == nullptr || spec->parent.empty()) return form;
  platform::Control* parent = Descendant(form, spec->parent);
  assert(parent != nullptr);
  return parent != nullptr ? *parent : form;
}

// Puts the place, tab order, caption and setting of spec into control, which is of spec's kind.
void Apply(platform::Control& control, const L::ControlSpec& spec) {
  control.SetBounds(spec.left, spec.top, spec.width, spec.height);
  control.SetTabOrder(spec.tabOrder == L::kNoTabOrder ? platform::kNoTabOrder : spec.tabOrder);
  control.SetCaption(std::u16string(spec.caption));
  if (spec.setting == L::Setting::MoneyGreen) control.SetColor(L::kMoneyGreen);
  if (auto* box = dynamic_cast<platform::ComboBox*>(&control)) {
    box->SetStyle(spec.kind == L::Kind::ComboList ? platform::ComboStyle::DropDownList
                                                  : platform::ComboStyle::DropDown);
    box->SetIme(spec.setting == L::Setting::ImeOff ? platform::ImeMode::Off
                                                   : platform::ImeMode::Default);
  }
  if (auto* button = dynamic_cast<platform::Button*>(&control)) {
    button->SetDefault(spec.setting == L::Setting::Default);
    button->SetCancel(spec.setting == L::Setting::Cancel);
  }
}

template <std::size_t N>
void FillList(platform::ComboBox& box, const std::array<L::ListRun, N>& runs) {
  box.Items.Clear();
  for (const L::ListRun& run : runs) {
    if (run.count == 0) {
      box.Items.Add(std::u16string(run.text));
      continue;
    }
    for (int k = 0; k < run.count; ++k) {
      box.Items.Add(std::u16string(run.text) + IntToText(run.first + k));
    }
  }
}

}  // namespace

RunContext RunContext::FromCommandLine(platform::CommandLine commandLine) {
  RunContext context;
  context.executablePath = platform::ExecutablePath(commandLine.programName);
  context.executableFolder = platform::FolderOf(context.executablePath);
  context.params = std::move(commandLine.params);
  return context;
}

// Each control is made in the parent that the layout table gives it.
TForm1::TForm1(RunContext context)
    : platform::Form(u"Form1"),
      Panel1(ParentOf(*this, u"Panel1"), u"Panel1"),
      Panel2(ParentOf(*this, u"Panel2"), u"Panel2"),
      Label1(ParentOf(*this, u"Label1"), u"Label1"),
      Label2(ParentOf(*this, u"Label2"), u"Label2"),
      Label3(ParentOf(*this, u"Label3"), u"Label3"),
      ComboBox1(ParentOf(*this, u"ComboBox1"), u"ComboBox1"),
      ComboBox2(ParentOf(*this, u"ComboBox2"), u"ComboBox2"),
      ComboBox3(ParentOf(*this, u"ComboBox3"), u"ComboBox3"),
      Button3(ParentOf(*this, u"Button3"), u"Button3"),
      Button4(ParentOf(*this, u"Button4"), u"Button4"),
      ListBox1(ParentOf(*this, u"ListBox1"), u"ListBox1"),
      Button1(ParentOf(*this, u"Button1"), u"Button1"),
      Button2(ParentOf(*this, u"Button2"), u"Button2"),
      context_(std::move(context)),
      hostFile_(context_.executableFolder + kTempFileName) {
  if (!context_.params.empty()) {
    // The host's file is named once. In the process's own form main's early name gives way to
    // the exact one (a start through a link found in PATH names another folder early), which
    // then serves the form's close and a failure that escapes the form alike; a form without an
    // early name (none was made) prepares its own.
    if (EarlyHostRemoval().prepared()) {
      EarlyHostRemoval().Prepare(hostFile_);
    } else {
      hostRemoval_.Prepare(hostFile_);
    }
  }
  LayOut();
  OnShow = [this] { FormShow(); };
  OnClose = [this] { FormClose(); };
  Button1.OnClick = [this] { Button1Click(); };
  Button2.OnClick = [this] { Button2Click(); };
  Button3.OnClick = [this] { Button3Click(); };
  Button4.OnClick = [this] { Button4Click(); };
  ListBox1.OnClick = [this] { ListBox1Click(); };
}

void TForm1::LayOut() {
  SetCaption(std::u16string(L::kCaption));
  SetBounds(L::kDefaultLeft, L::kDefaultTop, L::kClientWidth, L::kClientHeight);
  SetBorder(L::kFixedSize ? platform::BorderStyle::Single : platform::BorderStyle::Sizeable);
  SetIcons({.systemMenu = true, .minimize = L::kMinimizeBox, .maximize = L::kMaximizeBox});
  SetColor(L::kMoneyGreen);
  SetFont({std::u16string(L::kFontName), L::kFontHeight});
  for (const L::ControlSpec& spec : L::kControls) {
    platform::Control* control = Descendant(*this, spec.name);
    assert(control != nullptr);
    if (control != nullptr) Apply(*control, spec);
  }
  for (std::u16string_view item : L::kWidthList) ComboBox3.Items.Add(std::u16string(item));
}

std::u16string TForm1::Param(std::size_t n, std::u16string_view fallback) const {
  if (n < 1 || n > context_.params.size()) return std::u16string(fallback);
  return context_.params[n - 1];
}

// ---- Settings file ----

void TForm1::OpenDatFile() {
  datFileUnreadable_ = false;
  datBytesKnown_ = false;
  try {
    ReadDatFile();
  } catch (const std::exception&) {
    // Out of memory half-way: a file that could not be read whole counts as unreadable, so that
    // the close leaves it as it is, and the run goes on with the values before reading.
    datFileUnreadable_ = true;
    ResetSettings();
  }
  readLastPx_ = LastPx;
  readLastPy_ = LastPy;
}

void TForm1::ResetSettings() {
  SetLeft(L::kDefaultLeft);
  SetTop(L::kDefaultTop);
  LastPx = 0.0;
  LastPy = 0.0;
  col = 0;
  ltp = 0;
  wid = -1;
  ListBox1.Items.Clear();
}

void TForm1::ReadDatFile() {
  ResetSettings();
  // A look that fails for lack of memory throws: the file then counts as unreadable, never as
  // absent, which would have the defaults written over its presets.
  if (DatFile.empty()) return;
  if (!platform::FileExistsChecked(DatFile)) {
    datBytes_.reset();
    datBytesKnown_ = turn_.held();
    return;
  }
  // The file is the program's own: a NUL in it is a character of its line.
  std::string bytes;
  const auto lines = platform::LoadLines(DatFile, platform::Nul::IsCharacter, &bytes);
  if (!lines) {
    datFileUnreadable_ = true;
    return;
  }
  datBytes_ = std::move(bytes);
  datBytesKnown_ = turn_.held();
  for (std::size_t i = 0; i < lines->size(); ++i) {
    const std::u16string& line = (*lines)[i];
    switch (i) {
      case 0:
        SetLeft(TextToInt(line));
        break;
      case 1:
        SetTop(TextToInt(line));
        break;
      case 2:
        LastPx = TextToFloat(line);
        break;
      case 3:
        LastPy = TextToFloat(line);
        break;
      case 4:
        col = TextToInt(line);
        break;
      case 5:
        ltp = TextToInt(line);
        break;
      case 6:
        wid = TextToInt(line);
        break;
      case 7:
        break;  // the number of presets: every further line is one, whatever this says
      default:
        ListBox1.Items.Add(line);
        break;
    }
  }
}

void TForm1::SaveDatFile() {
  // A settings file that could not be read, or one its user made read-only, is left as it is.
  if (datFileUnreadable_) return;
  try {
    if (platform::IsReadOnly(DatFile)) return;
    std::vector<std::u16string> lines{
        IntToText(Left()), IntToText(Top()), FloatToText(LastPx), FloatToText(LastPy),
        IntToText(col),    IntToText(ltp),   IntToText(wid),      IntToText(ListBox1.Items.Count()),
    };
    for (const std::u16string& preset : ListBox1.Items.All()) lines.push_back(preset);
    // Written through a temporary file: when this fails, the old settings and presets stay. A
    // mode run mostly leaves them as they were: the file is then not written (nor flushed) again.
    // What it holds is known without a second look when the run has held its turn since reading.
    if (datBytesKnown_ && turn_.held()) {
      platform::SaveLinesIfChanged(DatFile, lines.data(), lines.size(),
                                   platform::SaveEncoding::Utf8WithMark, datBytes_);
    } else {
      platform::SaveLinesIfChanged(DatFile, lines.data(), lines.size(),
                                   platform::SaveEncoding::Utf8WithMark);
    }
  } catch (const std::exception&) {
    // Out of memory: nothing is written, and the old file stays as it was.
  }
}

// ---- Showing and closing ----

void TForm1::FormShow() {
  if (ModeRun()) SetState(platform::WindowState::Minimized);
  try {
    RunShow();
  } catch (const std::exception&) {
    // Out of memory (or no thread to be had): the run has no answer for the host. A mode run
    // closes all the same, and its close withdraws the host's file rather than leave the host
    // its own input to carry out.
    runFailed_ = true;
    if (ModeRun()) Close();
  }
}

void TForm1::RunShow() {
  AppPath = context_.executableFolder;
  DatFile = platform::ChangeFileExt(context_.executablePath, u".dat");
  // Runs in one folder take turns from reading the files to the last save, so that the host's
  // file and the settings file always come from the same run. The dialog holds the turn only
  // while it reads and, later, while it saves.
  TakeTurn();
  OpenDatFile();
  JG = std::make_unique<JwwGaibu::TJGdata>();
  // A load that fails (memory included) leaves the model as it starts: the mode draws from
  // nothing then, and the answer still goes back.
  JG->OpenTempFile(AppPath + kTempFileName);
  JG->S_Init();
  if (!ModeRun()) {
    // Others may write the settings file while the dialog is open: its bytes are looked at anew.
    turn_.Release();
    datBytesKnown_ = false;
    datBytes_.reset();
    FillDialog();
    return;
  }

  JG->S_LGrp(JG->CurLGrp);
  JG->S_Lay(JG->CurLay);
  JG->S_Col(col, 1);
  JG->S_Ltp(ltp, 1);
  JG->S_Wid(wid);

  const std::u16string mode = Param(1, u"");
  const double axis = JG->Jikukaku;
  if (mode == u"/R0") {
    DrawPointToPoint();
  } else if (mode == u"/R1") {
    DrawChain();
  } else if (mode == u"/R2") {
    DrawFromLast();
  } else if (mode == u"/R3") {
    DrawTyped();
  } else if (mode == u"/R4") {
    DrawAlong(axis);
  } else if (mode == u"/R5") {
    DrawAlong(axis + 90.0);
  } else if (mode == u"/R6") {
    DrawAlong(axis + TextToFloat(Param(2, u"")));
  }
  Close();
}

void TForm1::FormClose() {
  if (ModeRun()) {
    bool delivered = false;
    try {
      // SaveTempFile removes the file itself when it cannot write it whole.
      if (JG && !runFailed_) delivered = JG->SaveTempFile(hostFile_);
    } catch (const std::exception&) {
    }
    if (!delivered) {
      WithdrawHostFile();
      // The host was handed no line: the settings keep the end point they had.
      LastPx = readLastPx_;
      LastPy = readLastPy_;
    }
  }
  JG.reset();
  // A run whose showing failed has nothing to record: a mode run delivered no line, and a dialog
  // shows values it never read.
  if (!runFailed_) {
    if (!turn_.held()) TakeTurn();
    SaveDatFile();
  }
  turn_.Release();
  hostFileSettled = true;
}

void TForm1::TakeTurn() {
  if (DatFile.empty()) return;
  try {
    turn_ = platform::FileLock::Acquire(platform::ChangeFileExt(DatFile, u".lck"), kTurnWait);
  } catch (const std::exception&) {
    // Out of memory: the run goes on without its turn.
  }
}

void TForm1::WithdrawHostFile() {
  // Prepared while memory was there, the removal needs none now.
  if (hostRemoval_.prepared()) {
    hostRemoval_.Remove();
    return;
  }
  if (EarlyHostRemoval().prepared()) {
    EarlyHostRemoval().Remove();
    return;
  }
  try {
    if (MyFunc::FileFound(hostFile_)) MyFunc::FileRemove(hostFile_);
  } catch (const std::exception&) {
  }
}

bool TForm1::hostFileSettled = false;

void TForm1::PrepareFailedRun(int argc, char** argv) noexcept {
  if (argc >= 2 && argv != nullptr)
    EarlyHostRemoval().PrepareBesideExecutable(argv[0], "JWC_TEMP.TXT");
}

void TForm1::EndFailedRun() noexcept {
  if (!hostFileSettled) EarlyHostRemoval().Remove();
}

// ---- Modes ----

namespace {

// turn(u, v, angle): (u, v) turned about the origin.
void Turn(double u, double v, double angle, double& x, double& y) {
  MyFunc::RotatePoint(u, v, 0.0, 0.0, angle, x, y);
}

}  // namespace

TForm1::Point TForm1::IndicatedPoint(int n) const {
  const JwwGaibu::TJwwIndPoint& p = JG->IPoints[static_cast<std::size_t>(n)];
  return {p.x, p.y};
}

bool TForm1::DrawLine(Point from, Point to) {
  // A coordinate that overflowed (or came out of a NaN) is sent as nothing by S_Line; the run
  // then draws no line there and keeps the last end point as it was.
  if (!std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(to.x) ||
      !std::isfinite(to.y)) {
    return false;
  }
  JG->S_Line(from.x, from.y, to.x, to.y);
  return true;
}

void TForm1::SetLast(Point p) {
  LastPx = p.x;
  LastPy = p.y;
}

void TForm1::DrawPointToPoint() {
  if (DrawLine(IndicatedPoint(1), IndicatedPoint(2))) SetLast(IndicatedPoint(2));
}

void TForm1::DrawChain() {
  for (int i = 1; i <= 98; ++i) {
    if (!JG->IPoints[static_cast<std::size_t>(i) + 1].flg) break;
    if (DrawLine(IndicatedPoint(i), IndicatedPoint(i + 1))) SetLast(IndicatedPoint(i + 1));
  }
}

void TForm1::DrawFromLast() {
  if (DrawLine({LastPx, LastPy}, IndicatedPoint(1))) SetLast(IndicatedPoint(1));
}

// A point is two parameters, x then y, along the drawing's axes. "@" in front of an x makes the
// point relative (the start to Last, the end to the start); a lone "@" as the start's x stands
// for Last and takes one parameter only.
void TForm1::DrawTyped() {
  std::u16string t[6];
  for (std::size_t n = 2; n <= 5; ++n) t[n] = Param(n, u"0.0");
  if (t[2] == u"@") {
    t[5] = t[4];
    t[4] = t[3];
  }
  const double axis = JG->Jikukaku;
  double dx = 0.0;
  double dy = 0.0;

  Point start;
  if (!t[2].empty() && t[2][0] == u'@') {
    start = {LastPx, LastPy};
    t[2].erase(0, 1);
  }
  if (!t[2].empty()) {
    Turn(TextToFloat(t[2]), TextToFloat(t[3]), axis, dx, dy);
    start.x += dx;
    start.y += dy;
  }

  Point end;
  if (!t[4].empty() && t[4][0] == u'@') {
    end = start;
    t[4].erase(0, 1);
  }
  if (!t[4].empty()) {
    Turn(TextToFloat(t[4]), TextToFloat(t[5]), axis, dx, dy);
    end.x += dx;
    end.y += dy;
  }

  if (MyFunc::SamePoint(start.x, start.y, end.x, end.y)) return;
  if (DrawLine(start, end)) SetLast(end);
}

// The line through point 1 in direction dir (degrees), from the foot of the perpendicular from
// point 2 to the foot of the perpendicular from point 3.
void TForm1::DrawAlong(double dir) {
  Point q[4];
  for (int n = 1; n <= 3; ++n) {
    const Point p = IndicatedPoint(n);
    Turn(p.x, p.y, -dir, q[n].x, q[n].y);
  }
  Point start;
  Point end;
  Turn(q[2].x, q[1].y, dir, start.x, start.y);
  Turn(q[3].x, q[1].y, dir, end.x, end.y);
  if (DrawLine(start, end)) SetLast(end);
}

// ---- The dialog ----

void TForm1::FillDialog() {
  FillList(ComboBox1, L::kColorList);
  FillList(ComboBox2, L::kLineTypeList);
  ComboBox3.SetText(u"");
  ComboBox1.SetItemIndex(col);
  ComboBox2.SetItemIndex(ltp);
  if (wid >= 0) ComboBox3.SetText(IntToText(wid));
}

// "C=", the colour index, " L=", the line-type index, " W=", the width text as it stands.
std::u16string TForm1::PresetText() const {
  return u"C=" + IntToText(ComboBox1.ItemIndex()) + u" L=" + IntToText(ComboBox2.ItemIndex()) +
         u" W=" + ComboBox3.Text();
}

void TForm1::Button1Click() {
  col = ComboBox1.ItemIndex();
  ltp = ComboBox2.ItemIndex();
  wid = ComboBox3.Text().empty() ? -1 : TextToInt(ComboBox3.Text());
  Close();
}

void TForm1::Button2Click() {
  Close();
}

void TForm1::Button3Click() {
  ListBox1.Items.Add(PresetText());
}

void TForm1::Button4Click() {
  if (ListBox1.Items.Count() > 0 && ListBox1.ItemIndex() >= 0) {
    ListBox1.Items.Delete(ListBox1.ItemIndex());
  }
}

// Reads a preset back: the number between "C=" and " L=", the number between " L=" and " W=",
// and the text after " W=". A marker that is missing counts as position -1: the number in front
// of it reads as 0 and the text after it begins at position 2 of the text searched.
void TForm1::ListBox1Click() {
  if (ListBox1.Items.Count() == 0 || ListBox1.ItemIndex() < 0) return;
  std::u16string s = ListBox1.Items[ListBox1.ItemIndex()];
  const int a = TextPos(u" L=", s);
  ComboBox1.SetItemIndex(TextToInt(TextMid(s, 2, a - 2)));
  s = TextFrom(s, a + 3);
  const int c = TextPos(u" W=", s);
  ComboBox2.SetItemIndex(TextToInt(TextMid(s, 0, c)));
  ComboBox3.SetText(TextFrom(s, c + 3));
}
