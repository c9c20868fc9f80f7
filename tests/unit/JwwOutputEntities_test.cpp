// The text, point, curve and solid commands: text kind, base point, font, point and solid colour,
// the "z" lines, polylines and the entity commands with their normalisations and refusals.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "TJGdata/JwwGaibu.h"
#include "tests/unit/JwwTestAccess.h"
#include "tests/unit/OutputScenarios.h"
#include "tests/unit/TestSupport.h"

namespace JwwGaibu {
namespace {

using Access = TJGdataTestAccess;
using output_test::Lines;
using output_test::RunScenarios;
using output_test::Scenario;
using output_test::SentLines;

// Drives a TJGdata object through its text, point, curve, solid and polyline commands and compares
// the lines it has queued with the exact lines expected. Tests on this fixture share one
// initialised object per test and also look at its working state; the table-driven tests hand
// RunScenarios a name, a call sequence and the expected lines. Two kinds of behaviour are pinned:
// attribute commands send a line only when the normalised value differs from the one last sent,
// while entity commands send each time unless their arguments are refused. Working state outlives
// StopJwwGaibu, so the order of calls within a case matters.
class JwwOutputEntitiesTest : public ::testing::Test {
 protected:
  // S_Init leaves every tracked attribute marked as not yet sent, so the first command of a test
  // goes out even when its value equals the default.
  JwwOutputEntitiesTest() { g.S_Init(); }
  // Reading does not empty the queue, so successive expectations in one test list everything sent
  // since the start or since the last Forget.
  Lines Sent() const { return SentLines(g); }
  // Drops what was sent so far, keeping the working state.
  void Forget() { g.StopJwwGaibu(); }

