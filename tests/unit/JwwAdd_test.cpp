// The A_ operations of TJGdata: setters and their normalisations, the colour table, each adder's
// acceptance tests and substitutions, growth of the arrays, and that an added entity is the same
// record the reader makes from the equivalent lines of the host's file.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "TJGdata/JwwGaibu.h"
#include "common/MyFunc.h"
#include "tests/unit/JwwTestAccess.h"
#include "tests/unit/ModelCounts.h"
#include "tests/unit/TestSupport.h"

namespace JwwGaibu {
namespace {

using Access = TJGdataTestAccess;

// ---- Model shape: EntN, the fifteen counts, their array lengths and the index length ----

using test_support::CountOf;

// Everything an add may change, as one printable list.
std::vector<long long> Shape(const TJGdata& g) {
  // The layout is relied on by the acceptance test: EntN is at 0, the index length at 1, and then
  // two numbers per kind, its count and its array length. The count of kind k is therefore at 2 +
  // 2 * (k - 1), which needs ForEachKind to visit the kinds in number order from 1.
  std::vector<long long> s{g.EntN, static_cast<long long>(g.EntNo.size())};
  ForEachKind([&](auto kind) {
    s.push_back(g.*kind.kCount);
    s.push_back(static_cast<long long>((g.*kind.kArray).size()));
  });
  return s;
}

// ---- Field-by-field comparison of records ----

// The fields of each record but its attributes, for comparison; a dimension is compared part by
// part.
auto Fields(const TJwwEntAttr& a) {
  // std::tie makes a tuple of references, so two records are compared without copying, and the
  // tuple must not outlive its record. A field left out of one of these lists is not compared at
  // all, so a new field of a record has to be added here as well.
  return std::tie(a.IPNo, a.LGrp, a.Lay, a.Col, a.Ltp, a.Wid, a.Attr);
}
auto Fields(const TJwwEntLine& e) {
  return std::tie(e.CrvNo, e.x1, e.y1, e.x2, e.y2);
}
auto Fields(const TJwwEntCircle& e) {
  return std::tie(e.cx, e.cy, e.cr);
}
auto Fields(const TJwwEntArc& e) {
  return std::tie(e.cx, e.cy, e.cr, e.sa, e.ea, e.he, e.ka);
}
auto Fields(const TJwwEntText& e) {
  return std::tie(e.no, e.cc, e.cn, e.mw, e.mh, e.md, e.x1, e.y1, e.x2, e.y2, e.fo, e.st);
}
auto Fields(const TJwwEntPnt& e) {
  return std::tie(e.px, e.py);
}
auto Fields(const TJwwEntMark& e) {
  return std::tie(e.px, e.py, e.bai, e.ang, e.cod);
}
auto Fields(const TJwwEntBlk& e) {
  return std::tie(e.px, e.py, e.nam);
}
auto Fields(const TJwwEntSld2& e) {
  return std::tie(e.Color, e.x1, e.y1, e.x2, e.y2);
}
auto Fields(const TJwwEntSld3& e) {
  return std::tie(e.Color, e.x1, e.y1, e.x2, e.y2, e.x3, e.y3);
}
auto Fields(const TJwwEntSld4& e) {
  return std::tie(e.Color, e.x1, e.y1, e.x2, e.y2, e.x3, e.y3, e.x4, e.y4);
}
// The circular solids use two record types that differ in their last field: fl here, the inner
// radius ri in the next one.
auto Fields(const TJwwEntSldC& e) {
  return std::tie(e.Color, e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.fl);
}
auto Fields(const TJwwEntSldD& e) {
  return std::tie(e.Color, e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.ri);
}

// Attributes are checked apart from the geometry, so a failure shows at once which of the two
// differs.
void ExpectSameAttr(const TJwwEntAttr& a, const TJwwEntAttr& b) {
  EXPECT_EQ(Fields(a), Fields(b));
}

// Record is deduced from the first argument alone when the second is a braced list. That lets the
// tests write the expected record in place, naming just the fields that matter and leaving the
// others at their defaults.
template <class Record>
void ExpectSame(const Record& a, const Record& b) {
  ExpectSameAttr(a.att, b.att);
  EXPECT_EQ(Fields(a), Fields(b));
}

// Being no template, this overload is preferred for dimensions, for which there is no Fields.
// Three sets of attributes are compared: the dimension's own, its line's and its text's.
void ExpectSame(const TJwwEntDim& a, const TJwwEntDim& b) {
  ExpectSameAttr(a.att, b.att);
  {
    SCOPED_TRACE("dimension line");
    ExpectSame(a.lin, b.lin);
  }
  {
    SCOPED_TRACE("dimension text");
    ExpectSame(a.txt, b.txt);
  }
}

// Compares the first count records of kind Kind of two models.
template <class Kind>
void ExpectSameRecords(Kind, const TJGdata& a, const TJGdata& b) {
  // Kind is a tag whose static members name the count and the array to use. Records past the count
  // are spare room and are left out of the comparison.
  SCOPED_TRACE("kind " + std::to_string(Kind::kNumber));
  const int na = a.*Kind::kCount;
  // Unequal counts end this function before the loop can index past the shorter model's records.
  // The assertion leaves only this function; the calling test goes on.
  ASSERT_EQ(na, b.*Kind::kCount);
  for (int i = 0; i < na; ++i) {
    SCOPED_TRACE("record " + std::to_string(i));
    ExpectSame((a.*Kind::kArray)[static_cast<std::size_t>(i)],
               (b.*Kind::kArray)[static_cast<std::size_t>(i)]);
  }
}

// The seven values are all ints, so a swapped pair in a call would compile; the order here is the
// one in which Fields lists them.
TJwwEntAttr Attr(int ipno, int lgrp, int lay, int col, int ltp, int wid, int attr) {
  return {.IPNo = ipno, .LGrp = lgrp, .Lay = lay, .Col = col, .Ltp = ltp, .Wid = wid, .Attr = attr};
}

// =====================================================================================
// Setters
// =====================================================================================

TEST(JwwAddColToRGB, MapsEveryTabledCodeAndNothingElse) {
  TJGdata g;
  struct Case {
    int code;
    int r, g, b;
  };
  const Case cases[] = {
      {1, 0, 192, 192},     {2, 0, 0, 0},       {3, 0, 192, 0},      {4, 192, 192, 0},
      {5, 192, 0, 192},     {6, 0, 0, 255},     {7, 0, 128, 128},    {8, 255, 0, 128},
      {9, 255, 128, 255},   {101, 0, 0, 0},     {102, 255, 0, 0},    {103, 0, 255, 0},
      {104, 0, 0, 255},     {105, 255, 255, 0}, {106, 255, 0, 255},  {107, 0, 255, 255},
      {108, 0, 0, 0},       {109, 192, 0, 128}, {110, 192, 128, 64}, {111, 255, 128, 0},
      {112, 128, 192, 128}, {113, 0, 128, 255}, {114, 128, 64, 255}, {115, 192, 192, 192},
      {116, 128, 128, 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Red is the low byte, then green, then blue. Code 5 is (192, 0, 192), which makes 192 + 0 +
    // 192 * 65536 = 12583104.
    EXPECT_EQ(Access::ColToRGB(g, c.code), c.r + c.g * 256 + c.b * 65536);
  }
  // Black (2, 101 and 108 alike, 108 is not white) and grey, by value.
  EXPECT_EQ(Access::ColToRGB(g, 2), 0);
  EXPECT_EQ(Access::ColToRGB(g, 101), 0);
  EXPECT_EQ(Access::ColToRGB(g, 108), 0);
  EXPECT_EQ(Access::ColToRGB(g, 116), 8421504);
  EXPECT_EQ(Access::ColToRGB(g, 5), 12583104);

  // 10 and 100 lie just outside the two tabled ranges, 1 to 9 and 101 to 116, and 117 follows the
  // second. A result of 0 does not tell an unknown code from black.
  for (int code : {0, 10, 11, 55, 99, 100, 117, 118, 255, 100000, INT_MAX, -1, -5, -101, INT_MIN}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(Access::ColToRGB(g, code), 0);
  }
}

TEST(JwwAddSetters, LayerGroupAndLayerTakeAnyValue) {
  TJGdata g;
  // The values go in unchecked. Passing v to one setter and -v to the other shows that neither
  // writes the other's field.
  for (int v : {0, 15, 16, -1, 1000}) {
    SCOPED_TRACE(v);
    g.A_LGrp(v);
    g.A_Lay(-v);
    EXPECT_EQ(Access::w_LGrp(g), v);
    EXPECT_EQ(Access::w_Lay(g), -v);
  }
}

TEST(JwwAddSetters, ColourMapsUserNumbersAndKeepsItsRGB) {
  struct Case {
    int col, mode;
    int w_Col, aCol;
  };
  // In mode 1 a user number from 10 up is shifted by 91, so 12 becomes 103, and a number below 1
  // takes CurCol. In the other modes the code is stored as given, even when the table has no
  // colour for it, in which case aCol is 0.
  const Case cases[] = {
      {5, 0, 5, 12583104},  // (192, 0, 192)
      {12, 1, 103, 65280},  // user 12 is code 103, (0, 255, 0)
      {10, 0, 10, 0},       // code 10 has no table colour
      {10, 1, 101, 0},      // user 10 is code 101, black
      {0, 1, 3, 49152},     // the host's current colour, CurCol 3
      {-4, 1, 3, 49152},    // every user number below 1 too
      {3, 2, 3, 49152},     // any mode but 1 takes a host code
      {116, 0, 116, 8421504}, {-7, 0, -7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "A_Col(" << c.col << ", " << c.mode << ")");
    TJGdata g;
    g.CurCol = 3;
    // An arbitrary mark: the line colour setter must leave the solid colour's RGB alone.
    g.aSCol = 77;
    g.A_Col(c.col, c.mode);
    EXPECT_EQ(Access::w_Col(g), c.w_Col);
    EXPECT_EQ(g.aCol, c.aCol);
    EXPECT_EQ(g.aSCol, 77);
  }
}

TEST(JwwAddSetters, LineTypeMapsUserNumbers) {
  struct Case {
    int ltp, mode, expected;
  };
  // The user numbers fall into two blocks: 10 to 18 are shifted by 1, giving 11 to 19, and from 19
  // on by 12, so 19 becomes 31 and 20 becomes 32. Below 1 the current line type, 4, is taken. A
  // mode other than 1 stores the number unchanged.
  const Case cases[] = {
      {2, 0, 2}, {10, 1, 11}, {18, 1, 19}, {19, 1, 31}, {20, 1, 32},
      {0, 1, 4}, {-3, 1, 4},  {10, 0, 10}, {25, 5, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "A_Ltp(" << c.ltp << ", " << c.mode << ")");
    TJGdata g;
    g.CurLtp = 4;
    g.A_Ltp(c.ltp, c.mode);
    EXPECT_EQ(Access::w_Ltp(g), c.expected);
  }
}

TEST(JwwAddSetters, WidthTakesCurrentForMinusOneAndZeroOutOfRange) {
  struct Case {
    int curWid, wid, expected;
  };
  // Widths from 0 to 30000 are kept. The current width taken for -1 goes through the same range
  // test, so a CurWid of 40000 ends as 0, not as 40000.
  const Case cases[] = {
      {25, -1, 25}, {40000, -1, 0}, {-5, -1, 0}, {25, 30001, 0},   {25, 30000, 30000},
      {25, -2, 0},  {25, 0, 0},     {25, 7, 7},  {25, INT_MIN, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "CurWid " << c.curWid << ", A_Wid(" << c.wid << ")");
    TJGdata g;
    g.CurWid = c.curWid;
    // No row expects 99, so a setter that returned without storing anything would be caught.
    Access::w_Wid(g) = 99;
    g.A_Wid(c.wid);
    EXPECT_EQ(Access::w_Wid(g), c.expected);
  }
}

TEST(JwwAddSetters, TextKindStoresSizeAndColourForEveryKind) {
  struct Case {
    const char* label;
    int curMjs;
    int mjs;
    int col, mode;
    int w_Mjs;
    double w, h, d;
    int c;
  };
  // CurMjsW/H/D/C are 7, 8, 9 and 6; the sizes passed are 1.5, 2.5, 0.5.
  const Case cases[] = {
      {"standard kind keeps the sizes passed", 1, 3, 5, 0, 3, 1.5, 2.5, 0.5, 5},
      {"kind 0", 1, 0, 4, 0, 0, 1.5, 2.5, 0.5, 4},
      {"kind 10", 1, 10, 4, 0, 10, 1.5, 2.5, 0.5, 4},
      {"user colour mapped", 1, 0, 11, 1, 0, 1.5, 2.5, 0.5, 102},
      {"kind 11 takes CurMjs 4 with the sizes passed", 4, 11, 5, 0, 4, 1.5, 2.5, 0.5, 5},
      {"kind -1 takes CurMjs 0 and the header sizes", 0, -1, 5, 0, 0, 7.0, 8.0, 9.0, 6},
      {"header colour wins over the mapped one", 0, 11, 11, 1, 0, 7.0, 8.0, 9.0, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TJGdata g;
    g.CurMjs = c.curMjs;
    g.CurMjsW = 7.0;
    g.CurMjsH = 8.0;
    g.CurMjsD = 9.0;
    g.CurMjsC = 6;
    g.A_Mjs(c.mjs, 1.5, 2.5, 0.5, c.col, c.mode);
    EXPECT_EQ(Access::w_Mjs(g), c.w_Mjs);
    EXPECT_EQ(Access::w_MjsW(g), c.w);
    EXPECT_EQ(Access::w_MjsH(g), c.h);
    EXPECT_EQ(Access::w_MjsD(g), c.d);
    EXPECT_EQ(Access::w_MjsC(g), c.c);
    // aCol follows the colour that was finally stored, so in the rows that fall back to the header
    // it is the RGB of code 6.
    EXPECT_EQ(g.aCol, Access::ColToRGB(g, c.c));
  }
}

TEST(JwwAddSetters, BasePointOutOfRangeIsZero) {
  struct Case {
    int mbs, expected;
  };
  for (const Case& c : {Case{0, 0}, Case{4, 4}, Case{8, 8}, Case{9, 0}, Case{-1, 0}}) {
    SCOPED_TRACE(c.mbs);
    TJGdata g;
    // 5 is a valid base point that no row expects, which shows that a refused value resets the
    // field to 0 and does not just leave the old one.
    Access::w_Mbs(g) = 5;
    g.A_Mbs(c.mbs);
    EXPECT_EQ(Access::w_Mbs(g), c.expected);
  }
}

TEST(JwwAddSetters, FontEmptyOrBracketsTakesCurrentFont) {
  struct Case {
    std::u16string fnt, expected;
  };
  // Only the empty string and exactly "<>" stand for the current font. Names are not trimmed, so
  // "<> " with a trailing blank is stored as a name.
  const Case cases[] = {
      {u"", u"CurrentFace"},
      {u"<>", u"CurrentFace"},
      {u"Other Face", u"Other Face"},
      {u"<> ", u"<> "},
      {u"\uFF2D\uFF33 \u660E\u671D", u"\uFF2D\uFF33 \u660E\u671D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(test_support::U8(c.fnt));
    TJGdata g;
    g.CurFont = u"CurrentFace";
    g.A_Font(c.fnt);
    EXPECT_EQ(Access::w_Font(g), c.expected);
  }
}

TEST(JwwAddSetters, PointColourMapsAndKeepsItsRGB) {
  TJGdata g;
  g.CurCol = 6;
  // Code 4 is (192, 192, 0). The same model is used for all three calls, so each must replace both
  // the point colour and aCol: user 11 becomes 102, which is pure red, and 0 falls back to CurCol
  // 6, which is pure blue.
  g.A_PCol(4, 0);
  EXPECT_EQ(Access::w_PtCol(g), 4);
  EXPECT_EQ(g.aCol, 192 + 192 * 256);
  g.A_PCol(11, 1);
  EXPECT_EQ(Access::w_PtCol(g), 102);
  EXPECT_EQ(g.aCol, 255);
  g.A_PCol(0, 1);
  EXPECT_EQ(Access::w_PtCol(g), 6);
  EXPECT_EQ(g.aCol, 255 * 65536);
}

TEST(JwwAddSetters, SolidColourValueOutOfRangeIsZero) {
  struct Case {
    int col, expected;
  };
  // The largest colour is 16777215, which is 255 in all three bytes; one more is out of range and
  // gives 0. 33023 is 255 + 128 * 256, that is (255, 128, 0).
  for (const Case& c : {Case{16777216, 0}, Case{33023, 33023}, Case{16777215, 16777215}, Case{0, 0},
                        Case{-1, 0}, Case{INT_MIN, 0}}) {
    SCOPED_TRACE(c.col);
    TJGdata g;
    g.aCol = 55;
    g.A_SCol(c.col);
    EXPECT_EQ(Access::w_SlCol(g), c.expected);
    EXPECT_EQ(g.aSCol, c.expected);
    EXPECT_EQ(g.aCol, 55);
  }
}

TEST(JwwAddSetters, SolidColourFromPartsDropsPartsOutOfRange) {
  struct Case {
    int r, g, b, expected;
  };
  // A part outside 0 to 255 counts as 0 and is not clamped: (300, 128, 0) gives 128 * 256 = 32768,
  // with no red at all. In (-1, 256, 5) just the blue part is left, 5 * 65536 = 327680.
  const Case cases[] = {
      {300, 128, 0, 32768}, {255, 0, 0, 255},  {0, 0, 255, 16711680}, {255, 255, 255, 16777215},
      {-1, 256, 5, 327680}, {1, 2, 3, 197121}, {0, -300, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.r << ", " << c.g << ", " << c.b);
    TJGdata g;
    g.A_SColRGB(c.r, c.g, c.b);
    EXPECT_EQ(Access::w_SlCol(g), c.expected);
    EXPECT_EQ(g.aSCol, c.expected);
  }
}

TEST(JwwAddSetters, AttributeKeepsBitsOneToSixteenWithFourOnlyWithoutFive) {
  struct Case {
    int att, expected;
  };
  // The value is cut to its low five bits, and then 8 is dropped if 16 is set too. So 24 (16 + 8)
  // becomes 16 and 63 becomes 31 and then 23, while 40 (32 + 8) loses 32 and keeps its 8.
  const Case cases[] = {
      {24, 16}, {15, 15}, {32, 0}, {8, 8},   {31, 23},     {0, 0},
      {63, 23}, {-1, 23}, {40, 8}, {17, 17}, {1 | 256, 1}, {INT_MIN, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.att);
    TJGdata g;
    Access::w_Attr(g) = 99;
    g.A_Attr(c.att);
    EXPECT_EQ(Access::w_Attr(g), c.expected);
  }
}

TEST(JwwAddSetters, AColFollowsTheLastColourSetterAndASColTheSolidOnes) {
  TJGdata g;
  EXPECT_EQ(g.aCol, 0);
  EXPECT_EQ(g.aSCol, 0);
  g.A_Col(5, 0);
  EXPECT_EQ(g.aCol, 12583104);
  g.A_PCol(3, 0);
  EXPECT_EQ(g.aCol, 49152);
  // A text colour counts as a colour setter as well: code 6 is (0, 0, 255), or 16711680. The two
  // setters for line type and width below must not disturb it.
  g.A_Mjs(0, 1, 1, 0, 6, 0);
  EXPECT_EQ(g.aCol, 16711680);
  g.A_SCol(33023);
  g.A_Ltp(2, 0);
  g.A_Wid(3);
  EXPECT_EQ(g.aCol, 16711680);
  EXPECT_EQ(g.aSCol, 33023);
  g.A_SColRGB(1, 0, 0);
  EXPECT_EQ(g.aSCol, 1);
  // The independence holds in this direction too: a new line colour leaves aSCol at the value from
  // A_SColRGB.
  g.A_Col(8, 0);
  EXPECT_EQ(g.aSCol, 1);
  g.DataInit();
  EXPECT_EQ(g.aCol, 0);
  EXPECT_EQ(g.aSCol, 0);
}

// Every setter, once, with values that change something.
void CallEverySetter(TJGdata& g) {
  g.A_LGrp(3);
  g.A_Lay(4);
  // The two calls take both ways through A_Col, a host code and a user number.
  g.A_Col(5, 0);
  g.A_Col(12, 1);
  g.A_Ltp(2, 1);
  g.A_Wid(-1);
  g.A_Mjs(0, 2, 3, 1, 4, 1);
  g.A_Mbs(6);
  g.A_Font(u"Face");
  g.A_PCol(7, 1);
  g.A_SCol(255);
  g.A_SColRGB(1, 2, 3);
  g.A_Attr(31);
}

TEST(JwwAddSetters, NeverTouchTheForceFlags) {
  for (bool state : {false, true}) {
    SCOPED_TRACE(state ? "flags set" : "flags clear");
    TJGdata g;
    // The flags are reached by address, so one loop can set them and another check them. Both
    // starting states are tried, because a setter that cleared a flag would go unnoticed if it
    // started out clear.
    bool* flags[] = {
        &Access::w_FlgLGrp(g), &Access::w_FlgLay(g),  &Access::w_FlgCol(g), &Access::w_FlgLtp(g),
        &Access::w_FlgWid(g),  &Access::w_FlgMjs(g),  &Access::w_FlgMbs(g), &Access::w_FlgFont(g),
        &Access::w_FlgPCol(g), &Access::w_FlgSCol(g),
    };
    for (bool* f : flags) *f = state;
    CallEverySetter(g);
    // Two adders run as well, since they read the working attributes and must leave the flags
    // alone just as the setters do.
    g.A_Line(0, 0, 1, 1);
    g.A_SolidC(0, 0, 1, 1, 0, 0, 0, 0);
    for (std::size_t i = 0; i < std::size(flags); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(*flags[i], state);
    }
  }
}

TEST(JwwAddSetters, SendNoOutput) {
  TJGdata g;
  g.S_Init();
  CallEverySetter(g);
  // t_MemN counts the lines that output commands put into t_Mem after S_Init, as the tests below
  // use it.
  EXPECT_EQ(g.t_MemN, 0);
}

// Setters and output commands share the working attributes: a value set in memory counts as
// already written, while the force flags stay as the output side left them.
TEST(JwwAddWithOutput, SetterChangesWhatTheNextCommandTreatsAsWritten) {
  // The first S_Col writes its line and uses up the force flag. A_Col then makes 7 the working
  // colour without writing, so S_Col(7) finds nothing changed and stays silent. Going back to 5 is
  // a change again and writes "lc5" a second time.
  TJGdata g;
  g.S_Init();
  g.S_Col(5, 0);
  ASSERT_EQ(g.t_MemN, 1);
  EXPECT_EQ(g.t_Mem[0], u"lc5");
  g.A_Col(7, 0);
  g.S_Col(7, 0);
  EXPECT_EQ(g.t_MemN, 1);
  g.S_Col(5, 0);
  ASSERT_EQ(g.t_MemN, 2);
  EXPECT_EQ(g.t_Mem[1], u"lc5");
}

TEST(JwwAddWithOutput, SetterLeavesAPendingForceFlagSet) {
  // Here no S_Col has run since S_Init, so the flag is still pending. The command writes "lc7"
  // although the working colour is already 7.
  TJGdata g;
  g.S_Init();
  g.A_Col(7, 0);
  g.S_Col(7, 0);
  ASSERT_EQ(g.t_MemN, 1);
  EXPECT_EQ(g.t_Mem[0], u"lc7");
}

// =====================================================================================
// Adders: acceptance and refusal
// =====================================================================================

struct AddCase {
  const char* label;
  // Adds at most one entity. The function gets the model as an argument, so the same case can run
  // on an empty model and also help to fill another one.
  std::function<void(TJGdata&)> add;
  int kind;  // the kind added; 0 when the entity is refused
};

// Both sorts of blank alternate, so a blank test that knew just one of them would stop at the
// other and accept the text.
const std::u16string kIdeographicBlanks = u" \u3000 \u3000";

// Two limits share the value 1e-10. Points are the same while both coordinates differ by less than
// that, so 5e-11 apart is refused and exactly 1e-10 is accepted. Radii, flattenings and text
// directions must exceed it, so exactly 1e-10 is refused and 2e-10 accepted. A negative flattening
// is fine, a negative radius is not. The inner radius of a ring must be more than 1e-10 and also
// lie more than 1e-10 below the outer one: with an outer radius of 3, 2.9 passes and 3 - 1e-10
// does not.
const AddCase kAddCases[] = {
    {"line", [](TJGdata& g) { g.A_Line(0, 0, 1, 1); }, kEntLine},
    {"line of one point", [](TJGdata& g) { g.A_Line(0, 0, 0, 0); }, 0},
    {"line ends 1e-11 apart", [](TJGdata& g) { g.A_Line(1, 1, 1 + 1e-11, 1); }, 0},
    {"line ends 5e-11 apart in x and y", [](TJGdata& g) { g.A_Line(0, 0, 5e-11, -5e-11); }, 0},
    {"line ends 1e-10 apart in x", [](TJGdata& g) { g.A_Line(0, 0, 1e-10, 0); }, kEntLine},
    {"line ends 1e-10 apart in y", [](TJGdata& g) { g.A_Line(0, 0, 0, -1e-10); }, kEntLine},

    {"circle", [](TJGdata& g) { g.A_Circle(1, 2, 5); }, kEntCircle},
    {"circle of radius -5", [](TJGdata& g) { g.A_Circle(1, 2, -5); }, 0},
    {"circle of radius 5e-11", [](TJGdata& g) { g.A_Circle(1, 2, 5e-11); }, 0},
    {"circle of radius 1e-10", [](TJGdata& g) { g.A_Circle(1, 2, 1e-10); }, 0},
    {"circle of radius 2e-10", [](TJGdata& g) { g.A_Circle(1, 2, 2e-10); }, kEntCircle},

    {"arc", [](TJGdata& g) { g.A_Arc(0, 0, 5, 0, 90, 1, 0); }, kEntArc},
    {"arc of radius 0", [](TJGdata& g) { g.A_Arc(0, 0, 0, 0, 90, 1, 0); }, 0},
    {"arc of radius -1", [](TJGdata& g) { g.A_Arc(0, 0, -1, 0, 90, 1, 0); }, 0},
    {"arc of flattening 0 (substituted)", [](TJGdata& g) { g.A_Arc(0, 0, 5, 0, 90, 0, 0); },
     kEntArc},

    {"text", [](TJGdata& g) { g.A_Text(0, 0, 0, 1, 0, u"a"); }, kEntText},
    {"text of kind 10 (substituted)", [](TJGdata& g) { g.A_Text(10, 0, 0, 1, 0, u"a"); }, kEntText},
    {"text without direction", [](TJGdata& g) { g.A_Text(0, 0, 0, 0, 0, u"a"); }, 0},
    {"text of direction within 1e-10", [](TJGdata& g) { g.A_Text(0, 5, 5, 1e-10, -1e-10, u"a"); },
     0},
    {"text of direction 2e-10 in x", [](TJGdata& g) { g.A_Text(0, 0, 0, 2e-10, 0, u"a"); },
     kEntText},
    {"text going down", [](TJGdata& g) { g.A_Text(0, 0, 0, 0, -1, u"a"); }, kEntText},
    {"empty text", [](TJGdata& g) { g.A_Text(0, 0, 0, 1, 0, u""); }, 0},
    {"text of blanks and ideographic spaces",
     [](TJGdata& g) { g.A_Text(0, 0, 0, 1, 0, kIdeographicBlanks); }, 0},
    {"text of control characters", [](TJGdata& g) { g.A_Text(0, 0, 0, 1, 0, u"\t\r\n"); }, 0},

    {"point", [](TJGdata& g) { g.A_Ten(0, 0); }, kEntPnt},
    {"mark", [](TJGdata& g) { g.A_Mark(0, 0, 1, 0, 1); }, kEntMark},
    {"mark of code 12 and size 0", [](TJGdata& g) { g.A_Mark(0, 0, 0, 0, 12); }, kEntMark},

    {"dimension", [](TJGdata& g) { g.A_Dim(0, 0, 3, 4, 0, 0, 1, 0, u"x"); }, kEntDim},
    {"dimension with blank text", [](TJGdata& g) { g.A_Dim(0, 0, 3, 4, 0, 0, 1, 0, u""); },
     kEntDim},
    {"dimension of one point", [](TJGdata& g) { g.A_Dim(2, 2, 2, 2, 0, 0, 1, 0, u"x"); }, 0},
    {"dimension line 1e-11 long", [](TJGdata& g) { g.A_Dim(2, 2, 2 + 1e-11, 2, 0, 0, 1, 0, u"x"); },
     0},
    {"dimension without text direction",
     [](TJGdata& g) { g.A_Dim(0, 0, 3, 4, 0, 0, 1e-10, 0, u"x"); }, 0},

    {"two-point solid", [](TJGdata& g) { g.A_Solid2(0, 0, 1, 1); }, kEntSld2},
    {"two-point solid of one point", [](TJGdata& g) { g.A_Solid2(1, 1, 1, 1 + 1e-11); }, 0},

    {"three-point solid", [](TJGdata& g) { g.A_Solid3(0, 0, 1, 0, 1, 1); }, kEntSld3},
    {"three-point solid P1 = P2", [](TJGdata& g) { g.A_Solid3(0, 0, 0, 0, 1, 1); }, 0},
    {"three-point solid P2 = P3", [](TJGdata& g) { g.A_Solid3(0, 0, 1, 1, 1, 1); }, 0},
    {"three-point solid P3 = P1", [](TJGdata& g) { g.A_Solid3(0, 0, 1, 1, 0, 0); }, 0},

    {"four-point solid", [](TJGdata& g) { g.A_Solid4(0, 0, 1, 0, 1, 1, 0, 1); }, kEntSld4},

    {"solid sc code -1", [](TJGdata& g) { g.A_SolidC(0, 0, 1, 1, 0, 0, 0, -1); }, kEntSldC},
    {"solid sc code 0", [](TJGdata& g) { g.A_SolidC(0, 0, 1, 1, 0, 0, 0, 0); }, kEntSldC},
    {"solid sc code 5", [](TJGdata& g) { g.A_SolidC(0, 0, 1, 1, 0, 0, 0, 5); }, kEntSldC},
    {"solid sc code 100", [](TJGdata& g) { g.A_SolidC(0, 0, 1, 1, 0, 0, 0, 100); }, kEntSldC},
    {"solid sc code 1", [](TJGdata& g) { g.A_SolidC(0, 0, 1, 1, 0, 0, 0, 1); }, 0},
    {"solid sc code -2", [](TJGdata& g) { g.A_SolidC(0, 0, 1, 1, 0, 0, 0, -2); }, 0},
    {"solid sc radius 1e-10", [](TJGdata& g) { g.A_SolidC(0, 0, 1e-10, 1, 0, 0, 0, 0); }, 0},
    {"solid sc flattening 0", [](TJGdata& g) { g.A_SolidC(0, 0, 1, 0, 0, 0, 0, 0); }, 0},
    {"solid sc flattening -1e-10", [](TJGdata& g) { g.A_SolidC(0, 0, 1, -1e-10, 0, 0, 0, 0); }, 0},
    {"solid sc flattening -2e-10", [](TJGdata& g) { g.A_SolidC(0, 0, 1, -2e-10, 0, 0, 0, 0); },
     kEntSldC},

    {"solid se code 0", [](TJGdata& g) { g.A_SolidD(0, 0, 1, 1, 0, 0, 0, 0); }, kEntSldE},
    {"solid se code 100", [](TJGdata& g) { g.A_SolidD(0, 0, 1, 1, 0, 0, 0, 100); }, kEntSldE},
    {"solid se code 5", [](TJGdata& g) { g.A_SolidD(0, 0, 1, 1, 0, 0, 0, 5); }, 0},
    {"solid se code -1", [](TJGdata& g) { g.A_SolidD(0, 0, 1, 1, 0, 0, 0, -1); }, 0},
    {"solid se radius -1", [](TJGdata& g) { g.A_SolidD(0, 0, -1, 1, 0, 0, 0, 0); }, 0},
    {"solid se flattening 1e-10", [](TJGdata& g) { g.A_SolidD(0, 0, 1, 1e-10, 0, 0, 0, 0); }, 0},

    {"solid so", [](TJGdata& g) { g.A_SolidO(0, 0, 3, 1, 0, 0, 0, 2.9); }, kEntSldO},
    {"solid so inner = outer", [](TJGdata& g) { g.A_SolidO(0, 0, 3, 1, 0, 0, 0, 3); }, 0},
    {"solid so inner = outer - 1e-10",
     [](TJGdata& g) { g.A_SolidO(0, 0, 3, 1, 0, 0, 0, 3 - 1e-10); }, 0},
    {"solid so inner above outer", [](TJGdata& g) { g.A_SolidO(0, 0, 3, 1, 0, 0, 0, 4); }, 0},
    {"solid so inner 1e-10", [](TJGdata& g) { g.A_SolidO(0, 0, 3, 1, 0, 0, 0, 1e-10); }, 0},
    {"solid so inner negative", [](TJGdata& g) { g.A_SolidO(0, 0, 3, 1, 0, 0, 0, -1); }, 0},
    {"solid so outer 1e-10", [](TJGdata& g) { g.A_SolidO(0, 0, 1e-10, 1, 0, 0, 0, 5e-11); }, 0},
    {"solid so flattening 0", [](TJGdata& g) { g.A_SolidO(0, 0, 3, 0, 0, 0, 0, 1); }, 0},

    {"solid sg", [](TJGdata& g) { g.A_SolidG(0, 0, 3, -1, 0, 0, 0, 1); }, kEntSldG},
    {"solid sg inner = outer", [](TJGdata& g) { g.A_SolidG(0, 0, 3, 1, 0, 0, 0, 3); }, 0},
    {"solid sg inner 0", [](TJGdata& g) { g.A_SolidG(0, 0, 3, 1, 0, 0, 0, 0); }, 0},
    {"solid sg outer 0", [](TJGdata& g) { g.A_SolidG(0, 0, 0, 1, 0, 0, 0, 1); }, 0},
    {"solid sg flattening 0", [](TJGdata& g) { g.A_SolidG(0, 0, 3, 0, 0, 0, 0, 1); }, 0},
};

// Runs every case on a model that already holds one entity of every kind, so that a refusal
// is seen against non-empty arrays too.
TEST(JwwAddAccept, EachAdderAddsOneEntityOrLeavesNoTrace) {
  for (const AddCase& c : kAddCases) {
    SCOPED_TRACE(c.label);
    for (bool prefilled : {false, true}) {
      SCOPED_TRACE(prefilled ? "after other entities" : "on an empty model");
      TJGdata g;
      if (prefilled) {
        // Filling with the accepted cases includes the case under test itself, so the record it
        // adds lands behind others of its kind.
        for (const AddCase& other : kAddCases) {
          if (other.kind != 0) other.add(g);
        }
      }
      const std::vector<long long> before = Shape(g);
      // 0 marks a refusal and is not a kind, so it must not be passed to CountOf.
      const int countBefore = c.kind != 0 ? CountOf(g, c.kind) : 0;
      c.add(g);
      if (c.kind == 0) {
        // Shape holds array lengths as well as counts, so a refused entity must not even have made
        // room for itself.
        EXPECT_EQ(Shape(g), before);
        continue;
      }
      ASSERT_EQ(g.EntN, before[0] + 1);
      EXPECT_EQ(CountOf(g, c.kind), countBefore + 1);
      // The newest entry is at EntN - 1, not at the end of EntNo, because the array is longer than
      // the count.
      const TJwwEntNo& entry = g.EntNo[static_cast<std::size_t>(g.EntN) - 1];
      EXPECT_EQ(entry.yn, c.kind);
      // An index entry refers to its record by zero-based position within the kind's array, which
      // for a new record is the count before the add.
      EXPECT_EQ(entry.no, countBefore);
      ForEachKind([&](auto kind) {
        const int k = kind.kNumber;
        if (k != c.kind) {
          // Picks the earlier count of kind k out of Shape's list: kind 1 is at 2, kind 2 at 4.
          EXPECT_EQ(g.*kind.kCount, before[2 + 2 * (k - 1)]) << "kind " << k;
        }
      });
    }
  }
}

// =====================================================================================
// Adders: the fields of each record
// =====================================================================================

class JwwAddFields : public ::testing::Test {
 protected:
  // Working attributes that differ from every default.
  void SetUp() override {
    // The colours for lines (5), points (4) and solids (255) and the one in text kind 3 (8) all
    // differ, so a record stamped with the wrong one fails. The picking number is written directly
    // into the working state.
    Access::w_IPNo(g) = 9;
    g.A_LGrp(2);
    g.A_Lay(3);
    g.A_Col(5, 0);
    g.A_Ltp(2, 0);
    g.A_Wid(7);
    g.A_Attr(5);
    g.A_PCol(4, 0);
    g.A_SCol(255);
    g.A_Mbs(6);
    g.A_Font(u"Face");
    g.Mojisyu[3] = TJwwMojisyu{4.5, 5.5, 0.25, 8};
  }

  // The attributes SetUp leaves in force. Only the colour is a parameter, because it depends on
  // the sort of entity.
  TJwwEntAttr Stamp(int col) const { return Attr(9, 2, 3, col, 2, 7, 5); }

  // A text of the fixture's text kind 3 (sizes and colour 8 from Mojisyu[3], base point 6, font
  // "Face") from (1, 2) in the direction (x2, y2).
  TJwwEntText Kind3Text(int no, double x2, double y2, std::u16string st) const {
    return {.att = Stamp(8),
            .no = no,
            .cc = 6,
            .cn = 3,
            .mw = 4.5,
            .mh = 5.5,
            .md = 0.25,
            .x1 = 1,
            .y1 = 2,
            .x2 = x2,
            .y2 = y2,
            .fo = u"Face",
            .st = std::move(st)};
  }

  TJGdata g;
};

TEST_F(JwwAddFields, LineTakesItsPointsAndNoCurveNumber) {
  // A curve number and its flag are left in the working state as if a curve were open. The added
  // line must ignore them, so the expected record leaves CrvNo at its default.
  Access::w_CrvNo(g) = 4;
  Access::w_CrvFl(g) = true;
  g.A_Line(1.5, -2, 3, 4.25);
  ExpectSame(g.EntLine[0], {.att = Stamp(5), .x1 = 1.5, .y1 = -2, .x2 = 3, .y2 = 4.25});
}

TEST_F(JwwAddFields, CircleAndArc) {
  g.A_Circle(1, 2, 3);
  ExpectSame(g.EntCirc[0], {.att = Stamp(5), .cx = 1, .cy = 2, .cr = 3});

  g.A_Arc(1, 2, 3, 10, 80, 0.5, 30);
  ExpectSame(g.EntArc[0],
             {.att = Stamp(5), .cx = 1, .cy = 2, .cr = 3, .sa = 10, .ea = 80, .he = 0.5, .ka = 30});
}

TEST_F(JwwAddFields, ArcFlatteningThatCountsAsZeroBecomesOne) {
  struct Case {
    double ah, he;
  };
  // A flattening of magnitude up to 1e-10 is replaced by 1, whatever its sign. Anything larger is
  // kept as it is, so 2e-10 and -3 come through unchanged.
  const Case cases[] = {{0, 1}, {1e-10, 1}, {-1e-10, 1}, {5e-11, 1}, {2e-10, 2e-10}, {-3, -3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ah);
    g.A_Arc(0, 0, 5, 0, 90, c.ah, 0);
    // The newest record is found through the count; the array's last element may be spare room.
    EXPECT_EQ(g.EntArc[static_cast<std::size_t>(g.EntArcN) - 1].he, c.he);
  }
}

TEST_F(JwwAddFields, PointAndMarkTakeThePointColour) {
  g.A_Ten(1, 2);
  ExpectSame(g.EntPnt[0], {.att = Stamp(4), .px = 1, .py = 2});

  g.A_Mark(1, 2, 3, 45, 7);
  ExpectSame(g.EntMark[0], {.att = Stamp(4), .px = 1, .py = 2, .bai = 3, .ang = 45, .cod = 7});
}

TEST_F(JwwAddFields, MarkSubstitutesCodeAndSize) {
  struct Case {
    double bai;
    int cod;
    double wantBai;
    int wantCod;
  };
  // Codes from -7 to 11 are kept and those beyond either end become -3. A size within 1e-10 of
  // zero becomes 1, but a negative size such as -2 is kept. The mark is added in every case, never
  // refused.
  const Case cases[] = {
      {2, 12, 2, -3},   {2, -8, 2, -3},    {2, -7, 2, -7}, {2, 11, 2, 11},       {0, 0, 1, 0},
      {1e-10, 0, 1, 0}, {-5e-11, 0, 1, 0}, {-2, 0, -2, 0}, {2e-10, 0, 2e-10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "bai " << c.bai << ", cod " << c.cod);
    g.A_Mark(0, 0, c.bai, 0, c.cod);
    const TJwwEntMark& m = g.EntMark[static_cast<std::size_t>(g.EntMarkN) - 1];
    EXPECT_EQ(m.bai, c.wantBai);
    EXPECT_EQ(m.cod, c.wantCod);
  }
}

// One expected record is carried through the three steps and only the fields that should differ
// are changed, so the untouched ones, such as the font and the base point, are checked each time.
TEST_F(JwwAddFields, TextTakesTheTextKindInForce) {
  // Kind 3: sizes and colour from Mojisyu[3], not from what A_Mjs was given.
  g.A_Mjs(3, 1, 1, 1, 6, 0);
  g.A_Text(4, 1, 2, 3, 4, u"ab ");
  TJwwEntText want = Kind3Text(4, 3, 4, u"ab ");
  {
    SCOPED_TRACE("kind 3");
    ExpectSame(g.EntText[0], want);
  }

  // Kind 0: the free size and colour given to A_Mjs.
  g.A_Mjs(0, 1.25, 2.5, 0.5, 6, 0);
  g.A_Text(9, 1, 2, 3, 4, u"ab ");
  // For the free size the colour comes from A_Mjs (6), no longer from the table entry for kind 3
  // (8).
  want.att.Col = 6;
  want.no = 9;
  want.cn = 0;
  want.mw = 1.25;
  want.mh = 2.5;
  want.md = 0.5;
  {
    SCOPED_TRACE("kind 0");
    ExpectSame(g.EntText[1], want);
  }

  // A kind outside 1 to 10 in the working state counts as the free size as well.
  Access::w_Mjs(g) = 11;
  // A_Mjs would have replaced 11 by CurMjs, which is why the working kind was set directly. The
  // record keeps 11 as its kind but has the sizes and the colour of the free one.
  g.A_Text(1, 1, 2, 3, 4, u"ab ");
  want.no = 1;
  want.cn = 11;
  {
    SCOPED_TRACE("kind 11");
    ExpectSame(g.EntText[2], want);
  }
}

TEST_F(JwwAddFields, TextKeyCodeOutsideZeroToNineIsZeroAndTextIsKeptAsGiven) {
  struct Case {
    int ano, no;
    std::u16string am;
  };
  // A key code outside 0 to 9 becomes 0 and the text is still added. Blanks, tabs and quotes are
  // stored untouched: the blank test decides about refusal but does not trim.
  const Case cases[] = {
      {10, 0, u"a"},       {-1, 0, u"a"},  {9, 9, u"a"},
      {0, 0, u" a\u3000"}, {2, 2, u"\ta"}, {5, 5, u"\"q\" b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ano);
    g.A_Text(c.ano, 0, 0, 1, 0, c.am);
    const TJwwEntText& t = g.EntText[static_cast<std::size_t>(g.EntTextN) - 1];
    EXPECT_EQ(t.no, c.no);
    EXPECT_EQ(t.st, c.am);
  }
}

TEST_F(JwwAddFields, DimensionStampsLineAndTextAndMeasuresABlankText) {
  g.A_Mjs(3, 1, 1, 1, 6, 0);
  // The text is empty, so the length of the line is measured: from (0, 0) to (3, 4) is 5. One call
  // stamps colour 5 on the dimension and its line and the text kind's colour 8 on its text.
  g.A_Dim(0, 0, 3, 4, 1, 2, 1, 0, u"");
  ASSERT_EQ(g.EntDimN, 1);
  const TJwwEntDim& d = g.EntDim[0];
  ExpectSameAttr(d.att, Stamp(5));

  {
    SCOPED_TRACE("line");
    ExpectSame(d.lin, {.att = Stamp(5), .x2 = 3, .y2 = 4});
  }
  {
    SCOPED_TRACE("text");
    ExpectSame(d.txt, Kind3Text(2, 1, 0, u"5"));
  }
  // The two parts live inside the dimension record and must not be counted as a line and a text of
  // their own.
  EXPECT_EQ(g.EntLineN, 0);
  EXPECT_EQ(g.EntTextN, 0);
}

TEST_F(JwwAddFields, DimensionText) {
  struct Case {
    const char* label;
    double lx2, ly2;
    std::u16string m, st;
  };
  // A measured length has no trailing zeros, so 1000 is written without a decimal point, and 100 *
  // sqrt 2 stops after ten decimals. Ideographic spaces count as blank here too, while a text with
  // something in it keeps its own blanks.
  const Case cases[] = {
      {"empty, 3-4-5", 3, 4, u"", u"5"},
      {"blanks, 3-4-5", 3, 4, u"  \u3000", u"5"},
      {"empty, 1000 long", 1000, 0, u"", u"1000"},
      {"empty, 100 * sqrt 2", 100, 100, u"", u"141.4213562373"},
      {"given text kept with its blanks", 3, 4, u" 12 ", u" 12 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    g.A_Dim(0, 0, c.lx2, c.ly2, 0, 0, 1, 0, c.m);
    const TJwwEntDim& d = g.EntDim[static_cast<std::size_t>(g.EntDimN) - 1];
    EXPECT_EQ(d.txt.st, c.st);
    // The text of a dimension has key code 2, whether it was measured or given.
    EXPECT_EQ(d.txt.no, 2);
  }
}

TEST_F(JwwAddFields, SolidsTakeTheSolidColour) {
  // A solid has two colours: the line colour 5 in its attributes and the solid colour 255 in
  // Color.
  g.A_Solid2(0, 0, 1, 2);
  ExpectSame(g.EntSld2[0], {.att = Stamp(5), .Color = 255, .x2 = 1, .y2 = 2});

  g.A_Solid3(0, 0, 1, 0, 1, 1);
  ExpectSame(g.EntSld3[0], {.att = Stamp(5), .Color = 255, .x2 = 1, .x3 = 1, .y3 = 1});

  g.A_Solid4(0, 0, 1, 0, 1, 1, 0, 1);
  ExpectSame(g.EntSld4[0], {.att = Stamp(5), .Color = 255, .x2 = 1, .x3 = 1, .y3 = 1, .y4 = 1});

  // The method names do not match the arrays: A_SolidD fills EntSldE, with the same record type as
  // A_SolidC. A_SolidO and A_SolidG below both use TJwwEntSldD, the type with an inner radius.
  g.A_SolidC(1, 2, 3, 0.5, 10, 20, 30, 5);
  g.A_SolidD(1, 2, 3, 0.5, 10, 20, 30, 100);
  // The circle and sweep of both kinds of circular solid.
  const auto circular = [&]<class Solid>(Solid s) {
    s.att = Stamp(5);
    s.Color = 255;
    s.cx = 1, s.cy = 2, s.cr = 3, s.he = 0.5, s.ka = 10, s.sa = 20, s.da = 30;
    return s;
  };
  // One expected record serves both arrays; between the two checks just the code fl changes.
  TJwwEntSldC sc = circular(TJwwEntSldC{});
  sc.fl = 5;
  ExpectSame(g.EntSldC[0], sc);
  sc.fl = 100;
  ExpectSame(g.EntSldE[0], sc);

  g.A_SolidO(1, 2, 3, 0.5, 10, 20, 30, 1.5);
  g.A_SolidG(1, 2, 3, 0.5, 10, 20, 30, 1.5);
  TJwwEntSldD sd = circular(TJwwEntSldD{});
  sd.ri = 1.5;
  ExpectSame(g.EntSldO[0], sd);
  ExpectSame(g.EntSldG[0], sd);
}

TEST_F(JwwAddFields, AttributesStayInForceForEveryFollowingEntity) {
  g.A_Line(0, 0, 1, 0);
  g.A_Line(0, 0, 2, 0);
  g.A_Circle(0, 0, 1);
  EXPECT_EQ(g.EntLine[0].att.Attr, 5);
  EXPECT_EQ(g.EntLine[1].att.Attr, 5);
  EXPECT_EQ(g.EntCirc[0].att.Attr, 5);
  EXPECT_EQ(g.EntCirc[0].att.IPNo, 9);
  // The adders do not reset the attribute bits or the picking number after use, so a caller who
  // wants them for one entity has to set them back.
  EXPECT_EQ(Access::w_Attr(g), 5);
  EXPECT_EQ(Access::w_IPNo(g), 9);
}

// If two neighbouring corners coincide, one is dropped and the remaining three make a three-point
// solid: P2 = P1 stores P1, P3, P4, and P3 = P2 stores P1, P2, P4. If opposite corners coincide
// (P3 = P1 or P4 = P2), or if two pairs do, nothing is added.
TEST(JwwAddSolid4, FollowsTheCascade) {
  // P1 (0, 0) and, unless a case makes them coincide, P2 (4, 0), P3 (4, 4), P4 (0, 4).
  struct Case {
    const char* label;
    double x2, y2, x3, y3, x4, y4;
    int kind;                 // 0: nothing added
    std::vector<double> pts;  // the corners stored, x1 y1 x2 y2 ...
  };
  const double t = 1e-11;  // well within the tolerance
  const Case cases[] = {
      {"distinct", 4, 0, 4, 4, 0, 4, kEntSld4, {0, 0, 4, 0, 4, 4, 0, 4}},
      {"P2 = P1", t, 0, 4, 4, 0, 4, kEntSld3, {0, 0, 4, 4, 0, 4}},
      {"P2 = P1 = P3", 0, 0, 0, t, 0, 4, 0, {}},
      {"P2 = P1, P4 = P3", 0, 0, 4, 4, 4, 4, 0, {}},
      {"P3 = P1", 4, 0, 0, 0, 0, 4, 0, {}},
      {"P4 = P1", 4, 0, 4, 4, 0, -t, kEntSld3, {0, 0, 4, 0, 4, 4}},
      {"P3 = P2", 4, 0, 4, t, 0, 4, kEntSld3, {0, 0, 4, 0, 0, 4}},
      {"P4 = P2", 4, 0, 4, 4, 4, 0, 0, {}},
      {"P4 = P3", 4, 0, 4, 4, 4 + t, 4, kEntSld3, {0, 0, 4, 0, 4, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TJGdata g;
    g.A_SCol(9);
    const std::vector<long long> before = Shape(g);
    g.A_Solid4(0, 0, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4);
    if (c.kind == 0) {
      EXPECT_EQ(Shape(g), before);
      continue;
    }
    ASSERT_EQ(g.EntN, 1);
    // The index must name the kind really stored, which is the three-point one when a corner was
    // dropped.
    EXPECT_EQ(g.EntNo[0].yn, c.kind);
    EXPECT_EQ(g.EntNo[0].no, 0);
    std::vector<double> got;
    if (c.kind == kEntSld4) {
      ASSERT_EQ(g.EntSld4N, 1);
      const TJwwEntSld4& s = g.EntSld4[0];
      got = {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3, s.x4, s.y4};
      EXPECT_EQ(s.Color, 9);
      // The other kind's count is checked as well, so that a solid cannot be stored both with four
      // corners and with three.
      EXPECT_EQ(g.EntSld3N, 0);
    } else {
      ASSERT_EQ(g.EntSld3N, 1);
      const TJwwEntSld3& s = g.EntSld3[0];
      got = {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3};
      EXPECT_EQ(s.Color, 9);
      EXPECT_EQ(g.EntSld4N, 0);
    }
    ASSERT_EQ(got.size(), c.pts.size());
    // The allowance of 1e-9 is wider than the 1e-11 between coinciding corners, so it does not
    // matter which of the two was kept.
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.pts[i], 1e-9) << i;
  }
}

// =====================================================================================
// Growth
// =====================================================================================

TEST(JwwAddGrowth, ArraysAndIndexGrowInBlocksOfAThousand) {
  TJGdata g;
  // The 999 lines leave one free place in the first block. The thousandth fills it without growth,
  // and it takes the next line to bring a second block. Each line has its own number as x, so a
  // record can be recognised later.
  for (int i = 0; i < 999; ++i) g.A_Line(i, 0, i, 1);
  EXPECT_EQ(g.EntLine.size(), 1000u);
  g.A_Line(999, 0, 999, 1);
  EXPECT_EQ(g.EntLineN, 1000);
  EXPECT_EQ(g.EntLine.size(), 1000u);
  EXPECT_EQ(g.EntNo.size(), 1000u);

  // A refused line at the boundary does not grow anything.
  const std::vector<long long> full = Shape(g);
  g.A_Line(5, 5, 5, 5);
  EXPECT_EQ(Shape(g), full);

  g.A_Line(1000, 0, 1000, 1);
  EXPECT_EQ(g.EntLineN, 1001);
  EXPECT_EQ(g.EntN, 1001);
  EXPECT_EQ(g.EntLine.size(), 2000u);
  EXPECT_EQ(g.EntNo.size(), 2000u);
  // The last record added must be in the new block, and the index entry below must point at it by
  // the same number.
  EXPECT_EQ(g.EntLine[1000].x1, 1000);
  EXPECT_EQ(g.EntNo[1000].yn, kEntLine);
  EXPECT_EQ(g.EntNo[1000].no, 1000);
  // The spare records past the count are zeroed.
  EXPECT_EQ(g.EntLine[1001].x1, 0);
  EXPECT_EQ(g.EntLine[1001].att.Col, 0);

  // Another kind starts its own array at 1000 while the index goes on.
  g.A_Circle(0, 0, 1);
  // Array lengths are separate for each kind, while the index is shared: the circle is entry 1001
  // there but record 0 of its own array.
  EXPECT_EQ(g.EntCirc.size(), 1000u);
  EXPECT_EQ(g.EntNo[1001].yn, kEntCircle);
  EXPECT_EQ(g.EntNo[1001].no, 0);
}

// =====================================================================================
// Added and read entities are the same records
// =====================================================================================

// The same working attributes, set in memory on one model and read from lines on the other.
void SetUpAttributesInMemory(TJGdata& g) {
  // Every call here has its counterpart among the lines of kAttributeLines. The two must be
  // changed together, or the twin comparisons below fail.
  g.A_LGrp(2);
  g.A_Lay(3);
  g.A_Col(5, 0);
  g.A_Ltp(2, 0);
  g.A_Wid(7);
  g.A_Mjs(0, 2.5, 3, 0.5, 4, 0);
  g.A_Mbs(4);
  g.A_Font(u"Face Name");
  g.A_PCol(6, 0);
  g.A_SCol(255);
}

// The line that carries the solid colour 255 stands before "lc5", so the last line colour read is
// 5, as in memory.
const char16_t* const kAttributeLines[] = {
    u"lg2",
    u"ly3",
    u"lc10 255",
    u"lc5",
    u"lt2",
    u"lw7",
    u"cn0 2.5 3 0.5 4",
    u"cc4",
    u"cn\"$Face Name",
    u"pn6",
};

struct TwinCase {
  const char* label;
  // Must leave the working attributes as it found them, because one test runs the cases one after
  // another on the same model.
  std::function<void(TJGdata&)> add;
  std::vector<std::u16string> lines;
};

std::vector<TwinCase> TwinCases() {
  // The lines give the values an adder ends up with, not the ones it was passed: the arc added
  // with flattening 0 is written with 1, and the dimension with an empty text is written with "5".
  // A text runs from the first quote to the end of the line without a closing quote, so trailing
  // blanks and inner quotes survive. The commands ch, cv, cs and c2 correspond to key codes 0, 1,
  // 2 and 9.
  return {
      {"line", [](TJGdata& g) { g.A_Line(1, 2, 3.5, -4); }, {u"1 2 3.5 -4"}},
      {"circle", [](TJGdata& g) { g.A_Circle(0, 0, 5); }, {u"ci 0 0 5"}},
      {"arc", [](TJGdata& g) { g.A_Arc(1, 2, 3, 10, 80, 0.5, 30); }, {u"ci 1 2 3 10 80 0.5 30"}},
      {"round arc", [](TJGdata& g) { g.A_Arc(1, 2, 3, 10, 80, 0, 30); }, {u"ci 1 2 3 10 80 1 30"}},
      {"text ch",
       [](TJGdata& g) { g.A_Text(0, 1, 2, 3, 4, u"hello  world "); },
       {u"ch 1 2 3 4 \"hello  world "}},
      {"text cs outside a dimension",
       [](TJGdata& g) { g.A_Text(2, 1, 2, 1, 0, u"a\"b"); },
       {u"cs 1 2 1 0 \"a\"b"}},
      {"text c2",
       [](TJGdata& g) { g.A_Text(9, -1, -2, 0, 1, u"\u6587\u5B57"); },
       {u"c2 -1 -2 0 1 \"\u6587\u5B57"}},
      {"text of kind 3",
       [](TJGdata& g) {
         // The sizes passed here are not used for the text, since kind 3 takes them from
         // Mojisyu[3]. The last call goes back to kind 0 with the same values as before, matching
         // the closing "cn0" line.
         g.A_Mjs(3, 2.5, 3, 0.5, 4, 0);
         g.A_Text(1, 1, 2, 3, 4, u"v");
         g.A_Mjs(0, 2.5, 3, 0.5, 4, 0);
       },
       {u"cn3", u"cv 1 2 3 4 \"v", u"cn0 2.5 3 0.5 4"}},
      {"point", [](TJGdata& g) { g.A_Ten(5, 6); }, {u"pt 5 6"}},
      {"mark", [](TJGdata& g) { g.A_Mark(5, 6, 2, 45, 3); }, {u"pt 5 6 2 45 3"}},
      {"dimension",
       [](TJGdata& g) { g.A_Dim(0, 0, 100, 0, 50, 5, 10, 0, u"100"); },
       {u"msg", u"0 0 100 0", u"cs 50 5 10 0 \"100"}},
      {"dimension with measured text",
       [](TJGdata& g) { g.A_Dim(0, 0, 3, 4, 1, 1, 1, 0, u""); },
       {u"msg", u"0 0 3 4", u"cs 1 1 1 0 \"5"}},
      {"two-point solid", [](TJGdata& g) { g.A_Solid2(0, 0, 5, 5); }, {u"sl 0 0 5 5"}},
      {"three-point solid", [](TJGdata& g) { g.A_Solid3(0, 0, 5, 0, 5, 5); }, {u"sl 0 0 5 0 5 5"}},
      {"four-point solid",
       [](TJGdata& g) { g.A_Solid4(0, 0, 5, 0, 5, 5, 0, 5); },
       {u"sl 0 0 5 0 5 5 0 5"}},
      {"four-point solid closing on P1",
       [](TJGdata& g) { g.A_Solid4(0, 0, 1, 0, 1, 1, 0, 0); },
       {u"sl 0 0 1 0 1 1 0 0"}},
      {"solid sc",
       [](TJGdata& g) { g.A_SolidC(1, 2, 3, 0.5, 10, 20, 30, 5); },
       {u"sc 1 2 3 0.5 10 20 30 5"}},
      {"solid se",
       [](TJGdata& g) { g.A_SolidD(1, 2, 3, 0.5, 10, 20, 30, 100); },
       {u"se 1 2 3 0.5 10 20 30 100"}},
      {"solid so",
       [](TJGdata& g) { g.A_SolidO(1, 2, 3, 0.5, 10, 20, 30, 1.5); },
       {u"so 1 2 3 0.5 10 20 30 1.5"}},
      {"solid sg",
       [](TJGdata& g) { g.A_SolidG(1, 2, 3, -0.5, 10, 20, 30, 1.25); },
       {u"sg 1 2 3 -0.5 10 20 30 1.25"}},
      {"circle with attribute bits and a picking point",
       [](TJGdata& g) {
         // The bits 1 and 4 set by this 5 match the two z lines together, and the picking number
         // matches "hhp7". Both are cleared again after the circle.
         g.A_Attr(5);
         TJGdataTestAccess::w_IPNo(g) = 7;
         g.A_Circle(1, 1, 1);
         g.A_Attr(0);
         TJGdataTestAccess::w_IPNo(g) = 0;
       },
       {u"z1", u"z3", u"hhp7", u"ci 1 1 1"}},
  };
}

void ExpectSameModel(const TJGdata& added, const TJGdata& read) {
  // Without equal counts the loop could index past the end of one model's index, so a mismatch
  // ends the comparison here.
  ASSERT_EQ(added.EntN, read.EntN);
  for (int i = 0; i < added.EntN; ++i) {
    SCOPED_TRACE("index entry " + std::to_string(i));
    EXPECT_EQ(added.EntNo[static_cast<std::size_t>(i)].yn,
              read.EntNo[static_cast<std::size_t>(i)].yn);
    EXPECT_EQ(added.EntNo[static_cast<std::size_t>(i)].no,
              read.EntNo[static_cast<std::size_t>(i)].no);
  }
  ForEachKind([&](auto kind) { ExpectSameRecords(kind, added, read); });
  // None of the cases makes a block, by adding or by reading, so a block in either model would be
  // a stray record.
  EXPECT_EQ(added.EntBlkN, 0);
  EXPECT_EQ(read.EntBlkN, 0);
}

TEST(JwwAddLikeRead, EachKindAloneMatchesTheRecordReadFromItsLines) {
  for (const TwinCase& c : TwinCases()) {
    SCOPED_TRACE(c.label);
    TJGdata added;
    TJGdata read;
    // Text kind 3 reads its sizes from this table and no line in the test sets it, so both models
    // get the same entry by hand.
    added.Mojisyu[3] = read.Mojisyu[3] = TJwwMojisyu{4.5, 5.5, 0.25, 8};
    SetUpAttributesInMemory(added);
    for (const char16_t* line : kAttributeLines) Access::ParseLine(read, line);
    c.add(added);
    for (const std::u16string& line : c.lines) Access::ParseLine(read, line);
    // Guards against an empty success: two models that both refused the entity would compare as
    // equal.
    ASSERT_EQ(added.EntN, 1);
    ExpectSameModel(added, read);
  }
}

TEST(JwwAddLikeRead, AllKindsInOneRunMatchAndAddsFollowWhatWasRead) {
  TJGdata added;
  TJGdata read;
  added.Mojisyu[3] = read.Mojisyu[3] = TJwwMojisyu{4.5, 5.5, 0.25, 8};
  SetUpAttributesInMemory(added);
  for (const char16_t* line : kAttributeLines) Access::ParseLine(read, line);
  const std::vector<TwinCase> cases = TwinCases();
  // Running all cases on one pair of models also checks what a single case cannot: working
  // attributes carried from one case to the next, and index entries that refer to later records
  // than the first.
  for (const TwinCase& c : cases) {
    c.add(added);
    for (const std::u16string& line : c.lines) Access::ParseLine(read, line);
  }
  ASSERT_EQ(added.EntN, static_cast<int>(cases.size()));
  ExpectSameModel(added, read);

  // Adding to the read model appends after what was read, in the order of the adds.
  const int readN = read.EntN;
  const int readLines = read.EntLineN;
  read.A_Line(7, 7, 8, 8);
  read.A_Circle(0, 0, 2);
  ASSERT_EQ(read.EntN, readN + 2);
  EXPECT_EQ(read.EntNo[static_cast<std::size_t>(readN)].yn, kEntLine);
  // The added line continues the numbering of the lines that were read, so reading and adding
  // share one count per kind.
  EXPECT_EQ(read.EntNo[static_cast<std::size_t>(readN)].no, readLines);
  EXPECT_EQ(read.EntNo[static_cast<std::size_t>(readN) + 1].yn, kEntCircle);
  EXPECT_EQ(read.EntLine[static_cast<std::size_t>(readLines)].x2, 8);
}

}  // namespace
}  // namespace JwwGaibu
