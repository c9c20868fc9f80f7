// The output buffer, the writing of the temp file, the reset of the output state, the change rule
// and the comment, area, layer group, layer, colour, line type, width and line commands.

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "TJGdata/JwwGaibu.h"
#include "platform/FileSystem.h"
#include "tests/unit/JwwTestAccess.h"
#include "tests/unit/OutputScenarios.h"
#include "tests/unit/TestSupport.h"

namespace JwwGaibu {
namespace {

namespace fs = std::filesystem;
using Access = TJGdataTestAccess;
using output_test::Lines;
using output_test::RunScenarios;
using output_test::Scenario;
using output_test::SentLines;

// Checks how TJGdata turns drawing calls into lines of text, collects them in t_Mem and writes
// them to a file. Each test starts right after S_Init, when the force flags are up, so the first
// command of a kind is sent even if its value equals the stored one. Sent() returns the collected
// lines, which the S_ commands and SendMem append to and StopJwwGaibu drops. The save tests derive
// from this fixture and compare the bytes SaveTempFile leaves on disk. The scenario tables run
// without the fixture, through RunScenarios.
class JwwOutputTest : public ::testing::Test {
 protected:
  JwwOutputTest() { g.S_Init(); }
  Lines Sent() const { return SentLines(g); }

  TJGdata g;
};

// ---- The buffer ----

TEST_F(JwwOutputTest, SendMemAppendsEachLineUnaltered) {
  // The last entry has the same text as the quit line that SaveTempFile writes for an empty
  // buffer. SendMem gives it no special meaning and stores it like the rest.
  const Lines lines = {u"",           u" leading and trailing ", u"ends in a quote\"",
                       u"\t tab\x01", u"日本語　全角",           u"hq"};
  for (const std::u16string& s : lines) g.SendMem(s);
  EXPECT_EQ(Sent(), lines);
}

TEST_F(JwwOutputTest, BufferGrowsInBlocksOf1000) {
  // count is the number of lines sent so far, size the entries then held. The 1000th line fills
  // the first block without growing it, and the 1001st brings the size to 2000.
  struct Step {
    int count;
    std::size_t size;
  };
  const Step steps[] = {{1, 1000},    {999, 1000},  {1000, 1000},
                        {1001, 2000}, {2000, 2000}, {2001, 3000}};
  EXPECT_EQ(g.t_Mem.size(), 0u);
  // Runs on across the steps, so the text of a line carries its own index: entry 2000 must read
  // line2000. A line lost or moved by a resize would show in the two last checks.
  int sent = 0;
  for (const Step& s : steps) {
    while (sent < s.count) g.SendMem(test_support::U16("line" + std::to_string(sent++)));
    SCOPED_TRACE(s.count);
    EXPECT_EQ(g.t_MemN, s.count);
    EXPECT_EQ(g.t_Mem.size(), s.size);
  }
  EXPECT_EQ(g.t_Mem[0], u"line0");
  EXPECT_EQ(g.t_Mem[2000], u"line2000");
}

TEST_F(JwwOutputTest, SendMemTakesALineOfTheBufferItselfAcrossABlockBoundary) {
  for (int i = 0; i < 1000; ++i) g.SendMem(u"x");
  // A line of other than ASCII characters is held as UTF-16, which the caller can see.
  g.t_Mem[0] = u"a line of the buffer itself: 行";
  // The view points into the storage of t_Mem. SendMem must therefore still read the right text
  // when its own argument lies in the buffer that it is about to grow.
  const TOutputLines::View own = g.t_Mem.Text(0);
  ASSERT_NE(own.wide, nullptr);
  g.SendMem(std::u16string_view(own.wide, own.count));  // the 1001st line resizes the index
  ASSERT_EQ(g.t_MemN, 1001);
  EXPECT_EQ(g.t_Mem[1000], u"a line of the buffer itself: 行");
  // The source line must survive too: the text is copied, not moved out of entry 0.
  EXPECT_EQ(g.t_Mem[0], u"a line of the buffer itself: 行");
}

TEST_F(JwwOutputTest, SendMemRepairsACountOutOfStepWithTheStorage) {
  // A negative count is taken as an empty buffer, so the line lands at index 0 and the count
  // becomes 1.
  g.t_MemN = -5;
  g.SendMem(u"a");
  EXPECT_EQ(Sent(), Lines({u"a"}));

  // A count that is too high is kept and the storage is brought up to it: the line goes to index
  // 1500, and the count becomes 1501. Only a lower bound for the size is checked.
  g.t_MemN = 1500;  // beyond the 1000 entries held
  g.SendMem(u"b");
  ASSERT_EQ(g.t_MemN, 1501);
  ASSERT_GE(g.t_Mem.size(), 1501u);
  EXPECT_EQ(g.t_Mem[1500], u"b");
}

// A size of 0 alone would not prove that memory was given back, hence the check of the capacity.
// The line sent afterwards shows that the buffer can be used again and starts with a fresh block
// of 1000 entries.
TEST_F(JwwOutputTest, StopJwwGaibuEmptiesAndReleasesTheBuffer) {
  for (int i = 0; i < 1500; ++i) g.SendMem(u"x");
  g.StopJwwGaibu();
  EXPECT_EQ(g.t_MemN, 0);
  EXPECT_EQ(g.t_Mem.size(), 0u);
  EXPECT_EQ(g.t_Mem.capacity(), 0u);
  g.SendMem(u"again");
  EXPECT_EQ(Sent(), Lines({u"again"}));
  EXPECT_EQ(g.t_Mem.size(), 1000u);
}

// ---- S_Init ----

TEST_F(JwwOutputTest, InitSetsEveryForceFlagAndTheInitialValues) {
  // The flags are lowered and the values set to 7, which is none of the initial values, so that
  // the checks below pass only if S_Init itself writes each of them.
  bool* flags[] = {&Access::w_FlgLGrp(g), &Access::w_FlgLay(g),  &Access::w_FlgCol(g),
                   &Access::w_FlgLtp(g),  &Access::w_FlgWid(g),  &Access::w_FlgMjs(g),
                   &Access::w_FlgMbs(g),  &Access::w_FlgFont(g), &Access::w_FlgPCol(g),
                   &Access::w_FlgSCol(g)};
  for (bool* f : flags) *f = false;
  Access::w_LGrp(g) = Access::w_Lay(g) = Access::w_Col(g) = Access::w_Ltp(g) = 7;
  Access::w_Wid(g) = Access::w_Mjs(g) = Access::w_MjsC(g) = Access::w_Mbs(g) = 7;
  Access::w_PtCol(g) = Access::w_SlCol(g) = 7;
  Access::w_MjsW(g) = Access::w_MjsH(g) = Access::w_MjsD(g) = 7.0;
  Access::w_Font(g) = u"Other";
  // Left alone by S_Init:
  Access::w_IPNo(g) = 3;
  Access::w_Attr(g) = 5;
  Access::w_CrvNo(g) = 4;
  Access::w_CrvFl(g) = true;
  Access::w_DimFl(g) = true;
  g.SendMem(u"kept");
  // Leaves one polyline entry pending without sending a line, as t_PLineN is 1 and the buffer
  // holds just the kept line at the end.
  g.S_PLineSet(0, 0, 1, 1);
  g.CurCol = 9;

  g.S_Init();

  for (bool* f : flags) EXPECT_TRUE(*f);
  EXPECT_EQ(Access::w_LGrp(g), 0);
  EXPECT_EQ(Access::w_Lay(g), 0);
  EXPECT_EQ(Access::w_Col(g), 1);
  EXPECT_EQ(Access::w_Ltp(g), 1);
  EXPECT_EQ(Access::w_Wid(g), 0);
  EXPECT_EQ(Access::w_Mjs(g), 1);
  EXPECT_EQ(Access::w_MjsW(g), 2.0);
  EXPECT_EQ(Access::w_MjsH(g), 2.0);
  EXPECT_EQ(Access::w_MjsD(g), 0.0);
  EXPECT_EQ(Access::w_MjsC(g), 1);
  EXPECT_EQ(Access::w_Mbs(g), 0);
  EXPECT_EQ(Access::w_Font(g), u"<ＭＳ ゴシック>");
  // Nine UTF-16 units: two brackets, two full-width letters, one blank and four kana. A decomposed
  // form of the first kana would make it ten.
  EXPECT_EQ(Access::w_Font(g).size(), 9u);
  EXPECT_EQ(Access::w_PtCol(g), 1);
  EXPECT_EQ(Access::w_SlCol(g), 0);

  EXPECT_EQ(Access::w_IPNo(g), 3);
  EXPECT_EQ(Access::w_Attr(g), 5);
  EXPECT_EQ(Access::w_CrvNo(g), 4);
  EXPECT_TRUE(Access::w_CrvFl(g));
  EXPECT_TRUE(Access::w_DimFl(g));
  EXPECT_EQ(Sent(), Lines({u"kept"}));
  EXPECT_EQ(g.t_PLineN, 1);
  EXPECT_EQ(g.CurCol, 9);
}

// ---- Commands of this family, each scenario right after S_Init ----

TEST(JwwOutputCommands, CommentAndArea) {
  RunScenarios({
      {"comment", [](TJGdata& g) { g.S_Comment(u"note"); }, {u"h#note"}},
      {"empty comment", [](TJGdata& g) { g.S_Comment(u""); }, {u"h#"}},
      {"comment keeps its blanks", [](TJGdata& g) { g.S_Comment(u" a  b "); }, {u"h# a  b "}},
      {"comment sent every time",
       [](TJGdata& g) {
         g.S_Comment(u"x");
         g.S_Comment(u"x");
       },
       {u"h#x", u"h#x"}},
      {"area",
       [](TJGdata& g) {
         // AreaX1 and AreaY1 are not set here and come out as their default 0.
         g.AreaX2 = 420;
         g.AreaY2 = 297;
         g.S_Area();
       },
       {u"hn 0 0 420 297"}},
      {"area in the general number form",
       [](TJGdata& g) {
         // Shows where the number form changes: 0.0001 stays in plain digits, while 0.00001
         // becomes 1E-5 and 1e15 becomes 1E15, with no plus sign or leading zero in the exponent.
         g.AreaX1 = -1.5;
         g.AreaY1 = 0.0001;
         g.AreaX2 = 0.00001;
         g.AreaY2 = 1e15;
         g.S_Area();
       },
       {u"hn -1.5 0.0001 1E-5 1E15"}},
  });
}

TEST(JwwOutputCommands, LayerGroupAndLayer) {
  // Numbers are written as upper-case hexadecimal of the 32-bit value without leading zeros, so 10
  // gives A, 255 gives FF and -1 gives eight Fs.
  RunScenarios({
      {"group in hexadecimal", [](TJGdata& g) { g.S_LGrp(10); }, {u"lgA"}},
      {"group 15", [](TJGdata& g) { g.S_LGrp(15); }, {u"lgF"}},
      {"group -1 as two's complement", [](TJGdata& g) { g.S_LGrp(-1); }, {u"lgFFFFFFFF"}},
      {"group without range check", [](TJGdata& g) { g.S_LGrp(255); }, {u"lgFF"}},
      {"lowest group", [](TJGdata& g) { g.S_LGrp(INT_MIN); }, {u"lg80000000"}},
      {"first group after init is sent", [](TJGdata& g) { g.S_LGrp(0); }, {u"lg0"}},
      {"same group twice",
       [](TJGdata& g) {
         // The first call goes out because of the force flag. The second finds the flag down and
         // the stored group equal to 2, so nothing is sent.
         g.S_LGrp(2);
         g.S_LGrp(2);
       },
       {u"lg2"}},
      {"layer in hexadecimal", [](TJGdata& g) { g.S_Lay(11); }, {u"lyB"}},
      {"layer -1", [](TJGdata& g) { g.S_Lay(-1); }, {u"lyFFFFFFFF"}},
      {"same layer twice",
       [](TJGdata& g) {
         g.S_Lay(0);
         g.S_Lay(0);
       },
       {u"ly0"}},
      {"layer after a sent group is sent even when unchanged",
       [](TJGdata& g) {
         // The first call stores layer 0 and lowers the layer flag. Sending lg1 raises that flag
         // again, so the last call is sent although the stored layer is still 0.
         g.S_Lay(0);
         g.S_LGrp(1);
         g.S_Lay(0);
       },
       {u"ly0", u"lg1", u"ly0"}},
      {"group not sent leaves the layer alone",
       [](TJGdata& g) {
         // The second S_LGrp(1) is suppressed and so does not raise the layer flag. The second
         // S_Lay(3) then finds an equal value and is suppressed as well.
         g.S_LGrp(1);
         g.S_Lay(3);
         g.S_LGrp(1);
         g.S_Lay(3);
       },
       {u"lg1", u"ly3"}},
  });
}

TEST(JwwOutputCommands, ColourAndLineType) {
  RunScenarios({
      {"host code twice",
       [](TJGdata& g) {
         // The second argument picks the numbering: 1 means a user number, which is mapped first,
         // and the other values used here, 0 and 2, mean a host code that is sent as given.
         g.S_Col(5, 0);
         g.S_Col(5, 0);
       },
       {u"lc5"}},
      {"user 0 is the current colour",
       [](TJGdata& g) {
         g.CurCol = 3;
         g.S_Col(0, 1);
       },
       {u"lc3"}},
      {"negative user number is the current colour",
       [](TJGdata& g) {
         g.CurCol = 7;
         g.S_Col(-4, 1);
       },
       {u"lc7"}},
      {"user 10 is extended colour 101", [](TJGdata& g) { g.S_Col(10, 1); }, {u"lc101"}},
      {"user 25", [](TJGdata& g) { g.S_Col(25, 1); }, {u"lc116"}},
      {"host code 10", [](TJGdata& g) { g.S_Col(10, 0); }, {u"lc10"}},
      {"host code taken unaltered", [](TJGdata& g) { g.S_Col(-4, 0); }, {u"lc-4"}},
      {"other mode is a host code", [](TJGdata& g) { g.S_Col(10, 2); }, {u"lc10"}},
      {"first colour after init is sent even when it is 1",
       [](TJGdata& g) {
         // The stored colour is already 1 after S_Init, so only the force flag lets the first call
         // through. User 1 maps to code 1, hence the host code 1 that follows counts as unchanged.
         g.S_Col(1, 1);
         g.S_Col(1, 0);
       },
       {u"lc1"}},
      {"mapped values are compared",
       [](TJGdata& g) {
         // User 11 maps to 11 + 91 = 102, so host code 102 is no change. Host code 11 does differ
         // from 102 and is sent, though the number passed equals that of the first call.
         g.S_Col(11, 1);
         g.S_Col(102, 0);
         g.S_Col(11, 0);
       },
       {u"lc102", u"lc11"}},
      {"user 10 line type", [](TJGdata& g) { g.S_Ltp(10, 1); }, {u"lt11"}},
      {"user 18 line type", [](TJGdata& g) { g.S_Ltp(18, 1); }, {u"lt19"}},
      {"user 19 line type", [](TJGdata& g) { g.S_Ltp(19, 1); }, {u"lt31"}},
      {"user 0 line type",
       [](TJGdata& g) {
         g.CurLtp = 4;
         g.S_Ltp(0, 1);
       },
       {u"lt4"}},
      {"line type twice",
       [](TJGdata& g) {
         g.S_Ltp(5, 0);
         g.S_Ltp(5, 0);
         g.S_Ltp(6, 0);
       },
       {u"lt5", u"lt6"}},
  });
}

TEST(JwwOutputCommands, WidthWithAWidthLineInTheFile) {
  RunScenarios({
      {"-1 is the current width",
       [](TJGdata& g) {
         // -1 is replaced by CurWid before the range check, whereas other negative widths become
         // 0.
         g.WidF = true;
         g.CurWid = 25;
         g.S_Wid(-1);
       },
       {u"lw25"}},
      {"above 30000 is 0",
       [](TJGdata& g) {
         g.WidF = true;
         g.S_Wid(40000);
       },
       {u"lw0"}},
      {"below 0 is 0",
       [](TJGdata& g) {
         g.WidF = true;
         g.S_Wid(-2);
       },
       {u"lw0"}},
      {"30000 is kept",
       [](TJGdata& g) {
         g.WidF = true;
         g.S_Wid(30000);
       },
       {u"lw30000"}},
      {"a current width out of range is 0",
       [](TJGdata& g) {
         // CurWid gets no exemption from the limit: -1 becomes 30001, which is above 30000 and
         // therefore sent as 0.
         g.WidF = true;
         g.CurWid = 30001;
         g.S_Wid(-1);
       },
       {u"lw0"}},
      {"normalised values are compared",
       [](TJGdata& g) {
         // 0 is sent because of the force flag. 40000 and -2 both turn into 0 and are suppressed.
         // 30 is new and is sent once.
         g.WidF = true;
         g.S_Wid(0);
         g.S_Wid(40000);
         g.S_Wid(-2);
         g.S_Wid(30);
         g.S_Wid(30);
       },
       {u"lw0", u"lw30"}},
      {"no width line: nothing",
       [](TJGdata& g) {
         g.CurWid = 25;
         g.S_Wid(-1);
         g.S_Wid(30);
       },
       {}},
  });
}

// A width call that is ignored while WidF is false must leave the force flag up and the stored
// width at 0. Once WidF is true, S_Wid(0) is then sent although 0 equals the stored value.
TEST_F(JwwOutputTest, WidthWithoutAWidthLineChangesNoState) {
  g.WidF = false;
  g.S_Wid(30);
  EXPECT_TRUE(Access::w_FlgWid(g));
  EXPECT_EQ(Access::w_Wid(g), 0);
  g.WidF = true;
  g.S_Wid(0);
  EXPECT_EQ(Sent(), Lines({u"lw0"}));
}

// A line is dropped only if both its x and its y distance are below 1e-10. The limit itself is
// kept, and a vertical line passes because one large distance is enough. The change rule does not
// apply to lines, so a repeated one is sent again. Numbers carry up to 15 significant digits, as
// 1/3 shows.
TEST(JwwOutputCommands, Line) {
  RunScenarios({
      {"four numbers", [](TJGdata& g) { g.S_Line(100, 0, 200.5, -50); }, {u"100 0 200.5 -50"}},
      {"ends closer than 1e-10 in x and y", [](TJGdata& g) { g.S_Line(0, 0, 5e-11, 0); }, {}},
      {"ends 1e-10 apart in x", [](TJGdata& g) { g.S_Line(0, 0, 1e-10, 0); }, {u"0 0 1E-10 0"}},
      {"ends 1e-10 apart in y", [](TJGdata& g) { g.S_Line(0, 0, 0, -1e-10); }, {u"0 0 0 -1E-10"}},
      {"both within", [](TJGdata& g) { g.S_Line(3, 4, 3 + 5e-11, 4 - 5e-11); }, {}},
      {"one point", [](TJGdata& g) { g.S_Line(1, 1, 1, 1); }, {}},
      {"vertical", [](TJGdata& g) { g.S_Line(0, 0, 0, 5); }, {u"0 0 0 5"}},
      {"sent every time",
       [](TJGdata& g) {
         g.S_Line(0, 0, 1, 1);
         g.S_Line(0, 0, 1, 1);
       },
       {u"0 0 1 1", u"0 0 1 1"}},
      {"general number form",
       [](TJGdata& g) { g.S_Line(1.0 / 3, 0.00000025, 1e15, -1.5); },
       {u"0.333333333333333 2.5E-7 1E15 -1.5"}},
  });
}

TEST(JwwOutputCommands, ModeRunFrame) {
  RunScenarios({
      {"the tool's mode run",
       [](TJGdata& g) {
         // Without WidF the lw25 line would be missing. The group comes before the layer because a
         // sent group forces the layer that follows.
         g.WidF = true;
         g.CurLay = 2;
         g.S_LGrp(g.CurLGrp);
         g.S_Lay(g.CurLay);
         g.S_Col(5, 1);
         g.S_Ltp(1, 1);
         g.S_Wid(25);
         g.S_Line(10, 20, 110, 20);
       },
       {u"lg0", u"ly2", u"lc5", u"lt1", u"lw25", u"10 20 110 20"}},
      {"every kind's first command is sent",
       [](TJGdata& g) {
         // The values equal those stored by S_Init, so each of the five lines is there because of
         // its force flag alone.
         g.WidF = true;
         g.S_LGrp(0);
         g.S_Lay(0);
         g.S_Col(1, 0);
         g.S_Ltp(1, 0);
         g.S_Wid(0);
       },
       {u"lg0", u"ly0", u"lc1", u"lt1", u"lw0"}},
  });
}

// Follows the flags directly, since the sent lines alone do not tell whether a command went out
// because of its flag or because of a changed value.
TEST_F(JwwOutputTest, SentCommandsClearTheirFlagsAndTheirCrossFlags) {
  g.S_LGrp(3);
  EXPECT_FALSE(Access::w_FlgLGrp(g));
  EXPECT_EQ(Access::w_LGrp(g), 3);
  g.S_Lay(4);
  EXPECT_FALSE(Access::w_FlgLay(g));
  // The flag was lowered by S_Lay(4) above, so finding it up again can only come from this call.
  g.S_LGrp(5);
  EXPECT_TRUE(Access::w_FlgLay(g));  // a sent group forces the next layer
  g.S_LGrp(5);
  // Lowered by hand, so that a suppressed group command that still raised it would be noticed.
  Access::w_FlgLay(g) = false;
  g.S_LGrp(5);  // not sent: the layer flag stays as it is
  EXPECT_FALSE(Access::w_FlgLay(g));

  EXPECT_TRUE(Access::w_FlgSCol(g));
  g.S_Col(5, 0);
  EXPECT_FALSE(Access::w_FlgCol(g));
  EXPECT_FALSE(Access::w_FlgSCol(g));  // a sent colour clears the solid-colour flag
  EXPECT_EQ(Access::w_Col(g), 5);
  // Raised by hand for the same reason: a suppressed colour command must not lower it.
  Access::w_FlgSCol(g) = true;
  g.S_Col(5, 0);  // not sent: nothing changes
  EXPECT_TRUE(Access::w_FlgSCol(g));
}

// ---- Colour and line-type codes ----

TEST(JwwOutputCodes, ColCode) {
  struct Case {
    int n;
    int want;
  };
  // CurCol is 3.
  const Case cases[] = {
      {INT_MIN, 3},
      {-1, 3},
      {0, 3},
      {1, 1},
      {9, 9},
      {10, 101},
      {11, 102},
      {25, 116},
      {1000, 1091},
      // No upper bound; the sum wraps to 32 bits rather than overflowing.
      {INT_MAX, INT_MIN + 90},
  };
  TJGdata g;
  g.CurCol = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(Access::ColCode(g, c.n), c.want);
  }
}

// Line types have one range more than colours: 10 to 18 add 1, and 19 upwards add 12, so 18 gives
// 19 but 19 gives 31. Both edges are in the table. INT_MAX + 12 wraps round to INT_MIN + 11.
TEST(JwwOutputCodes, LtpCode) {
  struct Case {
    int n;
    int want;
  };
  // CurLtp is 4.
  const Case cases[] = {
      {INT_MIN, 4}, {-1, 4},  {0, 4},   {1, 1},   {9, 9},     {10, 11},
      {14, 15},     {18, 19}, {19, 31}, {20, 32}, {100, 112}, {INT_MAX, INT_MIN + 11},
  };
  TJGdata g;
  g.CurLtp = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(Access::LtpCode(g, c.n), c.want);
  }
}