  TJGdata g;
};

// ---- Text kind ----

TEST_F(JwwOutputEntitiesTest, TextKindSequence) {
  // For a numbered kind the four size arguments are ignored and the line carries just the number;
  // the 9s would show up in the output if they leaked through.
  g.S_Mjs(3, 9, 9, 9, 9, 0);
  EXPECT_EQ(Sent(), Lines({u"cn3"}));
  g.S_Mjs(3, 1, 1, 1, 1, 0);  // sizes of kinds 1 to 10 are not compared
  EXPECT_EQ(Sent(), Lines({u"cn3"}));
  // The sizes 2 2 0 1 are already the working ones here, so only the step from kind 3 to kind 0
  // can cause this line.
  g.S_Mjs(0, 2, 2, 0, 1, 0);  // the kind changed; the sizes equal those of S_Init
  EXPECT_EQ(Sent(), Lines({u"cn3", u"cn0 2 2 0 1"}));
  // Same kind and same sizes as the line before, so nothing is added.
  g.S_Mjs(0, 2, 2, 0, 1, 0);
  EXPECT_EQ(Sent(), Lines({u"cn3", u"cn0 2 2 0 1"}));
  // From here each call changes exactly one of width, height, spacing and colour. Every one of the
  // four must take part in the comparison, and any difference resends the complete line.
  g.S_Mjs(0, 2.5, 2, 0, 1, 0);
  g.S_Mjs(0, 2.5, 3, 0, 1, 0);
  g.S_Mjs(0, 2.5, 3, 0.5, 1, 0);
  g.S_Mjs(0, 2.5, 3, 0.5, 4, 0);
  EXPECT_EQ(Sent(), Lines({u"cn3", u"cn0 2 2 0 1", u"cn0 2.5 2 0 1", u"cn0 2.5 3 0 1",
                           u"cn0 2.5 3 0.5 1", u"cn0 2.5 3 0.5 4"}));
  // The zeros passed along with kind 7 must not reach the stored free sizes, which the checks
  // below still expect to be 2.5, 3, 0.5 and 4.
  g.S_Mjs(7, 0, 0, 0, 0, 0);
  EXPECT_EQ(Access::w_Mjs(g), 7);
  // A numbered kind leaves the free sizes as they were.
  EXPECT_EQ(Access::w_MjsW(g), 2.5);
  EXPECT_EQ(Access::w_MjsH(g), 3.0);
  EXPECT_EQ(Access::w_MjsD(g), 0.5);
  EXPECT_EQ(Access::w_MjsC(g), 4);
  // The flag that forces the first send is down once a line has gone out; after that only a
  // changed value sends.
  EXPECT_FALSE(Access::w_FlgMjs(g));
}

// Covers how the arguments are resolved before the comparison: colour mapping when the last
// argument is 1, and kinds outside 0 to 10, which fall back on the Cur fields. Reals appear with
// 15 significant digits, so 1/3 becomes 0.333333333333333.
TEST(JwwOutputEntitiesCommands, TextKind) {
  RunScenarios({
      {"first kind after init is sent", [](TJGdata& g) { g.S_Mjs(1, 0, 0, 0, 0, 0); }, {u"cn1"}},
      {"kind 10", [](TJGdata& g) { g.S_Mjs(10, 0, 0, 0, 0, 0); }, {u"cn10"}},
      {"free size with reals",
       [](TJGdata& g) { g.S_Mjs(0, 2.5, 1.0 / 3, -0.25, 5, 0); },
       {u"cn0 2.5 0.333333333333333 -0.25 5"}},
      {"colour mapped in mode 1",
       [](TJGdata& g) { g.S_Mjs(0, 1, 1, 0, 10, 1); },
       {u"cn0 1 1 0 101"}},
      {"user colour 0 is the current colour",
       [](TJGdata& g) {
         // In mode 1 colour 0 stands for CurCol, so the line ends in 6 and not in 0.
         g.CurCol = 6;
         g.S_Mjs(0, 1, 1, 0, 0, 1);
       },
       {u"cn0 1 1 0 6"}},
      {"kind 11 with current kind 0 takes the header sizes",
       [](TJGdata& g) {
         // Kind 11 is replaced by CurMjs. As that is 0, the sizes come from the CurMjs fields as
         // well, and the 9s passed in are dropped.
         g.CurMjs = 0;
         g.CurMjsW = 2.5;
         g.CurMjsH = 3;
         g.CurMjsD = 0.5;
         g.CurMjsC = 4;
         g.S_Mjs(11, 9, 9, 9, 9, 0);
       },
       {u"cn0 2.5 3 0.5 4"}},
      {"kind -1 with current kind 0 takes the header colour over a mapped one",
       [](TJGdata& g) {
         // Colour 10 in mode 1 would map to 101, but the current kind brings its own colour, 4,
         // which wins. The 2 2 0 in front of it are the initial current sizes.
         g.CurMjs = 0;
         g.CurMjsC = 4;
         g.S_Mjs(-1, 9, 9, 9, 10, 1);
       },
       {u"cn0 2 2 0 4"}},
      {"kind 11 with current kind 4",
       [](TJGdata& g) {
         // A current kind from 1 to 10 is sent by number alone, without sizes.
         g.CurMjs = 4;
         g.S_Mjs(11, 9, 9, 9, 9, 0);
       },
       {u"cn4"}},
      {"kind 11 with a current kind outside 0 to 10 is the free size",
       [](TJGdata& g) {
         // 15 is not a valid kind, so it ends as kind 0 with the current sizes: 2.5 as set here,
         // then the initial 2 0 1.
         g.CurMjs = 15;
         g.CurMjsW = 2.5;
         g.S_Mjs(11, 9, 9, 9, 9, 0);
       },
       {u"cn0 2.5 2 0 1"}},
      {"reals compared exactly",
       [](TJGdata& g) {
         g.S_Mjs(0, 2, 2, 0, 1, 0);
         // The next double above 2 still prints as 2, yet it is sent. The comparison uses the
         // stored doubles and not their text, so two identical lines in a row are correct here.
         g.S_Mjs(0, std::nextafter(2.0, 3.0), 2, 0, 1, 0);
       },
       {u"cn0 2 2 0 1", u"cn0 2 2 0 1"}},
  });
}

// ---- Base point, font, point colour ----

TEST(JwwOutputEntitiesCommands, BasePointFontAndPointColour) {
  // Base points outside 0 to 8 become 0, an empty font name or <> becomes CurFont, and point
  // colours go through the same mapping as text colours. Each of these happens before the
  // comparison with the last value sent.
  RunScenarios({
      {"base point", [](TJGdata& g) { g.S_Mbs(3); }, {u"cc3"}},
      {"base point 8", [](TJGdata& g) { g.S_Mbs(8); }, {u"cc8"}},
      {"base point 9 is 0", [](TJGdata& g) { g.S_Mbs(9); }, {u"cc0"}},
      {"base point -1 is 0", [](TJGdata& g) { g.S_Mbs(-1); }, {u"cc0"}},
      {"normalised base points compared",
       [](TJGdata& g) {
         // 9 and -1 both turn into 0 before they are compared, so they repeat the first call and
         // send nothing. Comparing the raw arguments would give three cc0 lines.
         g.S_Mbs(0);
         g.S_Mbs(9);
         g.S_Mbs(-1);
         g.S_Mbs(2);
         g.S_Mbs(2);
       },
       {u"cc0", u"cc2"}},
      {"font after init is sent even when it is the default",
       [](TJGdata& g) { g.S_Font(u"<ＭＳ ゴシック>"); },
       {u"cn\"$<ＭＳ ゴシック>"}},
      {"empty font is the current font",
       [](TJGdata& g) {
         g.CurFont = u"ＭＳ 明朝";
         g.S_Font(u"");
       },
       {u"cn\"$ＭＳ 明朝"}},
      {"<> is the current font",
       [](TJGdata& g) {
         g.CurFont = u"ＭＳ 明朝";
         g.S_Font(u"<>");
       },
       {u"cn\"$ＭＳ 明朝"}},
      {"same font twice, then a case change",
       [](TJGdata& g) {
         // Names are compared with case, so arial counts as a new font after Arial.
         g.S_Font(u"Arial");
         g.S_Font(u"Arial");
         g.S_Font(u"arial");
       },
       {u"cn\"$Arial", u"cn\"$arial"}},
      {"point colour twice",
       [](TJGdata& g) {
         g.S_PCol(5, 0);
         g.S_PCol(5, 0);
       },
       {u"pn5"}},
      {"first point colour after init is sent", [](TJGdata& g) { g.S_PCol(1, 0); }, {u"pn1"}},
      {"point colour mapped", [](TJGdata& g) { g.S_PCol(10, 1); }, {u"pn101"}},
      {"point colour 0 is the current colour",
       [](TJGdata& g) {
         g.CurCol = 3;
         g.S_PCol(0, 1);
       },
       {u"pn3"}},
  });
}

// The resolved name is what gets stored, not the empty string passed in. The later explicit name
// and the <> therefore both match it, and three calls yield a single line.
TEST_F(JwwOutputEntitiesTest, FontAfterItIsSentIsTheWorkingFont) {
  g.CurFont = u"ＭＳ 明朝";
  g.S_Font(u"");
  EXPECT_EQ(Access::w_Font(g), u"ＭＳ 明朝");
  EXPECT_FALSE(Access::w_FlgFont(g));
  g.S_Font(u"ＭＳ 明朝");
  g.S_Font(u"<>");
  EXPECT_EQ(Sent(), Lines({u"cn\"$ＭＳ 明朝"}));
}

// ---- Solid colour and its sharing of the colour ----

TEST(JwwOutputEntitiesCommands, SolidColour) {
  // The valid range is 0 to 16777215 and anything outside becomes 0. RGB parts are packed as red +
  // 256 * green + 65536 * blue, so (1, 2, 3) gives 1 + 512 + 196608 = 197121. Each part is checked
  // on its own: in (-1, 255, 256) red and blue drop to 0 and green stays, giving 65280.
  RunScenarios({
      {"value", [](TJGdata& g) { g.S_SCol(255); }, {u"lc10 255"}},
      {"below 0 is 0", [](TJGdata& g) { g.S_SCol(-5); }, {u"lc10 0"}},
      {"highest value", [](TJGdata& g) { g.S_SCol(16777215); }, {u"lc10 16777215"}},
      {"above the highest is 0", [](TJGdata& g) { g.S_SCol(16777216); }, {u"lc10 0"}},
      {"first solid colour 0 after init is sent", [](TJGdata& g) { g.S_SCol(0); }, {u"lc10 0"}},
      {"twice",
       [](TJGdata& g) {
         g.S_SCol(255);
         g.S_SCol(255);
         g.S_SCol(256);
       },
       {u"lc10 255", u"lc10 256"}},
      {"red", [](TJGdata& g) { g.S_SColRGB(255, 0, 0); }, {u"lc10 255"}},
      {"green", [](TJGdata& g) { g.S_SColRGB(0, 255, 0); }, {u"lc10 65280"}},
      {"blue", [](TJGdata& g) { g.S_SColRGB(0, 0, 255); }, {u"lc10 16711680"}},
      {"mixed", [](TJGdata& g) { g.S_SColRGB(1, 2, 3); }, {u"lc10 197121"}},
      {"red above 255 is 0", [](TJGdata& g) { g.S_SColRGB(300, 0, 0); }, {u"lc10 0"}},
      {"each part on its own", [](TJGdata& g) { g.S_SColRGB(-1, 255, 256); }, {u"lc10 65280"}},
      {"RGB equal to the last value is not sent",
       [](TJGdata& g) {
         // Both calls share one stored value: RGB (255, 0, 0) packs to 255, which was just sent.
         g.S_SCol(255);
         g.S_SColRGB(255, 0, 0);
       },
       {u"lc10 255"}},
      {"a plain colour after a solid colour is always sent",
       [](TJGdata& g) {
         // A solid colour takes over the current colour as number 10, so going back to 5 is a
         // change and must be sent again.
         g.S_Col(5, 0);
         g.S_SCol(255);
         g.S_Col(5, 0);
       },
       {u"lc5", u"lc10 255", u"lc5"}},
      {"a solid colour after a plain colour is always sent",
       [](TJGdata& g) {
         // The solid value 255 has not changed, but the plain colour 5 has replaced colour 10 in
         // between. Comparing the solid value alone would leave the host drawing in colour 5.
         g.S_SCol(255);
         g.S_Col(5, 0);
         g.S_SCol(255);
       },
       {u"lc10 255", u"lc5", u"lc10 255"}},
      {"the solid colour is colour 10",
       [](TJGdata& g) {
         // S_SCol has already recorded colour 10 as the working colour, so selecting 10 by hand is
         // no change.
         g.S_SCol(255);
         g.S_Col(10, 0);
       },
       {u"lc10 255"}},
      {"a plain colour 10 keeps the solid colour last sent",
       [](TJGdata& g) {
         // Plain colour 10 sends a bare lc10 and leaves the stored solid value at 255. The
         // following S_SCol(255) then finds both colour and value in place and sends nothing; 256
         // differs and goes out.
         g.S_SCol(255);
         g.S_Col(5, 0);
         g.S_Col(10, 0);
         g.S_SCol(255);
         g.S_SCol(256);
       },
       {u"lc10 255", u"lc5", u"lc10", u"lc10 256"}},
  });
}

// One solid colour call must update two pairs of state, the solid value with its flag and the
// plain colour with its flag; the sharing between S_SCol and S_Col depends on that. Blue alone
// packs to 255 * 65536 = 16711680.
TEST_F(JwwOutputEntitiesTest, SolidColourSetsTheColourState) {
  g.S_SColRGB(0, 0, 255);
  EXPECT_EQ(Access::w_SlCol(g), 16711680);
  EXPECT_FALSE(Access::w_FlgSCol(g));
  EXPECT_EQ(Access::w_Col(g), 10);
  EXPECT_FALSE(Access::w_FlgCol(g));
}

// ---- Entity attribute lines ----

TEST(JwwOutputEntitiesCommands, AttributeLines) {
  // The mask uses bits 1, 2, 4, 8 and 16 for z1 to z5. z5 suppresses z4, so 24 = 8 + 16 sends z5
  // alone, and -1, with all bits set, omits z4. The five-argument forms follow the same rule, with
  // any non-zero integer counting as set.
  RunScenarios({
      {"0", [](TJGdata& g) { g.S_Attr(0); }, {}},
      {"1", [](TJGdata& g) { g.S_Attr(1); }, {u"z1"}},
      {"8", [](TJGdata& g) { g.S_Attr(8); }, {u"z4"}},
      {"24 sends only z5", [](TJGdata& g) { g.S_Attr(24); }, {u"z5"}},
      {"31", [](TJGdata& g) { g.S_Attr(31); }, {u"z1", u"z2", u"z3", u"z5"}},
      {"15", [](TJGdata& g) { g.S_Attr(15); }, {u"z1", u"z2", u"z3", u"z4"}},
      {"other bits ignored", [](TJGdata& g) { g.S_Attr(32 + 64 + 2); }, {u"z2"}},
      {"-1", [](TJGdata& g) { g.S_Attr(-1); }, {u"z1", u"z2", u"z3", u"z5"}},
      {"sent again every time",
       [](TJGdata& g) {
         // Unlike the colour and font commands, nothing is remembered here: a repeated call sends
         // its line again.
         g.S_Attr(4);
         g.S_Attr(4);
       },
       {u"z3", u"z3"}},
      {"booleans",
       [](TJGdata& g) { g.S_Attr(true, false, true, true, false); },
       {u"z1", u"z3", u"z4"}},
      {"booleans z4 and z5",
       [](TJGdata& g) { g.S_Attr(false, false, false, true, true); },
       {u"z5"}},
      {"no boolean", [](TJGdata& g) { g.S_Attr(false, false, false, false, false); }, {}},
      {"integers set when non-zero", [](TJGdata& g) { g.S_Attr(0, 2, 0, -1, 0); }, {u"z2", u"z4"}},
      {"integers z4 and z5",
       [](TJGdata& g) { g.S_Attr(1, 1, 1, 1, 1); },
       {u"z1", u"z2", u"z3", u"z5"}},
  });
}

// ---- Points, marks, circles, arcs ----

TEST(JwwOutputEntitiesCommands, PointsAndMarks) {
  // Mark codes from -7 to 11 pass unchanged and others become -3. A magnification within 1e-10 of
  // zero, on either side, becomes 1, whereas 2e-10 and -2 are kept, so the sign alone is no reason
  // to replace it.
  RunScenarios({
      {"point", [](TJGdata& g) { g.S_Ten(1.5, -2); }, {u"pt 1.5 -2"}},
      {"point at the origin", [](TJGdata& g) { g.S_Ten(0, 0); }, {u"pt 0 0"}},
      {"mark", [](TJGdata& g) { g.S_Mark(1, 2, 3, 45, 5); }, {u"pt 1 2 3 45 5"}},
      {"code 12 is -3", [](TJGdata& g) { g.S_Mark(0, 0, 1, 0, 12); }, {u"pt 0 0 1 0 -3"}},
      {"code -8 is -3", [](TJGdata& g) { g.S_Mark(0, 0, 1, 0, -8); }, {u"pt 0 0 1 0 -3"}},
      {"code -7 kept", [](TJGdata& g) { g.S_Mark(0, 0, 1, 0, -7); }, {u"pt 0 0 1 0 -7"}},
      {"code 11 kept", [](TJGdata& g) { g.S_Mark(0, 0, 1, 0, 11); }, {u"pt 0 0 1 0 11"}},
      {"magnification 0 is 1", [](TJGdata& g) { g.S_Mark(0, 0, 0, 30, 1); }, {u"pt 0 0 1 30 1"}},
      {"magnification -1e-10 is 1",
       [](TJGdata& g) { g.S_Mark(0, 0, -1e-10, 0, 1); },
       {u"pt 0 0 1 0 1"}},
      {"magnification 2e-10 kept",
       [](TJGdata& g) { g.S_Mark(0, 0, 2e-10, 0, 1); },
       {u"pt 0 0 2E-10 0 1"}},
      {"negative magnification kept",
       [](TJGdata& g) { g.S_Mark(0, 0, -2, 0, 1); },
       {u"pt 0 0 -2 0 1"}},
  });
}

// A radius must be greater than 1e-10, which also rules out negative ones. Flattening is tested by
// its absolute value, so -0.5 passes and -1e-10 does not. Angles are neither wrapped nor ordered:
// -30 and 400 go out as given.
TEST(JwwOutputEntitiesCommands, CirclesAndArcs) {
  RunScenarios({
      {"circle", [](TJGdata& g) { g.S_Circle(0, 0, 5); }, {u"ci 0 0 5"}},
      {"radius 1e-10 refused", [](TJGdata& g) { g.S_Circle(0, 0, 1e-10); }, {}},
      {"radius 0 refused", [](TJGdata& g) { g.S_Circle(0, 0, 0); }, {}},
      {"negative radius refused", [](TJGdata& g) { g.S_Circle(0, 0, -5); }, {}},
      {"radius 2e-10 kept", [](TJGdata& g) { g.S_Circle(1, 2, 2e-10); }, {u"ci 1 2 2E-10"}},
      {"arc", [](TJGdata& g) { g.S_Arc(0, 0, 5, 0, 90, 1, 0); }, {u"ci 0 0 5 0 90 1 0"}},
      {"arc values as given",
       [](TJGdata& g) { g.S_Arc(1, 2, 3, -30, 400, -0.5, 15); },
       {u"ci 1 2 3 -30 400 -0.5 15"}},
      {"arc radius 0 refused", [](TJGdata& g) { g.S_Arc(0, 0, 0, 0, 90, 1, 0); }, {}},
      {"arc negative radius refused", [](TJGdata& g) { g.S_Arc(0, 0, -3, 0, 90, 1, 0); }, {}},
      {"flattening 1e-10 refused", [](TJGdata& g) { g.S_Arc(0, 0, 5, 0, 90, 1e-10, 0); }, {}},
      {"flattening -1e-10 refused", [](TJGdata& g) { g.S_Arc(0, 0, 5, 0, 90, -1e-10, 0); }, {}},
  });
}

// ---- Numbers that are not finite ----

// Every command that sends coordinates or sizes sends nothing when one of them is an infinity or
// a NaN (the host would read it as 0), and sends its line when they are all finite.
TEST(JwwOutputEntitiesCommands, NumbersThatAreNotFiniteSendNothing) {
  using Values = std::array<double, 8>;
  // One row per command. The common function pointer type lets a single loop drive commands with
  // different numbers of arguments; it works because the lambdas capture nothing.
  struct Command {
    const char* name;
    int count;  // how many of the values it takes
    // Arguments the command accepts. Entries after the first count are zero-filled and are not
    // passed on.
    Values good;
    void (*send)(TJGdata&, const Values&);
  };
  // Only real arguments are listed; integer ones such as the mark code, the text number or the
  // solid code are fixed inside the lambda. A new row needs values that pass the command's other
  // checks, or its finite run below fails.
  const Command commands[] = {
      {"S_Line",
       4,
       {0, 0, 1, 1},
       [](TJGdata& g, const Values& v) { g.S_Line(v[0], v[1], v[2], v[3]); }},
      {"S_Area",
       4,
       {0, 0, 1, 1},
       [](TJGdata& g, const Values& v) {
         // S_Area takes no arguments and reads its corners from these fields, so they have to be
         // filled before the call.
         g.AreaX1 = v[0];
         g.AreaY1 = v[1];
         g.AreaX2 = v[2];
         g.AreaY2 = v[3];
         g.S_Area();
       }},
      {"S_Ten", 2, {1, 2}, [](TJGdata& g, const Values& v) { g.S_Ten(v[0], v[1]); }},
      {"S_Mark",
       4,
       {1, 2, 3, 45},
       [](TJGdata& g, const Values& v) { g.S_Mark(v[0], v[1], v[2], v[3], 1); }},
      {"S_Circle", 3, {0, 0, 5}, [](TJGdata& g, const Values& v) { g.S_Circle(v[0], v[1], v[2]); }},
      {"S_Arc",
       7,
       {0, 0, 5, 0, 90, 1, 0},
       [](TJGdata& g, const Values& v) { g.S_Arc(v[0], v[1], v[2], v[3], v[4], v[5], v[6]); }},
      {"S_Text",
       4,
       {0, 0, 1, 0},
       [](TJGdata& g, const Values& v) { g.S_Text(1, v[0], v[1], v[2], v[3], u"a"); }},
      {"S_Dim",
       8,
       {0, 0, 10, 0, 0, 1, 1, 0},
       [](TJGdata& g, const Values& v) {
         g.S_Dim(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], u"");
       }},
      {"S_Solid2",
       4,
       {0, 0, 1, 1},
       [](TJGdata& g, const Values& v) { g.S_Solid2(v[0], v[1], v[2], v[3]); }},
      {"S_Solid3",
       6,
       {0, 0, 1, 0, 0, 1},
       [](TJGdata& g, const Values& v) { g.S_Solid3(v[0], v[1], v[2], v[3], v[4], v[5]); }},
      {"S_Solid4",
       8,
       {0, 0, 1, 0, 1, 1, 0, 1},
       [](TJGdata& g, const Values& v) {
         g.S_Solid4(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
       }},
      {"S_SolidC",
       7,
       {0, 0, 5, 1, 0, 0, 90},
       [](TJGdata& g, const Values& v) {
         g.S_SolidC(v[0], v[1], v[2], v[3], v[4], v[5], v[6], 0);
       }},
      {"S_SolidD",
       7,
       {0, 0, 5, 1, 0, 0, 90},
       [](TJGdata& g, const Values& v) {
         g.S_SolidD(v[0], v[1], v[2], v[3], v[4], v[5], v[6], 0);
       }},
      {"S_SolidO",
       8,
       {0, 0, 5, 1, 0, 0, 90, 2},
       [](TJGdata& g, const Values& v) {
         g.S_SolidO(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
       }},
      {"S_SolidG",
       8,
       {0, 0, 5, 1, 0, 0, 90, 2},
       [](TJGdata& g, const Values& v) {
         g.S_SolidG(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
       }},
      {"S_Mjs, free size",
       3,
       {2.5, 3, 0.5},
       [](TJGdata& g, const Values& v) { g.S_Mjs(0, v[0], v[1], v[2], 1, 0); }},
  };
  // All three are needed: comparisons with a NaN are false and positive infinity is above any
  // lower limit, so a test such as radius <= 1e-10 would refuse only the negative infinity.
  const double bad[] = {std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity(),
                        std::numeric_limits<double>::quiet_NaN()};
  for (const Command& c : commands) {
    SCOPED_TRACE(c.name);
    {
      // The control run. If a command refused its own good values, every case in the loop below
      // would pass without proving anything.
      TJGdata g;
      g.S_Init();
      c.send(g, c.good);
      EXPECT_GT(g.t_MemN, 0) << "finite numbers are sent";
    }
    // Spoils one argument at a time, so each position has to be checked by the command itself and
    // cannot hide behind another bad value.
    for (int k = 0; k < c.count; ++k) {
      for (const double b : bad) {
        SCOPED_TRACE(testing::Message() << "value " << k << " is " << b);
        // A new object for each value keeps earlier lines and stored sizes out of the result.
        // S_Init queues nothing itself, so an empty list means the command sent nothing.
        TJGdata g;
        g.S_Init();
        Values v = c.good;
        v[static_cast<std::size_t>(k)] = b;
        c.send(g, v);
        EXPECT_EQ(SentLines(g), Lines{});
      }
    }
  }
}

// A refused call must leave the stored sizes alone as well as send nothing. If the infinity were
// stored, later comparisons would run against a value the host never received.
TEST_F(JwwOutputEntitiesTest, AFreeSizeThatIsNotFiniteKeepsTheWorkingSizes) {
  g.S_Mjs(0, 2.5, 3, 0.5, 4, 0);
  g.S_Mjs(0, std::numeric_limits<double>::infinity(), 3, 0.5, 4, 0);
  EXPECT_EQ(Sent(), Lines({u"cn0 2.5 3 0.5 4"}));
  EXPECT_EQ(Access::w_MjsW(g), 2.5);
}

// ---- Texts and dimensions ----

TEST(JwwOutputEntitiesCommands, TextKeys) {
  // Numbers 0 to 9 each select a key, and numbers outside that range fall back to ch, as 10 and -1
  // show.
  struct Case {
    int no;
    std::u16string key;
  };
  const Case cases[] = {{0, u"ch"}, {1, u"cv"}, {2, u"cs"}, {3, u"cr"}, {4, u"co"},  {5, u"cp"},
                        {6, u"ct"}, {7, u"ck"}, {8, u"cz"}, {9, u"c2"}, {10, u"ch"}, {-1, u"ch"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.no);
    TJGdata g;
    g.S_Init();
    g.S_Text(c.no, 1, 2, 1, 0, u"abc");
    // The text follows a single opening quote and runs to the end of the line; there is no closing
    // quote.
    EXPECT_EQ(SentLines(g), Lines({c.key + u" 1 2 1 0 \"abc"}));
  }
}

// A text made up only of blanks, ideographic spaces or control characters is not sent, but one
// with other content keeps its blanks and inner quotes untouched. The direction is refused when
// both components are within 1e-10 of zero; otherwise it goes out as given, without being scaled
// to unit length.
TEST(JwwOutputEntitiesCommands, Texts) {
  RunScenarios({
      {"text",
       [](TJGdata& g) { g.S_Text(0, 10, 20, 0.5, -0.5, u"文字"); },
       {u"ch 10 20 0.5 -0.5 \"文字"}},
      {"text keeps its blanks and quotes",
       [](TJGdata& g) { g.S_Text(0, 0, 0, 1, 0, u" a \"b\" "); },
       {u"ch 0 0 1 0 \" a \"b\" "}},
      {"text with only ideographic spaces and blanks",
       [](TJGdata& g) { g.S_Text(0, 0, 0, 1, 0, u" 　 　"); },
       {}},
      {"text with only control characters",
       [](TJGdata& g) { g.S_Text(0, 0, 0, 1, 0, u"\t\r\n"); },
       {}},
      {"empty text", [](TJGdata& g) { g.S_Text(0, 0, 0, 1, 0, u""); }, {}},
      {"direction zero", [](TJGdata& g) { g.S_Text(0, 0, 0, 1e-10, -1e-10, u"a"); }, {}},
      {"direction along y", [](TJGdata& g) { g.S_Text(0, 0, 0, 0, 1, u"a"); }, {u"ch 0 0 0 1 \"a"}},
      {"direction just above zero",
       [](TJGdata& g) { g.S_Text(0, 0, 0, 2e-10, 0, u"a"); },
       {u"ch 0 0 2E-10 0 \"a"}},
  });
}

// A dimension is three lines: msg, the dimension line and a cs text. Refused input must send none
// of them, since a lone msg would be left without its text. Blank text is replaced by the length
// between the two points rounded to 1e-10: (0,0) to (100,100) is 141.42135623730951 and goes out
// as 141.4213562373.
TEST(JwwOutputEntitiesCommands, Dimensions) {
  RunScenarios({
      {"blank text is the measured length",
       [](TJGdata& g) { g.S_Dim(0, 0, 1000, 0, 0, -10, 1, 0, u""); },
       {u"msg", u"0 0 1000 0", u"cs 0 -10 1 0 \"1000"}},
      {"measured length to 1e-10",
       [](TJGdata& g) { g.S_Dim(0, 0, 100, 100, 5, 5, 0.5, 0.5, u" 　"); },
       {u"msg", u"0 0 100 100", u"cs 5 5 0.5 0.5 \"141.4213562373"}},
      {"text as given",
       [](TJGdata& g) { g.S_Dim(1, 2, 3, 4, 5, 6, 7, 8, u" 12 mm"); },
       {u"msg", u"1 2 3 4", u"cs 5 6 7 8 \" 12 mm"}},
      {"degenerate dimension line",
       [](TJGdata& g) { g.S_Dim(1, 1, 1 + 5e-11, 1, 0, 0, 1, 0, u"a"); },
       {}},
      {"text direction zero", [](TJGdata& g) { g.S_Dim(0, 0, 10, 0, 0, 0, 1e-10, 0, u"a"); }, {}},
      {"text direction along y",
       [](TJGdata& g) { g.S_Dim(0, 0, 10, 0, 0, 0, 0, 1, u"a"); },
       {u"msg", u"0 0 10 0", u"cs 0 0 0 1 \"a"}},
  });
}

// ---- Solids ----

TEST(JwwOutputEntitiesCommands, FlatSolids) {
  // Points that differ by no more than 1e-10 in both coordinates count as one, and then nothing is
  // sent. Only coinciding points are tested, not the area, which is why three distinct points on a
  // line still go out.
  RunScenarios({
      {"two points", [](TJGdata& g) { g.S_Solid2(0, 0, 10, 5); }, {u"sl 0 0 10 5"}},
      {"two points coincide", [](TJGdata& g) { g.S_Solid2(1, 1, 1 + 5e-11, 1); }, {}},
      {"three points", [](TJGdata& g) { g.S_Solid3(0, 0, 10, 0, 0, 10); }, {u"sl 0 0 10 0 0 10"}},
      {"P1 and P2 coincide", [](TJGdata& g) { g.S_Solid3(0, 0, 0, 0, 0, 10); }, {}},
      {"P2 and P3 coincide", [](TJGdata& g) { g.S_Solid3(0, 0, 10, 0, 10, 0); }, {}},
      {"P3 and P1 coincide", [](TJGdata& g) { g.S_Solid3(0, 0, 10, 0, 0, 0); }, {}},
      {"three points on a line are sent",
       [](TJGdata& g) { g.S_Solid3(0, 0, 1, 0, 2, 0); },
       {u"sl 0 0 1 0 2 0"}},
  });
}

// When two neighbouring corners coincide, the remaining three are sent as a triangle in their
// original order. When opposite corners coincide (P1 with P3, or P2 with P4), nothing is sent. The
// triangle is checked again: with P2 on P1 and P4 on P3 the first step leaves P1 P3 P4, where P3
// and P4 still coincide, so it is refused.
TEST(JwwOutputEntitiesCommands, FourPointSolidCascade) {
  // P1 (0,0), P2 (10,0), P3 (10,10), P4 (0,10) unless a case moves one onto another.
  RunScenarios({
      {"four distinct corners",
       [](TJGdata& g) { g.S_Solid4(0, 0, 10, 0, 10, 10, 0, 10); },
       {u"sl 0 0 10 0 10 10 0 10"}},
      {"P2 on P1: triangle P1 P3 P4",
       [](TJGdata& g) { g.S_Solid4(0, 0, 0, 0, 10, 10, 0, 10); },
       {u"sl 0 0 10 10 0 10"}},
      {"P3 on P1: nothing", [](TJGdata& g) { g.S_Solid4(0, 0, 10, 0, 0, 0, 0, 10); }, {}},
      {"P4 on P1: triangle P1 P2 P3",
       [](TJGdata& g) { g.S_Solid4(0, 0, 10, 0, 10, 10, 0, 0); },
       {u"sl 0 0 10 0 10 10"}},
      {"P3 on P2: triangle P1 P2 P4",
       [](TJGdata& g) { g.S_Solid4(0, 0, 10, 0, 10, 0, 0, 10); },
       {u"sl 0 0 10 0 0 10"}},
      {"P4 on P2: nothing", [](TJGdata& g) { g.S_Solid4(0, 0, 10, 0, 10, 10, 10, 0); }, {}},
      {"P4 on P3: triangle P1 P2 P3",
       [](TJGdata& g) { g.S_Solid4(0, 0, 10, 0, 10, 10, 10, 10); },
       {u"sl 0 0 10 0 10 10"}},
      {"the triangle applies its own test",
       [](TJGdata& g) { g.S_Solid4(0, 0, 0, 0, 10, 10, 10, 10); },
       {}},
      {"corners within 1e-10 coincide",
       [](TJGdata& g) { g.S_Solid4(0, 0, 10, 0, 10, 10, 5e-11, -5e-11); },
       {u"sl 0 0 10 0 10 10"}},
  });
}

// The two commands accept different codes: S_SolidC takes -1, 0, 5 and 100 but refuses 1, while
// S_SolidD takes 0 and 100 but refuses -1 and 5. A refused code is not replaced by a default,
// unlike a mark code. Radius and flattening follow the limits used for arcs.
TEST(JwwOutputEntitiesCommands, CircularSolids) {
  RunScenarios({
      {"sc code -1",
       [](TJGdata& g) { g.S_SolidC(0, 0, 5, 1, 0, 0, 360, -1); },
       {u"sc 0 0 5 1 0 0 360 -1"}},
      {"sc code 0",
       [](TJGdata& g) { g.S_SolidC(1, 2, 3, 0.5, 10, 20, 30, 0); },
       {u"sc 1 2 3 0.5 10 20 30 0"}},
      {"sc code 5",
       [](TJGdata& g) { g.S_SolidC(0, 0, 5, 1, 0, 0, 360, 5); },
       {u"sc 0 0 5 1 0 0 360 5"}},
      {"sc code 100",
       [](TJGdata& g) { g.S_SolidC(0, 0, 5, 1, 0, 0, 360, 100); },
       {u"sc 0 0 5 1 0 0 360 100"}},
      {"sc code 1 refused", [](TJGdata& g) { g.S_SolidC(0, 0, 5, 1, 0, 0, 360, 1); }, {}},
      {"sc radius refused", [](TJGdata& g) { g.S_SolidC(0, 0, 1e-10, 1, 0, 0, 360, 0); }, {}},
      {"sc flattening refused", [](TJGdata& g) { g.S_SolidC(0, 0, 5, -1e-10, 0, 0, 360, 0); }, {}},
      {"se code 0",
       [](TJGdata& g) { g.S_SolidD(0, 0, 5, 1, 0, 0, 360, 0); },
       {u"se 0 0 5 1 0 0 360 0"}},
      {"se code 100",
       [](TJGdata& g) { g.S_SolidD(0, 0, 5, 1, 0, 0, 360, 100); },
       {u"se 0 0 5 1 0 0 360 100"}},
      {"se code -1 refused", [](TJGdata& g) { g.S_SolidD(0, 0, 5, 1, 0, 0, 360, -1); }, {}},
      {"se code 5 refused", [](TJGdata& g) { g.S_SolidD(0, 0, 5, 1, 0, 0, 360, 5); }, {}},
      {"se radius refused", [](TJGdata& g) { g.S_SolidD(0, 0, -5, 1, 0, 0, 360, 0); }, {}},
      {"se flattening refused", [](TJGdata& g) { g.S_SolidD(0, 0, 5, 0, 0, 0, 360, 0); }, {}},
  });
}

// The inner radius must be above 1e-10 and lie inside the outer one by more than 1e-10: against an
// outer radius of 5, 4.999 passes, while 5 - 1e-10, 5 and 6 are refused. Flattening may be
// negative, as the -1 in the sg case shows.
TEST(JwwOutputEntitiesCommands, RingSolids) {
  RunScenarios({
      {"so", [](TJGdata& g) { g.S_SolidO(0, 0, 5, 1, 0, 0, 360, 2); }, {u"so 0 0 5 1 0 0 360 2"}},
      {"sg",
       [](TJGdata& g) { g.S_SolidG(1, 2, 5, -1, 3, 4, 90, 4.5); },
       {u"sg 1 2 5 -1 3 4 90 4.5"}},
      {"so inner equal to outer", [](TJGdata& g) { g.S_SolidO(0, 0, 5, 1, 0, 0, 360, 5); }, {}},
      {"so inner 1e-10 inside the outer",
       [](TJGdata& g) { g.S_SolidO(0, 0, 5, 1, 0, 0, 360, 5 - 1e-10); },
       {}},
      {"so inner clearly inside",
       [](TJGdata& g) { g.S_SolidO(0, 0, 5, 1, 0, 0, 360, 4.999); },
       {u"so 0 0 5 1 0 0 360 4.999"}},
      {"so inner beyond the outer", [](TJGdata& g) { g.S_SolidO(0, 0, 5, 1, 0, 0, 360, 6); }, {}},
      {"so inner 1e-10", [](TJGdata& g) { g.S_SolidO(0, 0, 5, 1, 0, 0, 360, 1e-10); }, {}},
      {"so outer 0", [](TJGdata& g) { g.S_SolidO(0, 0, 0, 1, 0, 0, 360, -1); }, {}},
      {"so flattening 0", [](TJGdata& g) { g.S_SolidO(0, 0, 5, 0, 0, 0, 360, 2); }, {}},
      {"sg inner equal to outer", [](TJGdata& g) { g.S_SolidG(0, 0, 5, 1, 0, 0, 360, 5); }, {}},
      {"sg inner 0", [](TJGdata& g) { g.S_SolidG(0, 0, 5, 1, 0, 0, 360, 0); }, {}},
      {"sg flattening 1e-10", [](TJGdata& g) { g.S_SolidG(0, 0, 5, 1e-10, 0, 0, 360, 2); }, {}},
  });
}

// ---- Polylines ----

TEST(JwwOutputEntitiesCommands, Polylines) {
  // S_PLineSet collects segments and S_PLine sends them. Two or more collected segments are
  // wrapped in pl and #, a single one goes out as a plain line, and degenerate segments are left
  // out.
  RunScenarios({
      {"start and end",
       [](TJGdata& g) {
         // The wrapper can also be sent by hand around ordinary S_Line calls, without using the
         // list.
         g.S_PLineStart();
         g.S_Line(0, 0, 1, 0);
         g.S_PLineEnd();
       },
       {u"pl", u"0 0 1 0", u"#"}},
      {"no segment", [](TJGdata& g) { g.S_PLine(); }, {}},
      {"one segment alone",
       [](TJGdata& g) {
         g.S_PLineSet(0, 0, 10, 0);
         g.S_PLine();
       },
       {u"0 0 10 0"}},
      {"one degenerate segment",
       [](TJGdata& g) {
         g.S_PLineSet(1, 1, 1, 1);
         g.S_PLine();
       },
       {}},
      {"three segments, one degenerate",
       [](TJGdata& g) {
         g.S_PLineSet(0, 0, 10, 0);
         // The ends differ by only 5e-11, so this segment is skipped while the ones on either side
         // stay in the same polyline.
         g.S_PLineSet(10, 0, 10, 5e-11);
         g.S_PLineSet(10, 0, 10, 10);
         g.S_PLine();
       },
       {u"pl", u"0 0 10 0", u"10 0 10 10", u"#"}},
      {"two degenerate segments",
       [](TJGdata& g) {
         // The wrapper depends on how many segments were collected, not on how many survive the
         // length test, so two degenerate ones still give an empty pl and # pair.
         g.S_PLineSet(0, 0, 0, 0);
         g.S_PLineSet(1, 1, 1, 1);
         g.S_PLine();
       },
       {u"pl", u"#"}},
      {"the list is not cleared",
       [](TJGdata& g) {
         // Sending leaves the segment in place, so the second S_PLine repeats it together with the
         // new one. Callers starting a new polyline have to call S_PLineReset first.
         g.S_PLineSet(0, 0, 1, 0);
         g.S_PLine();
         g.S_PLineSet(1, 0, 1, 1);
         g.S_PLine();
       },
       {u"0 0 1 0", u"pl", u"0 0 1 0", u"1 0 1 1", u"#"}},
      {"reset empties the list",
       [](TJGdata& g) {
         g.S_PLineSet(0, 0, 1, 0);
         g.S_PLineSet(1, 0, 1, 1);
         g.S_PLineReset();
         g.S_PLine();
         g.S_PLineSet(5, 5, 6, 6);
         g.S_PLine();
       },
       {u"5 5 6 6"}},
  });
}

// The public counter t_PLineN and the vector must grow in step, as S_PLine relies on both.
TEST_F(JwwOutputEntitiesTest, PolylineListGrowsByOneSegmentEach) {
  for (int i = 1; i <= 5; ++i) {
    g.S_PLineSet(i, 0, i + 1, 0);
    EXPECT_EQ(g.t_PLineN, i);
    EXPECT_EQ(g.t_PLine.size(), static_cast<std::size_t>(i));
  }
  EXPECT_EQ(g.t_PLine[4].x1, 5.0);
  EXPECT_EQ(g.t_PLine[4].x2, 6.0);
  EXPECT_TRUE(Sent().empty());  // collecting sends nothing

  // Neither S_Init nor StopJwwGaibu touches the list; S_PLine reads it without clearing it.
  g.S_Init();
  // Empties the queue, so the size checked below counts only what S_PLine adds.
  g.StopJwwGaibu();
  g.S_PLine();
  EXPECT_EQ(g.t_PLineN, 5);
  // Five segments plus the pl and # lines.
  EXPECT_EQ(Sent().size(), 7u);

  g.S_PLineReset();
  EXPECT_EQ(g.t_PLineN, 0);
  // Reset must give the memory back; a plain clear() on the vector would leave its capacity as it
  // was.
  EXPECT_EQ(g.t_PLine.capacity(), 0u);
}

// t_PLineN is public, so a caller can set it to a value that does not match the list. It must
// never lead to reading past the end of the vector.
TEST_F(JwwOutputEntitiesTest, PolylineCountOutOfStepIsRepaired) {
  g.S_PLineSet(0, 0, 1, 0);
  // With one segment held, the 7 is cut back to 1, and the segment goes out as a plain line
  // without a wrapper.
  g.t_PLineN = 7;  // more than the list holds
  g.S_PLine();
  EXPECT_EQ(Sent(), Lines({u"0 0 1 0"}));
  g.S_PLineSet(1, 0, 2, 0);
  // The next segment counts from the one really held, giving 2 and not 8.
  EXPECT_EQ(g.t_PLineN, 2);
  // A negative count is treated as an empty list, so S_PLine adds nothing and the output is still
  // the single line from before.
  g.t_PLineN = -3;
  g.S_PLine();
  EXPECT_EQ(Sent(), Lines({u"0 0 1 0"}));
}

// ---- An entity after its attributes ----

TEST_F(JwwOutputEntitiesTest, AttributesThenEntity) {
  // Sets one value of each attribute ahead of the entities, then repeats the same values after the
  // queue has been dropped.
  g.S_LGrp(1);
  g.S_Lay(2);
  g.S_Mjs(0, 3, 3, 0.5, 2, 0);
  g.S_Mbs(4);
  g.S_Font(u"ＭＳ 明朝");
  g.S_Attr(3);
  g.S_Text(1, 0, 0, 1, 0, u"表");
  g.S_PCol(2, 0);
  g.S_Mark(5, 5, 1, 0, 3);
  g.S_SColRGB(0, 128, 0);
  g.S_Solid2(0, 0, 1, 1);
  // Only the queued lines go; the record of what was last sent stays. Clearing that record too
  // would make every attribute below go out a second time.
  Forget();
  // Only what changed goes out again.
  g.S_LGrp(1);
  g.S_Lay(2);
  g.S_Mjs(0, 3, 3, 0.5, 2, 0);
  g.S_Mbs(4);
  g.S_Font(u"ＭＳ 明朝");
  g.S_PCol(2, 0);
  g.S_SColRGB(0, 128, 0);
  // Attribute lines and entities have no remembered value to compare with, so these two calls are
  // the only ones here that send again: 3 = 1 + 2 gives z1 and z2, followed by the text.
  g.S_Attr(3);
  g.S_Text(1, 0, 0, 1, 0, u"表");
  EXPECT_EQ(Sent(), Lines({u"z1", u"z2", u"cv 0 0 1 0 \"表"}));
}

}  // namespace
}  // namespace JwwGaibu
