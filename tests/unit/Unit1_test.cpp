// The line tool's form driven through its handlers on the headless controls: the modes' geometry
// as written back to the host, the settings file, and the line-attribute dialog.

#include "tool/Unit1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/unit/TestSupport.h"
#include "tool/DialogLayout.h"

namespace {

namespace fs = std::filesystem;
using test_support::ReadBytes;
using test_support::U16;
using test_support::U8;
using test_support::WriteBytes;

// Three bytes long, which is why Utf8Lines starts reading at offset 3. The array ends in a NUL, so
// it can be passed where a C string is expected.
constexpr char kMark[] = "\xEF\xBB\xBF";

// Lines as a file with the UTF-8 mark and CR LF after each.
std::string Utf8File(const std::vector<std::string>& lines) {
  // The mark stands even before an empty list, so Utf8File({}) is a file of three bytes and not an
  // empty one.
  std::string bytes = kMark;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The lines of a file written as Utf8File writes them; {"<not UTF-8 with mark>"} otherwise.
std::vector<std::string> Utf8Lines(const std::string& bytes) {
  // Searching backwards from position 0 can match at the very start alone, so this is a prefix
  // test: a mark further on in the bytes does not count.
  if (bytes.rfind(kMark, 0) != 0) return {"<not UTF-8 with mark>"};
  std::vector<std::string> lines;
  std::size_t start = 3;
  // After a final CR LF start equals the size and the loop ends, so a closed last line adds no
  // empty entry. A file holding the mark alone gives an empty list, while an empty line between
  // two CR LF is kept as "".
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      // An unclosed last line is returned with a prefix instead of as plain text, so a comparison
      // with the expected lines fails and shows what is wrong.
      lines.push_back("<no CR LF>" + bytes.substr(start));
      break;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The attribute frame of a temp file without layer, colour, type or width lines.
const std::vector<std::string> kFrame = {"lg0", "ly0", "lc1", "lt1"};

// Gives the full expected content of a temp file: the four default attribute lines first, then the
// drawn lines. With an empty argument the result is the bare frame, which is what a run that draws
// nothing is expected to leave.
std::vector<std::string> Framed(std::vector<std::string> lines) {
  std::vector<std::string> all = kFrame;
  all.insert(all.end(), lines.begin(), lines.end());
  return all;
}

// Settings as SaveDatFile writes them: left, top, LastPx, LastPy, col, ltp, wid, count, presets.
std::vector<std::string> Settings(std::string lastPx, std::string lastPy,
                                  std::vector<std::string> presets = {}, std::string col = "0",
                                  std::string ltp = "0", std::string wid = "-1",
                                  std::string left = "50", std::string top = "50") {
  // The order of these eight values is the file format itself. The eighth is derived from the
  // presets passed in, so a test that wants a count that disagrees with its presets has to write
  // the lines by hand. The default arguments equal the values the form takes when there is no
  // settings file.
  std::vector<std::string> lines = {left, top, lastPx, lastPy,
                                    col,  ltp, wid,    std::to_string(presets.size())};
  lines.insert(lines.end(), presets.begin(), presets.end());
  return lines;
}

// A temporary folder holding the executable's place, JWC_TEMP.TXT and k715.dat.
class Unit1Test : public ::testing::Test {
 protected:
  // Gives each test a folder of its own, named after suite and test, so the fixed file names
  // inside it cannot collide between tests.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name) {
      // Names of parameterised tests contain slashes, which would otherwise turn the name into
      // nested folders.
      if (c == '/') c = '_';
    }
    // The random suffix keeps a run apart from the leftovers of an earlier one and from a second
    // run going on at the same time.
    dir_ = fs::temp_directory_path() /
           ("k715_unit1_" + name + "_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // The overload with an error code reports a failure without throwing. A test may also have
    // removed the folder itself, in which case there is nothing left to delete.
    fs::remove_all(dir_, ec);
  }

  fs::path TempFile() const { return dir_ / "JWC_TEMP.TXT"; }
  fs::path DatFile() const { return dir_ / "k715.dat"; }
  void WriteTemp(const std::vector<std::string>& lines) { WriteBytes(TempFile(), Utf8File(lines)); }
  void WriteDat(const std::vector<std::string>& lines) { WriteBytes(DatFile(), Utf8File(lines)); }
  std::vector<std::string> TempLines() const { return Utf8Lines(ReadBytes(TempFile())); }
  std::vector<std::string> DatLines() const { return Utf8Lines(ReadBytes(DatFile())); }

  RunContext Context(const std::vector<std::string>& params) const {
    RunContext context;
    // The folder ends in a slash, so a file name can be appended directly, as the next line does
    // for the executable.
    context.executableFolder = dir_.u16string() + u"/";
    context.executablePath = context.executableFolder + u"k715";
    // The parameters go in without the program's name, so params[0] is the mode, such as "/R0". An
    // empty list opens the dialog instead.
    for (const std::string& p : params) context.params.push_back(U16(p));
    return context;
  }

  // A form that has been shown with params: a mode run has closed again, a dialog stays open.
  std::unique_ptr<TForm1> Show(const std::vector<std::string>& params) {
    // Files the run is to read must be written before this call: with a mode parameter, reading,
    // drawing and saving are finished by the time it returns. The caller owns the form, and
    // destroying it allows a second one on the same files.
    auto form = std::make_unique<TForm1>(Context(params));
    form->Show();
    return form;
  }

  fs::path dir_;
};

// ---- Modes ----

struct ModeCase {
  // Printed through SCOPED_TRACE, so a failure inside the loop tells which row of the table it
  // belongs to.
  const char* name;
  std::vector<std::string> temp;      // JWC_TEMP.TXT as the host writes it
  std::vector<std::string> settings;  // k715.dat before the run (empty: none)
  std::vector<std::string> params;
  std::vector<std::string> lines;  // the lines written back after the frame
  std::string lastPx, lastPy;      // LastPx, LastPy saved afterwards
};

// Builds a host file whose point i lies at (10i, i). Chain(2) gives "hk 0", "hp1 10 1", "hp2 20
// 2". No two points coincide, so no segment of the chain has zero length.
std::vector<std::string> Chain(int points) {
  std::vector<std::string> temp = {"hk 0"};
  for (int i = 1; i <= points; ++i) {
    temp.push_back("hp" + std::to_string(i) + " " + std::to_string(i * 10) + " " +
                   std::to_string(i));
  }
  return temp;
}

// The segments joining the points of Chain: n points give n - 1 lines. For 99 points the last one
// is "980 98 990 99", whose end is the 990, 99 expected as the saved last point.
std::vector<std::string> ChainLines(int points) {
  std::vector<std::string> lines;
  for (int i = 1; i < points; ++i) {
    lines.push_back(std::to_string(i * 10) + " " + std::to_string(i) + " " +
                    std::to_string((i + 1) * 10) + " " + std::to_string(i + 1));
  }
  return lines;
}

// Non-zero last points let a case tell "left as it was" from "set to 0 0", which would look alike
// if the run started without settings.
const std::vector<std::string> kLastAt11 = Settings("1", "1");
const std::vector<std::string> kLastAt78 = Settings("7", "8");
// Base point (0, 5) and two points to project, (2, 9) and (7, -3), at axis angle 0. Projected on
// the horizontal through the base point they give (2, 5) and (7, 5); on the vertical through it,
// (0, 9) and (0, -3).
const std::vector<std::string> kFeet = {"hk 0", "hp1 0 5", "hp2 2 9", "hp3 7 -3"};

// For the modes that work on points, a missing point counts as 0 0: R0 without points draws
// nothing yet sets the last point to 0 0, and R1 without point 1 starts at the origin. R1 stops at
// the first gap, so with points 1, 2, 3 and 5 the chain ends at point 3. With point 1 alone it has
// no segment and keeps the last point. R2 joins the saved last point to hp1.
TEST_F(Unit1Test, ModesDrawTheirLinesAndMoveTheLastEndPoint) {
  // For R3, an @ before x makes the whole pair relative: the start counts from the last point, the
  // end from the start. With 1, 1 saved, "@5 0 @0 5" starts at (1+5, 1+0) = (6, 1) and ends at
  // (6+0, 1+5) = (6, 6). A lone @ as the start takes one parameter and means the last point, so "@
  // 30 40" draws from 7 8. Text that is no number counts as 0. In "1e308 0 @1e308 0" the end x
  // would be 2e308, beyond a double, so nothing is drawn and the last point stays.
  const ModeCase cases[] = {
      {"R0", {"hp1 1 2", "hp2 3.5 -4"}, {}, {"/R0"}, {"1 2 3.5 -4"}, "3.5", "-4"},
      {"R0 without points", {"hk 0"}, kLastAt78, {"/R0"}, {}, "0", "0"},
      {"R1 with 1-3 and 5",
       {"hp1 0 0", "hp2 10 0", "hp3 10 10", "hp5 0 10"},
       {},
       {"/R1"},
       {"0 0 10 0", "10 0 10 10"},
       "10",
       "10"},
      {"R1 with point 1 only", {"hp1 3 3"}, kLastAt78, {"/R1"}, {}, "7", "8"},
      {"R1 without point 1", {"hp2 4 5"}, {}, {"/R1"}, {"0 0 4 5"}, "4", "5"},
      {"R1 through 99 points", Chain(99), {}, {"/R1"}, ChainLines(99), "990", "99"},
      {"R2 first run", {"hp1 5 6"}, {}, {"/R2"}, {"0 0 5 6"}, "5", "6"},
      {"R2 from Last", {"hp1 5 6"}, kLastAt78, {"/R2"}, {"7 8 5 6"}, "5", "6"},
      {"R3 without parameters", {"hk 0"}, kLastAt78, {"/R3"}, {}, "7", "8"},
      {"R3 absolute", {"hk 0"}, {}, {"/R3", "10", "20", "30", "40"}, {"10 20 30 40"}, "30", "40"},
      {"R3 from Last", {"hk 0"}, kLastAt78, {"/R3", "@", "30", "40"}, {"7 8 30 40"}, "30", "40"},
      {"R3 relative", {"hk 0"}, kLastAt11, {"/R3", "@5", "0", "@0", "5"}, {"6 1 6 6"}, "6", "6"},
      {"R3 same point", {"hk 0"}, kLastAt78, {"/R3", "1", "2", "1", "2"}, {}, "7", "8"},
      {"R3 lone @ as end", {"hk 0"}, kLastAt78, {"/R3", "1", "2", "@"}, {}, "7", "8"},
      {"R3 start only", {"hk 0"}, {}, {"/R3", "1", "2"}, {"1 2 0 0"}, "0", "0"},
      {"R3 texts that are no numbers",
       {"hk 0"},
       {},
       {"/R3", "abc", "2", "3", "x"},
       {"0 2 3 0"},
       "3",
       "0"},
      {"R3 empty x parameters", {"hk 0"}, kLastAt78, {"/R3", "", "2", "@", "5"}, {}, "7", "8"},
      {"R3 overflowing to infinity",
       {"hk 0"},
       kLastAt78,
       {"/R3", "1e308", "0", "@1e308", "0"},
       {},
       "7",
       "8"},
      {"R6 turned beyond the range",
       {"hk 0", "hp1 1.7e308 1.7e308", "hp2 1.7e308 1.7e308", "hp3 1e308 1.7e308"},
       kLastAt78,
       {"/R6", "45"},
       {},
       "7",
       "8"},
      {"R4", kFeet, {}, {"/R4"}, {"2 5 7 5"}, "7", "5"},
      {"R6 without angle draws as R4", kFeet, {}, {"/R6"}, {"2 5 7 5"}, "7", "5"},
      {"R6 with angle 0", kFeet, {}, {"/R6", "0"}, {"2 5 7 5"}, "7", "5"},
      {"r0 in lower case", {"hp1 1 2", "hp2 3 4"}, kLastAt78, {"/r0"}, {}, "7", "8"},
      {"R0 with something after it", {"hp1 1 2", "hp2 3 4"}, kLastAt78, {"/R0x"}, {}, "7", "8"},
      {"empty parameter", {"hp1 1 2", "hp2 3 4"}, kLastAt78, {""}, {}, "7", "8"},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteTemp(c.temp);
    // The cases share one folder, so settings saved by the case before would otherwise supply its
    // last point to this one.
    fs::remove(DatFile());
    if (!c.settings.empty()) WriteDat(c.settings);
    const auto form = Show(c.params);
    // These three hold for a mode run whether or not it drew: the form is closed, was kept
    // minimized, and JG is false.
    EXPECT_TRUE(form->Closed());
    EXPECT_EQ(form->State(), platform::WindowState::Minimized);
    EXPECT_FALSE(form->JG);
    // The points the host wrote are gone and the file holds the frame and the result. This applies
    // to unknown modes too: "/r0", "/R0x" and an empty parameter leave a bare frame, which tells
    // the host that there is nothing to draw.
    EXPECT_EQ(TempLines(), Framed(c.lines));
    // Settings gets two values here, so the remaining ones must still be the defaults: a mode run
    // may change nothing but the last point.
    EXPECT_EQ(DatLines(), Settings(c.lastPx, c.lastPy));
  }
}

// Numbers of the line that the run wrote after the frame.
std::vector<double> WrittenLine(const std::vector<std::string>& lines) {
  // Stays empty unless exactly one line follows the frame, so the size check in the calling test
  // catches both a missing line and a surplus one.
  std::vector<double> numbers;
  if (lines.size() != kFrame.size() + 1) return numbers;
  std::istringstream in(lines.back());
  double v = 0.0;
  while (in >> v) numbers.push_back(v);
  return numbers;
}

// Sine and cosine of an angle converted from degrees are not exact, so a coordinate meant to be 0
// can come out as a tiny number. Hence these cases compare numbers within 1e-12, where the test
// above compares text.
TEST_F(Unit1Test, TurnedModesFollowTheAxisAngleWithinTheDegreeConversion) {
  // An axis angle of 90 turns the parameters of R3 about the origin: (10, 0) becomes (0, 10). R5
  // projects at the axis angle plus 90, so at -90 it gives what R4 gives at 0. R6 adds its
  // parameter to the axis angle: 30 + 15 = 45, where (10, 0) projected on the diagonal through the
  // origin is (5, 5) and (10, 10) already lies on it.
  struct Case {
    const char* name;
    std::vector<std::string> temp;
    std::vector<std::string> params;
    double x1, y1, x2, y2;
  } const cases[] = {
      {"R3 at axis angle 90", {"hk 90"}, {"/R3", "10", "0", "20", "0"}, 0, 10, 0, 20},
      {"R5", kFeet, {"/R5"}, 0, 9, 0, -3},
      {"R6 at 90", kFeet, {"/R6", "90"}, 0, 9, 0, -3},
      {"R4 at axis angle 90", {"hk 90", "hp1 0 5", "hp2 2 9", "hp3 7 -3"}, {"/R4"}, 0, 9, 0, -3},
      {"R5 at axis angle -90", {"hk -90", "hp1 0 5", "hp2 2 9", "hp3 7 -3"}, {"/R5"}, 2, 5, 7, 5},
      {"R6 at 45", {"hk 0", "hp1 0 0", "hp2 10 0", "hp3 0 10"}, {"/R6", "45"}, 5, 5, 5, 5},
      {"R6 at axis 30 + 15",
       {"hk 30", "hp1 0 0", "hp2 10 0", "hp3 10 10"},
       {"/R6", "15"},
       5,
       5,
       10,
       10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteTemp(c.temp);
    fs::remove(DatFile());
    const auto form = Show(c.params);
    // Taken from the expected values and not from the output, so a line that is missing by mistake
    // cannot pass as a degenerate case.
    const bool degenerate = std::abs(c.x1 - c.x2) < 1e-9 && std::abs(c.y1 - c.y2) < 1e-9;
    const std::vector<double> line = WrittenLine(TempLines());
    if (degenerate) {
      // The two feet coincide within far less than 1e-10: nothing is written, Last still moves.
      EXPECT_EQ(TempLines(), kFrame);
    } else {
      // An assertion that ends the test, because the four lines after it index into the vector.
      ASSERT_EQ(line.size(), 4u);
      EXPECT_NEAR(line[0], c.x1, 1e-12);
      EXPECT_NEAR(line[1], c.y1, 1e-12);
      EXPECT_NEAR(line[2], c.x2, 1e-12);
      EXPECT_NEAR(line[3], c.y2, 1e-12);
    }
    // Checked for both branches: when the two projected points coincide, the last point still
    // moves to them, unlike R3 with two equal points.
    EXPECT_NEAR(form->LastPx, c.x2, 1e-12);
    EXPECT_NEAR(form->LastPy, c.y2, 1e-12);
  }
}

// Covers how the stored list positions become the host's codes, and what is taken over from the
// file the host wrote.
TEST_F(Unit1Test, FrameCarriesTheDrawingsLayerAndTheChosenAttributes) {
  // Colour 0, type 0 and width -1 keep the file's own values. Otherwise the positions are
  // translated: colour 10 is written as lc101 and 3 as lc3, type 15 as lt16 and 19 as lt31. A
  // width line appears only if the host wrote one, so 40 is dropped in the third case, and 40000
  // becomes lw0. Where a layer group line occurs twice, the first one, lg3, is used.
  struct Case {
    const char* name;
    std::vector<std::string> temp;
    std::string col, ltp, wid;
    std::vector<std::string> frame;
  } const cases[] = {
      {"current values",
       {"lg3", "lgA", "ly2", "lc5", "lt2", "lw25"},
       "0",
       "0",
       "-1",
       {"lg3", "ly2", "lc5", "lt2", "lw25"}},
      {"chosen values",
       {"lg0", "ly0", "lc5", "lt2", "lw25"},
       "10",
       "15",
       "40",
       {"lg0", "ly0", "lc101", "lt16", "lw40"}},
      {"no width in the file", {"lgF", "lyF"}, "3", "19", "40", {"lgF", "lyF", "lc3", "lt31"}},
      {"width out of range", {"lw5"}, "0", "0", "40000", {"lg0", "ly0", "lc1", "lt1", "lw0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteTemp(c.temp);
    WriteDat(Settings("0", "0", {}, c.col, c.ltp, c.wid));
    // "/R9" is a mode that draws nothing, so the file afterwards holds the frame and no lines.
    Show({"/R9"});
    EXPECT_EQ(TempLines(), c.frame);
  }
}

// With no input there is no encoding to take over, and the output starts without the UTF-8 mark.
// The comparison is on raw bytes because Utf8Lines would reject such a file.
TEST_F(Unit1Test, ModeRunWithoutTempFileWritesTheFrameInTheLegacyCodePage) {
  Show({"/R0"});
  EXPECT_EQ(ReadBytes(TempFile()), "lg0\r\nly0\r\nlc1\r\nlt1\r\n");
}

TEST_F(Unit1Test, ModeRunInAFolderThatIsGoneEndsQuietly) {
  // The form is built while the folder still exists and shown after it has gone, so it is the
  // reading and writing during the run that fail. The run must still close the form and must not
  // create the folder again.
  auto form = std::make_unique<TForm1>(Context({"/R0"}));
  fs::remove_all(dir_);
  form->Show();
  EXPECT_TRUE(form->Closed());
  EXPECT_FALSE(fs::exists(dir_));
}

// ---- Settings file ----

TEST_F(Unit1Test, SettingsFileIsReadLineByLine) {
  struct Case {
    const char* name;
    std::string bytes;  // k715.dat (none when empty)
    int left, top;
    double lastPx, lastPy;
    int col, ltp, wid;
    std::vector<std::string> presets;
  } const cases[] = {
      {"no file", "", 50, 50, 0, 0, 0, 0, -1, {}},
      {"three lines", Utf8File({"120", "-30", "2.5"}), 120, -30, 2.5, 0, 0, 0, -1, {}},
      {"all values",
       Utf8File({"1", "2", "1E-5", "-0.5", "3", "12", "25", "2", "C=3 L=12 W=25", "C=0 L=0 W="}),
       1,
       2,
       1e-5,
       -0.5,
       3,
       12,
       25,
       {"C=3 L=12 W=25", "C=0 L=0 W="}},
      {"line 8 says 5, two presets follow",
       Utf8File({"1", "2", "3", "4", "5", "6", "7", "5", "a", "b"}),
       1,
       2,
       3,
       4,
       5,
       6,
       7,
       {"a", "b"}},
      {"numbers that are not numbers",
       Utf8File({"x", "1.5", "abc", "4 ", "abc", " 7", "abc", "zz", "", "p"}),
       0,
       0,
       0,
       0,
       0,
       7,
       0,
       {"", "p"}},
      {"hexadecimal and blanks", Utf8File({"  $10", "+7", " 1e2"}), 16, 7, 100, 0, 0, 0, -1, {}},
      {"without mark, lone LF and CR line ends", "10\n20\r30\r\n40", 10, 20, 30, 40, 0, 0, -1, {}},
      {"UTF-16 LE",
       std::string("\xFF\xFE"
                   "9\0\r\0\n\0"
                   "8\0",
                   10),
       9,
       8,
       0,
       0,
       0,
       0,
       -1,
       {}},
      {"empty file", Utf8File({}), 50, 50, 0, 0, 0, 0, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(DatFile());
    // Empty bytes stand for no file. The "empty file" case does not fall under this, since its
    // bytes hold the mark.
    if (!c.bytes.empty()) WriteBytes(DatFile(), c.bytes);
    TForm1 form(Context({}));
    // The form is not shown here, so the path is set by hand and OpenDatFile is called directly.
    form.DatFile = DatFile().u16string();
    // Values that differ from the defaults, and an old list entry, are put in first. Reading must
    // replace them even when the file is missing or short, otherwise stale values would survive.
    form.SetLeft(5);
    form.LastPx = 9;
    form.wid = 9;
    form.ListBox1.Items.Add(u"old");
    form.OpenDatFile();
    EXPECT_EQ(form.Left(), c.left);
    EXPECT_EQ(form.Top(), c.top);
    // An exact comparison of doubles: "1E-5" has to be read as the same number the compiler makes
    // of 1e-5.
    EXPECT_EQ(form.LastPx, c.lastPx);
    EXPECT_EQ(form.LastPy, c.lastPy);
    EXPECT_EQ(form.col, c.col);
    EXPECT_EQ(form.ltp, c.ltp);
    EXPECT_EQ(form.wid, c.wid);
    std::vector<std::string> presets;
    for (const std::u16string& p : form.ListBox1.Items.All()) presets.push_back(U8(p));
    EXPECT_EQ(presets, c.presets);
  }
}

// The settings file is the program's own: a NUL in a preset is a character of it, in every
// encoding, and the presets after it are kept, through a run that rewrites the file.
TEST_F(Unit1Test, ANulInAPresetIsACharacterOfIt) {
  // Built by count and character, because a string made from a C string literal would end at the
  // NUL.
  const std::string nul(1, '\0');
  // Widens each character to two bytes, low byte first, by adding a zero byte. That is correct
  // UTF-16 only because the text is pure ASCII.
  const std::string utf16le = std::string("\xFF\xFE") + [] {
    const std::string text = std::string("1\r\n2\r\n0\r\n0\r\n0\r\n0\r\n-1\r\n2\r\nC=1") +
                             std::string(1, '\0') + "x\r\nC=2\r\n";
    std::string wide;
    for (const char c : text) wide += std::string{c, '\0'};
    return wide;
  }();
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"UTF-8", Utf8File({"1", "2", "0", "0", "0", "0", "-1", "2", "C=1" + nul + "x", "C=2"})},
      {"UTF-16", utf16le},
      {"legacy", "1\r\n2\r\n0\r\n0\r\n0\r\n0\r\n-1\r\n2\r\nC=1" + nul + "x\r\nC=2\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteTemp({"hp1 1 2", "hp2 3 4"});
    WriteBytes(DatFile(), c.bytes);
    Show({"/R0"});
    // Whichever encoding went in, the file comes out in UTF-8 with the mark. The last two
    // arguments are left and top, 1 and 2 as in the input, and 3, 4 is the end of the line just
    // drawn.
    EXPECT_EQ(DatLines(), Settings("3", "4", {"C=1" + nul + "x", "C=2"}, "0", "0", "-1", "1", "2"));
  }
}

TEST_F(Unit1Test, ModeRunRewritesTheSettingsWithOnlyTheEndPointChanged) {
  WriteTemp({"hp1 1 2", "hp2 0.1 -1234.5678"});
  // The count line says 5 but three presets follow, one of them empty. Colour 300 and width -5
  // match no list entry or usable width, yet a mode run has to write them back as they were.
  WriteDat({"-8", "900", "0", "0", "300", "7", "-5", "5", "C=1 L=2 W=3", "", "7"});
  Show({"/R0"});
  // The expected count is 3, worked out by Settings from the presets, so the wrong 5 is corrected
  // on writing.
  EXPECT_EQ(DatLines(),
            Settings("0.1", "-1234.5678", {"C=1 L=2 W=3", "", "7"}, "300", "7", "-5", "-8", "900"));
}

TEST_F(Unit1Test, SettingsSurviveAFolderThatCannotTakeTheNewFile) {
  // The new settings go to a temporary file beside k715.dat first; a k715.dat that is a folder
  // cannot be replaced, and stays as it was.
  fs::create_directory(DatFile());
  // A file inside makes the folder non-empty, and its content shows afterwards that the folder was
  // not emptied or replaced.
  WriteBytes(DatFile() / "inside", "kept");
  WriteTemp({"hp1 1 2", "hp2 3 4"});
  const auto form = Show({"/R0"});
  EXPECT_TRUE(form->Closed());
  // The drawn line reaches the host even though the settings could not be saved: the two files do
  // not depend on each other.
  EXPECT_EQ(TempLines(), Framed({"1 2 3 4"}));
  EXPECT_TRUE(fs::is_directory(DatFile()));
  EXPECT_EQ(ReadBytes(DatFile() / "inside"), "kept");
}

// ---- Dialog ----

TEST_F(Unit1Test, DialogRunLeavesTheTempFileAloneAndStaysOpen) {
  const std::string temp = Utf8File({"hp1 1 2", "hp2 3 4"});
  // Input that R0 would turn into a line, so an accidental mode run would show up as a changed
  // file.
  WriteBytes(TempFile(), temp);
  const auto form = Show({});
  EXPECT_FALSE(form->Closed());
  EXPECT_EQ(form->State(), platform::WindowState::Normal);
  // JG is true while the dialog is open and false once it has closed. In a mode run it is false
  // after Show.
  EXPECT_TRUE(form->JG);
  form->Button2Click();
  EXPECT_TRUE(form->Closed());
  EXPECT_FALSE(form->JG);
  EXPECT_EQ(ReadBytes(TempFile()), temp);
  // Cancel writes the settings file too, here creating it with the default values.
  EXPECT_EQ(DatLines(), Settings("0", "0"));
}

// Position 0 of the two lists means "current", and an empty width box is how -1 is shown. Pressing
// OK without touching anything must therefore lead back to 0, 0 and -1.
TEST_F(Unit1Test, FreshDialogShowsTheCurrentEntriesAndAnEmptyWidth) {
  const auto form = Show({});
  EXPECT_EQ(form->ComboBox1.ItemIndex(), 0);
  EXPECT_EQ(form->ComboBox1.Text(), U16("現在線色"));
  EXPECT_EQ(form->ComboBox2.ItemIndex(), 0);
  EXPECT_EQ(form->ComboBox2.Text(), U16("現在線種"));
  EXPECT_EQ(form->ComboBox3.Text(), u"");
  EXPECT_EQ(form->ListBox1.Items.Count(), 0);
  form->Button1Click();
  EXPECT_TRUE(form->Closed());
  EXPECT_EQ(form->col, 0);
  EXPECT_EQ(form->ltp, 0);
  EXPECT_EQ(form->wid, -1);
  EXPECT_EQ(DatLines(), Settings("0", "0"));
}

TEST_F(Unit1Test, DialogShowsTheStoredChoice) {
  // A position past the end of a list, such as colour 300, selects nothing and shows no text.
  // Negative widths appear as an empty box, while 0 is an ordinary width and is shown as "0".
  // Position 265 is the last colour, SXF-256, since SXF-n sits at n + 9.
  struct Case {
    const char* name;
    std::string col, ltp, wid;
    int colIndex, ltpIndex;
    std::string colText, ltpText, widText;
  } const cases[] = {
      {"ordinary", "3", "12", "25", 3, 12, "線色3", "ランダム線3", "25"},
      {"last entries", "265", "50", "0", 265, 50, "SXF-256", "SXF-32", "0"},
      {"outside the lists", "300", "-1", "-1", -1, -1, "", "", ""},
      {"width -2", "10", "15", "-2", 10, 15, "SXF-1", "倍長線種1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteDat(Settings("0", "0", {}, c.col, c.ltp, c.wid));
    const auto form = Show({});
    EXPECT_EQ(form->ComboBox1.ItemIndex(), c.colIndex);
    EXPECT_EQ(form->ComboBox2.ItemIndex(), c.ltpIndex);
    EXPECT_EQ(U8(form->ComboBox1.Text()), c.colText);
    EXPECT_EQ(U8(form->ComboBox2.Text()), c.ltpText);
    EXPECT_EQ(U8(form->ComboBox3.Text()), c.widText);
  }
}

// Two dialogs run one after the other on the same settings file. The blocks destroy the first form
// before the second is made, and the second starts from what the first saved.
TEST_F(Unit1Test, OkStoresTheBoxesAndCancelKeepsTheStoredValues) {
  WriteDat(Settings("0", "0", {}, "300", "4", "7"));
  {
    const auto form = Show({});
    form->ComboBox2.UserSelect(50);
    form->ComboBox3.UserEditText(u"abc");
    form->Button1Click();
    // The stored 300 selects no entry, and OK stores the box's own position, so opening and
    // confirming the dialog replaces 300 with -1.
    EXPECT_EQ(form->col, -1);  // no colour entry selected
    EXPECT_EQ(form->ltp, 50);
    EXPECT_EQ(form->wid, 0);  // a width that is not a whole number
  }
  EXPECT_EQ(DatLines(), Settings("0", "0", {}, "-1", "50", "0"));
  {
    const auto form = Show({});
    form->ComboBox1.UserSelect(2);
    form->ComboBox3.UserEditText(u"35");
    form->Button2Click();
    EXPECT_TRUE(form->Closed());
    // The selection made in the box reaches col through OK alone. Cancel leaves it at the -1 that
    // was read from the file.
    EXPECT_EQ(form->col, -1);
  }
  EXPECT_EQ(DatLines(), Settings("0", "0", {}, "-1", "50", "0"));
}

TEST_F(Unit1Test, CloseBoxActsAsCancel) {
  WriteDat(Settings("0", "0", {}, "3", "4", "7"));
  const auto form = Show({});
  form->ComboBox1.UserSelect(9);
  // Registers a preset from what the boxes show, colour 9 included, before the window is closed.
  form->Button3Click();
  form->Close();
  // The preset is saved although the dialog was not confirmed, while colour 3 stays: presets
  // belong to the list, which is written on any close, and the chosen attributes change through OK
  // only.
  EXPECT_EQ(DatLines(), Settings("0", "0", {"C=9 L=4 W=7"}, "3", "4", "7"));
}

TEST_F(Unit1Test, PresetsAreRegisteredFromTheBoxesAndAppliedBack) {
  const auto form = Show({});
  // An empty width is written as "W=" with nothing after it, and applying such a preset empties
  // the box again.
  form->Button3Click();  // empty width
  form->ComboBox1.UserSelect(10);
  form->ComboBox2.UserSelect(15);
  form->ComboBox3.UserSelect(11);  // "100"
  form->Button3Click();
  form->Button3Click();  // the same again: added all the same
  EXPECT_EQ(form->ListBox1.Items.All(),
            (std::vector<std::u16string>{u"C=0 L=0 W=", u"C=10 L=15 W=100", u"C=10 L=15 W=100"}));
  EXPECT_EQ(form->ListBox1.ItemIndex(), -1);  // the new entry is not selected

  // Selecting an entry is enough to apply it; no button is pressed.
  form->ListBox1.UserSelect(0);
  EXPECT_EQ(form->ComboBox1.ItemIndex(), 0);
  EXPECT_EQ(form->ComboBox2.ItemIndex(), 0);
  EXPECT_EQ(form->ComboBox3.Text(), u"");
  EXPECT_EQ(form->col, 0);  // applying changes only what the boxes show

  form->ListBox1.UserSelect(1);
  EXPECT_EQ(form->ComboBox1.ItemIndex(), 10);
  EXPECT_EQ(form->ComboBox1.Text(), u"SXF-1");
  EXPECT_EQ(form->ComboBox2.ItemIndex(), 15);
  EXPECT_EQ(form->ComboBox2.Text(), U16("倍長線種1"));
  EXPECT_EQ(form->ComboBox3.Text(), u"100");

  // Applying the preset and then pressing OK takes the empty width all the way through to -1. Both
  // duplicates are still in the saved list.
  form->ListBox1.UserSelect(0);
  form->Button1Click();
  EXPECT_EQ(form->wid, -1);
  EXPECT_EQ(DatLines(), Settings("0", "0", {"C=0 L=0 W=", "C=10 L=15 W=100", "C=10 L=15 W=100"}));
}

TEST_F(Unit1Test, HandWrittenPresetsAreReadAsFarAsTheyGo) {
  // The values fit a missing mark being treated as if found at offset -1, with its three
  // characters then skipped, so reading goes on at offset 2. "C=3 L=12345" thus gives width "345",
  // and in "C=3 W=5" the rest is "3 W=5", which yields type 3 and width 5. Empty numbers count as
  // 0, and both $A and 0x10 are read as hexadecimal. The width is taken over as text, with its
  // blanks.
  struct Case {
    const char* preset;
    int colIndex, ltpIndex;
    std::string widText;
  } const cases[] = {
      {"7", 0, 0, ""},
      {"C=3 L=12 W=25", 3, 12, "25"},
      {"C=3 L=12345", 3, 0, "345"},  // no " W=": type 0, the width from position 2 of "12345"
      {"C=3 W=5", 0, 3, "5"},        // no " L=": colour 0, then "3 W=5" is searched
      {"C=300 L=99 W=x y", -1, -1, "x y"},  // outside the lists; the width as it stands
      {"C= L= W=", 0, 0, ""},
      {"C=$A L=0x10 W= 20", 10, 16, " 20"},
      {"", 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preset);
    WriteDat(Settings("0", "0", {"C=1 L=1 W=1", c.preset}));
    const auto form = Show({});
    // The first preset sets the boxes to 1, 1 and "1". Without this step, rows that expect 0, 0
    // and an empty width would match the state the dialog opened with and prove nothing.
    form->ListBox1.UserSelect(0);
    form->ListBox1.UserSelect(1);
    EXPECT_EQ(form->ComboBox1.ItemIndex(), c.colIndex);
    EXPECT_EQ(form->ComboBox2.ItemIndex(), c.ltpIndex);
    EXPECT_EQ(U8(form->ComboBox3.Text()), c.widText);
  }
}

TEST_F(Unit1Test, DeleteRemovesOnlyTheSelectedPreset) {
  WriteDat(Settings("0", "0", {"a", "b", "c"}));
  const auto form = Show({});
  form->Button4Click();  // nothing selected: nothing happens
  EXPECT_EQ(form->ListBox1.Items.Count(), 3);
  form->ListBox1.UserSelect(1);
  form->Button4Click();
  EXPECT_EQ(form->ListBox1.Items.All(), (std::vector<std::u16string>{u"a", u"c"}));
  // After a deletion no entry is selected, not even the one that moved up, so pressing the button
  // again must not remove "c". The count below checks this.
  EXPECT_EQ(form->ListBox1.ItemIndex(), -1);
  form->Button4Click();
  EXPECT_EQ(form->ListBox1.Items.Count(), 2);
  form->Button2Click();
  EXPECT_EQ(DatLines(), Settings("0", "0", {"a", "c"}));
}

// Registering reads the boxes and not the stored values: the presets carry colour 1 and width 45,
// while the file keeps colour 3 and width 25 because the dialog was cancelled.
TEST_F(Unit1Test, CancelAfterRegisteringTwoPresetsSavesThemAndNothingElse) {
  WriteDat(Settings("0", "0", {}, "3", "12", "25"));
  const auto form = Show({});
  form->ComboBox1.UserSelect(1);
  form->Button3Click();
  form->ComboBox3.UserEditText(u"45");
  form->Button3Click();
  form->Button2Click();
  EXPECT_EQ(DatLines(), Settings("0", "0", {"C=1 L=12 W=25", "C=1 L=12 W=45"}, "3", "12", "25"));
}

TEST_F(Unit1Test, DialogSavesTheWindowsPosition) {
  WriteDat(Settings("0", "0", {}, "0", "0", "-1", "300", "200"));
  const auto form = Show({});
  EXPECT_EQ(form->Left(), 300);
  EXPECT_EQ(form->Top(), 200);
  form->UserMoved(640, 480);
  // Closing while minimized must save the position the window had before, 640 and 480, and not a
  // position that belongs to the minimized state.
  form->UserChangedState(platform::WindowState::Minimized);
  form->Close();
  EXPECT_EQ(DatLines(), Settings("0", "0", {}, "0", "0", "-1", "640", "480"));
}

// The run's context comes from the command line that main read: its parameters as they stand
// (an empty one included), and the executable as the system reports it when the name it was
// started by names no such program.
TEST(RunContext, FromCommandLineKeepsTheParametersAndFindsTheExecutable) {
  const RunContext context =
      RunContext::FromCommandLine({u"k715", {u"/R3", u"", U16("線色"), u"@1"}});
  EXPECT_EQ(context.params, (std::vector<std::u16string>{u"/R3", u"", U16("線色"), u"@1"}));
  EXPECT_EQ(fs::path(context.executablePath).stem(), "Unit1_test");
  // Appending an empty name to a path adds the trailing separator, which the folder is expected to
  // have.
  EXPECT_EQ(fs::path(context.executableFolder),
            fs::path(context.executablePath).parent_path() / "");
  // The folder text has to be a literal prefix of the path, not just name the same place, so the
  // two stay consistent when used as strings.
  EXPECT_EQ(context.executablePath.rfind(context.executableFolder, 0), 0u);
}

TEST(Unit1Layout, ListsHoldTheirEntriesInIndexOrder) {
  // The folder does not exist, so no settings can be read and the lists come from the form itself.
  TForm1 form(RunContext{u"/nonexistent/k715", u"/nonexistent/", {}});
  form.Show();
  const auto& colours = form.ComboBox1.Items;
  // One "current" entry, 9 pen colours and 256 SXF colours make 266. The order matters because
  // settings and presets store positions: moving an entry would change the meaning of files
  // already saved.
  ASSERT_EQ(colours.Count(), 266);
  EXPECT_EQ(colours[0], U16("現在線色"));
  EXPECT_EQ(colours[1], U16("線色1"));
  EXPECT_EQ(colours[9], U16("線色9"));
  EXPECT_EQ(colours[10], u"SXF-1");
  EXPECT_EQ(colours[265], u"SXF-256");
  const auto& types = form.ComboBox2.Items;
  // 1 current, 9 ordinary, 5 random, 4 double-length and 32 SXF types make 51, so the groups start
  // at 0, 1, 10, 15 and 19.
  ASSERT_EQ(types.Count(), 51);
  EXPECT_EQ(types[0], U16("現在線種"));
  EXPECT_EQ(types[9], U16("線種9"));
  EXPECT_EQ(types[10], U16("ランダム線1"));
  EXPECT_EQ(types[14], U16("ランダム線5"));
  EXPECT_EQ(types[15], U16("倍長線種1"));
  EXPECT_EQ(types[18], U16("倍長線種4"));
  EXPECT_EQ(types[19], u"SXF-1");
  EXPECT_EQ(types[50], u"SXF-32");
  EXPECT_EQ(form.ComboBox3.Items.All(),
            (std::vector<std::u16string>{u"", u"10", u"15", u"20", u"25", u"30", u"35", u"40",
                                         u"45", u"50", u"80", u"100"}));
}

TEST(Unit1Layout, FormAndControlsFollowTheLayoutTable) {
  namespace L = DialogLayout;
  TForm1 form(RunContext{u"/nonexistent/k715", u"/nonexistent/", {}});
  EXPECT_EQ(form.Caption(), U16("k715 - 線の作図"));
  EXPECT_EQ(form.ClientWidth(), 422);
  EXPECT_EQ(form.ClientHeight(), 141);
  // The first and last bytes are equal, so the value reads the same whether red or blue comes
  // first.
  EXPECT_EQ(form.Color(), 0xC0DCC0);
  EXPECT_EQ(form.Border(), platform::BorderStyle::Single);
  EXPECT_TRUE(form.Icons().systemMenu);
  EXPECT_TRUE(form.Icons().minimize);
  EXPECT_FALSE(form.Icons().maximize);
  EXPECT_EQ(form.Font().name, u"Tahoma");
  EXPECT_EQ(form.Font().height, 13);

  // The table itself: the two panels fill the client area, every child lies inside its parent,
  // tab orders run 0, 1, ... within each parent.
  std::map<std::u16string_view, const L::ControlSpec*> byName;
  std::map<std::u16string_view, std::vector<int>> tabOrders;
  for (const L::ControlSpec& spec : L::kControls) {
    SCOPED_TRACE(U8(std::u16string(spec.name)));
    // Filled in table order, so the lookup of a parent below succeeds only if the parent is listed
    // before its children.
    byName[spec.name] = &spec;
    if (spec.parent.empty()) {
      EXPECT_LE(spec.left + spec.width, L::kClientWidth);
      EXPECT_LE(spec.top + spec.height, L::kClientHeight);
    } else {
      ASSERT_TRUE(byName.count(spec.parent));
      const L::ControlSpec& parent = *byName[spec.parent];
      EXPECT_LE(spec.left + spec.width, parent.width);
      EXPECT_LE(spec.top + spec.height, parent.height);
    }
    if (spec.tabOrder != L::kNoTabOrder) tabOrders[spec.parent].push_back(spec.tabOrder);
    // Holds in both directions: labels have no tab order, and any other kind of control must have
    // one.
    EXPECT_EQ(spec.tabOrder == L::kNoTabOrder, spec.kind == L::Kind::Label);
  }
  ASSERT_TRUE(L::FindControl(u"Panel1") && L::FindControl(u"Panel2"));
  // The panels are stacked, 100 + 41 = 141, which is the whole client height.
  EXPECT_EQ(L::FindControl(u"Panel1")->height + L::FindControl(u"Panel2")->height,
            L::kClientHeight);
  // The table describes the controls and not the form that holds them, so looking up the form's
  // name must find nothing.
  EXPECT_EQ(L::FindControl(u"Form1"), nullptr);
  for (auto& [parent, orders] : tabOrders) {
    // Once sorted, the orders must equal their own positions, which catches a gap as well as a
    // number used twice.
    std::sort(orders.begin(), orders.end());
    for (std::size_t i = 0; i < orders.size(); ++i) EXPECT_EQ(orders[i], static_cast<int>(i));
  }

  // The form's controls as the table gives them.
  const std::map<L::Kind, platform::ControlKind> kKindOf = {
      {L::Kind::Panel, platform::ControlKind::Panel},
      {L::Kind::Label, platform::ControlKind::Label},
      {L::Kind::ComboList, platform::ControlKind::ComboBox},
      {L::Kind::ComboEdit, platform::ControlKind::ComboBox},
      {L::Kind::ListBox, platform::ControlKind::ListBox},
      {L::Kind::Button, platform::ControlKind::Button},
  };
  // Must stay in the order of kControls, because the loop pairs the two by index. A control added
  // to the table has to be added here at the same place.
  const std::vector<const platform::Control*> controls = {
      &form.Panel1,    &form.Panel2,    &form.Label1,    &form.Label2,  &form.Label3,
      &form.ComboBox1, &form.ComboBox2, &form.ComboBox3, &form.Button3, &form.Button4,
      &form.ListBox1,  &form.Button1,   &form.Button2};
  ASSERT_EQ(controls.size(), L::kControls.size());
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const platform::Control& c = *controls[i];
    const L::ControlSpec& spec = L::kControls[i];
    SCOPED_TRACE(U8(c.Name()));
    EXPECT_EQ(c.Name(), spec.name);
    // An empty parent in the table means that the control sits directly on the form.
    EXPECT_EQ(spec.parent.empty() ? form.Name() : std::u16string(spec.parent), c.Parent()->Name());
    EXPECT_EQ(c.Left(), spec.left);
    EXPECT_EQ(c.Top(), spec.top);
    EXPECT_EQ(c.Width(), spec.width);
    EXPECT_EQ(c.Height(), spec.height);
    EXPECT_EQ(c.TabOrder(), spec.tabOrder);
    EXPECT_EQ(c.Caption(), spec.caption);
    EXPECT_EQ(c.Kind(), kKindOf.at(spec.kind));
    EXPECT_EQ(c.Color(),
              spec.setting == L::Setting::MoneyGreen ? L::kMoneyGreen : platform::kDefaultColor);
  }
  // The same figures once more as plain numbers. The loop above compares the form with the table,
  // so a wrong edit of the table would pass there and is caught here.
  struct Expected {
    const platform::Control* control;
    const char* caption;
    int left, top, width, height, tab;
  } const table[] = {
      {&form.Panel1, "", 0, 0, 422, 100, 0},
      {&form.Panel2, "", 0, 100, 422, 41, 1},
      {&form.Label1, "線色", 12, 14, 30, 16, -1},
      {&form.Label2, "線種", 12, 44, 30, 16, -1},
      {&form.Label3, "線幅", 12, 74, 30, 16, -1},
      {&form.ComboBox1, "", 56, 9, 129, 24, 0},
      {&form.ComboBox2, "", 56, 39, 129, 24, 1},
      {&form.ComboBox3, "", 56, 69, 129, 24, 2},
      {&form.Button3, "登録→", 192, 9, 73, 32, 3},
      {&form.Button4, "削除←", 192, 64, 73, 30, 4},
      {&form.ListBox1, "", 271, 9, 146, 85, 5},
      {&form.Button1, "ＯＫ (&Y)", 4, 4, 85, 35, 0},
      {&form.Button2, "キャンセル (&N)", 100, 4, 130, 35, 1},
  };
  for (const Expected& e : table) {
    SCOPED_TRACE(U8(e.control->Name()));
    EXPECT_EQ(U8(e.control->Caption()), e.caption);
    EXPECT_EQ(e.control->Left(), e.left);
    EXPECT_EQ(e.control->Top(), e.top);
    EXPECT_EQ(e.control->Width(), e.width);
    EXPECT_EQ(e.control->Height(), e.height);
    EXPECT_EQ(e.control->TabOrder(), e.tab);
  }
  EXPECT_EQ(form.Panel1.Color(), 0xC0DCC0);
  EXPECT_EQ(form.Panel2.Color(), 0xC0DCC0);
  EXPECT_EQ(form.ComboBox1.Style(), platform::ComboStyle::DropDownList);
  EXPECT_EQ(form.ComboBox2.Style(), platform::ComboStyle::DropDownList);
  EXPECT_EQ(form.ComboBox3.Style(), platform::ComboStyle::DropDown);
  for (const platform::ComboBox* box : {&form.ComboBox1, &form.ComboBox2, &form.ComboBox3}) {
    // Input methods are off for all three boxes, including the one that takes typed widths.
    EXPECT_EQ(box->Ime(), platform::ImeMode::Off);
  }
  // Enter presses the OK button and Esc the cancel button, and neither button may hold both roles.
  EXPECT_TRUE(form.Button1.Default());
  EXPECT_FALSE(form.Button1.Cancel());
  EXPECT_TRUE(form.Button2.Cancel());
  EXPECT_FALSE(form.Button2.Default());
  // The access keys correspond to the letters after & in the captions, so changing a caption can
  // change the key.
  EXPECT_EQ(form.Button1.AccessKey(), u'Y');
  EXPECT_EQ(form.Button2.AccessKey(), u'N');
  // Controls without a tab order come after those that have one, in the order in which the table
  // lists them.
  EXPECT_EQ(form.Panel1.ChildrenInTabOrder(),
            (std::vector<platform::Control*>{&form.ComboBox1, &form.ComboBox2, &form.ComboBox3,
                                             &form.Button3, &form.Button4, &form.ListBox1,
                                             &form.Label1, &form.Label2, &form.Label3}));
}

}  // namespace