// ---- SaveTempFile ----

class JwwOutputSaveTest : public JwwOutputTest {
 protected:
  JwwOutputSaveTest() {
    // The counter keeps folders apart within one process, and the random number keeps them apart
    // between processes that run at the same time.
    static std::atomic<unsigned> serial{0};
    std::random_device rd;
    dir_ = fs::temp_directory_path() /
           ("JwwOutputSave_" + std::to_string(rd()) + "_" + std::to_string(serial++));
    fs::create_directories(dir_);
    file_ = dir_ / "JWC_TEMP.TXT";
  }
  ~JwwOutputSaveTest() override {
    // With an error code a failed removal does not throw, which in a destructor would end the test
    // program.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  std::u16string Name(const fs::path& p) const { return p.u16string(); }
  std::u16string File() const { return Name(file_); }

  // An absent file gives nullopt and an empty one an empty string. A missing file thus compares
  // unequal to any expected bytes. Binary mode keeps CR LF and the byte order mark as they are on
  // disk.
  static std::optional<std::string> Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void Write(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
  }

  fs::path dir_;
  fs::path file_;
};

TEST_F(JwwOutputSaveTest, EmptyBufferWritesTheQuitLine) {
  struct Case {
    bool utf8;
    std::string bytes;
  };
  // MojiCode chooses the encoding: false writes Shift_JIS, true writes UTF-8 with a byte order
  // mark in front.
  const Case cases[] = {{false, "hq\r\n"}, {true, "\xEF\xBB\xBFhq\r\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    g.MojiCode = c.utf8;
    ASSERT_TRUE(g.SaveTempFile(File()));
    EXPECT_EQ(Bytes(file_), c.bytes);
  }
  // The file is still that of the UTF-8 case: three bytes of mark, two letters, CR and LF.
  EXPECT_EQ(Bytes(file_)->size(), 7u);
}

TEST_F(JwwOutputSaveTest, AfterStopJwwGaibuTheQuitLineIsWritten) {
  // Puts lines into the buffer first, so that the quit line shows they were dropped and not just
  // that none were sent.
  g.S_Col(5, 0);
  g.S_Line(0, 0, 1, 1);
  g.StopJwwGaibu();
  ASSERT_TRUE(g.SaveTempFile(File()));
  EXPECT_EQ(Bytes(file_), "hq\r\n");
}

TEST_F(JwwOutputSaveTest, EveryLineIsWrittenInOrderAcrossABlockBoundary) {
  // 1000 lines fill a block exactly, while 1001 and 2001 leave 999 entries of the last block
  // unused. Those spare entries must not turn into empty lines in the file.
  for (int count : {1000, 1001, 2001}) {
    SCOPED_TRACE(count);
    // Empties the buffer from the previous count, as saving leaves the lines in place.
    g.StopJwwGaibu();
    std::string want;
    for (int i = 0; i < count; ++i) {
      const std::string line = "0 0 " + std::to_string(i) + " 1";
      g.SendMem(test_support::U16(line));
      want += line + "\r\n";
    }
    ASSERT_TRUE(g.SaveTempFile(File()));
    EXPECT_EQ(Bytes(file_), want);
  }
}

TEST_F(JwwOutputSaveTest, LinesAreWrittenUnchangedAndTheBufferStays) {
  g.SendMem(u"ch 0 0 1 0 \"quoted\"");
  g.SendMem(u"cn\"$ＭＳ 明朝");
  g.SendMem(u"next");
  // The expected bytes are Shift_JIS, since MojiCode keeps its default here. Quotation marks
  // inside a line are neither doubled nor escaped.
  const std::string want =
      "ch 0 0 1 0 \"quoted\"\r\ncn\"$\x82\x6C\x82\x72 \x96\xBE\x92\xA9\r\nnext\r\n";
  ASSERT_TRUE(g.SaveTempFile(File()));
  EXPECT_EQ(Bytes(file_), want);
  // A second call writes the same again.
  ASSERT_TRUE(g.SaveTempFile(File()));
  EXPECT_EQ(Bytes(file_), want);
  EXPECT_EQ(g.t_MemN, 3);
}

TEST_F(JwwOutputSaveTest, JapaneseTextInEitherEncoding) {
  g.SendMem(u"ch 0 0 1 0 \"日本\"");
  struct Case {
    bool utf8;
    std::string bytes;
  };
  // The UTF-8 literal is split after the mark because the c of ch is a hexadecimal digit and would
  // otherwise be read as part of the escape \xBF.
  const Case cases[] = {
      {false, "ch 0 0 1 0 \"\x93\xFA\x96\x7B\"\r\n"},
      {true,
       "\xEF\xBB\xBF"
       "ch 0 0 1 0 \"\xE6\x97\xA5\xE6\x9C\xAC\"\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    g.MojiCode = c.utf8;
    ASSERT_TRUE(g.SaveTempFile(File()));
    EXPECT_EQ(Bytes(file_), c.bytes);
  }
}

TEST_F(JwwOutputSaveTest, ReplacesTheHostsFile) {
  // The old content is longer than the new, so bytes left over from it would show in the
  // comparison.
  Write(file_, "hp1 10 20\r\nhp2 30 40\r\n0 0 1 1\r\n");
  g.S_Line(10, 20, 30, 40);
  ASSERT_TRUE(g.SaveTempFile(File()));
  EXPECT_EQ(Bytes(file_), "10 20 30 40\r\n");
}

TEST_F(JwwOutputSaveTest, FailureReturnsFalseAndLeavesNoFile) {
  g.S_Line(0, 0, 1, 1);

  // The name is a folder.
  EXPECT_FALSE(g.SaveTempFile(Name(dir_)));
  // The folder is empty at this point, so a clean-up that simply removed the target path would
  // have succeeded in deleting it.
  EXPECT_TRUE(fs::is_directory(dir_));

  // The folder does not exist.
  const fs::path missing = dir_ / "missing" / "JWC_TEMP.TXT";
  EXPECT_FALSE(g.SaveTempFile(Name(missing)));
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_FALSE(fs::exists(missing.parent_path()));

  // No name.
  EXPECT_FALSE(g.SaveTempFile(u""));

  // A failed save keeps the collected lines, so the caller can try again.
  EXPECT_EQ(Sent(), Lines({u"0 0 1 1"}));
}

TEST_F(JwwOutputSaveTest, AFailedWriteDeletesTheHostsFile) {
  // Whatever step of the writing fails, the host must not find its own input and carry it out.
  struct Case {
    platform::WriteStep step;
    const char* name;
  };
  // The host's file is not flushed to the disk (the Sync step is never asked; see the next test).
  // Without a temporary file it is written in place, which fails here too.
  const Case cases[] = {{platform::WriteStep::Open, "open"},
                        {platform::WriteStep::Write, "write"},
                        {platform::WriteStep::Close, "close"},
                        {platform::WriteStep::Rename, "rename"}};
  // Clears the hook also when an ASSERT leaves the test early. The hook is set through a free
  // function and not on g, so it would otherwise stay in force for later tests and refer to locals
  // that are gone.
  struct HookReset {
    ~HookReset() { platform::SetWriteFaultHook({}); }
  } reset;
  g.S_Line(0, 0, 1, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written anew in each pass, because the pass before deleted it and the check below would then
    // prove nothing.
    Write(file_, "hp1 10 20\r\n0 0 5 5\r\n");
    // Returning true makes a step fail. For Open the hook refuses every step, since refusing Open
    // alone only leads to the file being written in place, which succeeds. For the other cases
    // just the named step fails.
    platform::SetWriteFaultHook(
        [&c](platform::WriteStep s) { return c.step == platform::WriteStep::Open || s == c.step; });
    EXPECT_FALSE(g.SaveTempFile(File()));
    platform::SetWriteFaultHook({});
    EXPECT_FALSE(fs::exists(file_));
    // Nothing else is left in the folder either.
    EXPECT_TRUE(fs::is_empty(dir_));
  }
  // The buffer is unchanged and a later save succeeds.
  ASSERT_TRUE(g.SaveTempFile(File()));
  EXPECT_EQ(Bytes(file_), "0 0 1 1\r\n");
  // A folder that refuses the temporary file: the answer is written in place.
  Write(file_, "hp1 10 20\r\n0 0 5 5\r\n");
  // Only Open is refused now, in contrast to the Open case above, so the save falls back to
  // writing in place and returns true.
  platform::SetWriteFaultHook([](platform::WriteStep s) { return s == platform::WriteStep::Open; });
  EXPECT_TRUE(g.SaveTempFile(File()));
  platform::SetWriteFaultHook({});
  EXPECT_EQ(Bytes(file_), "0 0 1 1\r\n");
}

TEST_F(JwwOutputSaveTest, TheHostsFileIsReplacedWholeWithoutAFlush) {
  // The file lives only until the host has read it: a temporary file renamed over it, so that it
  // is never seen torn, but not flushed to the disk.
  struct HookReset {
    ~HookReset() { platform::SetWriteFaultHook({}); }
  } reset;
  std::vector<platform::WriteStep> asked;
  // Records each step and returns false, so that nothing fails and the list shows the normal
  // course of a save.
  platform::SetWriteFaultHook([&asked](platform::WriteStep s) {
    asked.push_back(s);
    return false;
  });
  Write(file_, "hp1 10 20\r\n0 0 5 5\r\n");
  g.S_Line(0, 0, 1, 1);
  ASSERT_TRUE(g.SaveTempFile(File()));
  // The exact order matters: the temporary file is closed before it is renamed over the target,
  // and Sync does not appear.
  EXPECT_EQ(asked, (std::vector<platform::WriteStep>{
                       platform::WriteStep::Open, platform::WriteStep::Write,
                       platform::WriteStep::Close, platform::WriteStep::Rename}));
  EXPECT_EQ(Bytes(file_), "0 0 1 1\r\n");
}

}  // namespace
}  // namespace JwwGaibu
