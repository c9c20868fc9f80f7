// Reading entity lines: which record each form makes, the fields and attribute stamp it gets, the
// reductions of solids, polylines, dimensions and the states that end after each entity.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common/MyFunc.h"

#include "TJGdata/JwwGaibu.h"
#include "tests/unit/JwwReadSupport.h"
#include "tests/unit/JwwTestAccess.h"
#include "tests/unit/ModelCounts.h"
#include "tests/unit/TestSupport.h"

namespace {

using jww_read_test::Access;
using jww_read_test::ExpectStamp;
using jww_read_test::Stamp;
using JwwGaibu::TJGdata;
using test_support::U8;

class JwwEntitiesTest : public jww_read_test::ReaderTest {};

using test_support::CountOf;

int CountSum(const TJGdata& g) {
  int sum = 0;
  JwwGaibu::ForEachKind([&](auto kind) { sum += g.*kind.kCount; });
  return sum;
}

// ---- Every entity row: a good line makes one record, a near miss none ----

struct RowCase {
  int row;
  std::vector<std::u16string> before;  // lines that set the scene
  std::u16string good;
  int yn;
  std::u16string nearMiss;  // makes no entity
};

TEST_F(JwwEntitiesTest, EveryEntityRowMakesOneRecordOfItsKind) {
  const std::vector<RowCase> cases = {
      {29, {}, u"ci 0 0 5", JwwGaibu::kEntCircle, u"ci 0 0 5 "},
      {30, {}, u"ci 0 0 5 0 90 1 0", JwwGaibu::kEntArc, u"ci 0 0 5 0 90 1"},
      {31, {}, u"ch 1 2 3 4 \"text", JwwGaibu::kEntText, u"ch 1 2 3 4\"text"},
      {31, {u"msg"}, u"cs 1 2 3 4 \"100", JwwGaibu::kEntDim, u"cs 1 2 3 4\"100"},
      {32, {}, u"pt 1 2", JwwGaibu::kEntPnt, u"pt 1"},
      {33, {}, u"pt 1 2 3 4 5", JwwGaibu::kEntMark, u"pt 1 2 3 4"},
      {34, {}, u"BL 1 2 name", JwwGaibu::kEntBlk, u"BL 1 2"},
      {35, {}, u"sl 0 0 1 1", JwwGaibu::kEntSld2, u"sl 0 0"},
      {36, {}, u"sl 0 0 1 0 1 1", JwwGaibu::kEntSld3, u"sl 0 0 1 0 1 1 0"},
      {37, {}, u"sl 0 0 1 0 1 1 0 1", JwwGaibu::kEntSld4, u"sl 0 0 1 0 1"},
      {38, {}, u"sc 1 2 3 4 5 6 7 8", JwwGaibu::kEntSldC, u"sc 1 2 3 4 5 6 7"},
      {39, {}, u"se 1 2 3 4 5 6 7 8", JwwGaibu::kEntSldE, u"se 1 2 3 4 5 6 7"},
      {40, {}, u"so 1 2 3 4 5 6 7 8", JwwGaibu::kEntSldO, u"so 1 2 3 4 5 6 7"},
      {41, {}, u"sg 1 2 3 4 5 6 7 8", JwwGaibu::kEntSldG, u"sg 1 2 3 4 5 6 7"},
      {42, {}, u"0 0 100 0", JwwGaibu::kEntLine, u"0 0 100"},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE("row " + std::to_string(c.row) + ": " + U8(c.good));
    {
      TJGdata fresh;
      for (const auto& line : c.before) Access::ParseLine(fresh, line);
      Access::ParseLine(fresh, c.nearMiss);
      EXPECT_EQ(fresh.EntN, 0) << U8(c.nearMiss);
    }
    TJGdata fresh;
    for (const auto& line : c.before) Access::ParseLine(fresh, line);
    Access::ParseLine(fresh, c.good);
    ASSERT_EQ(fresh.EntN, 1);
    EXPECT_EQ(fresh.EntNo[0].yn, c.yn);
    EXPECT_EQ(fresh.EntNo[0].no, 0);
    EXPECT_EQ(CountOf(fresh, c.yn), 1);
    EXPECT_EQ(CountSum(fresh), 1);
    EXPECT_EQ(fresh.EntNo.size(), 1000u);
  }
}

TEST_F(JwwEntitiesTest, IndexListsEntitiesInReadingOrder) {
  Load({u"ci 0 0 5", u"ci 0 0 5 0 90 1 0", u"ch 0 0 1 0 \"a", u"ci 1 1 1", u"1 2 3 4"});
  const std::vector<std::pair<int, int>> index = {{2, 0}, {3, 0}, {4, 0}, {2, 1}, {1, 0}};
  ASSERT_EQ(g.EntN, 5);
  for (std::size_t i = 0; i < index.size(); ++i) {
    EXPECT_EQ(g.EntNo[i].yn, index[i].first) << i;
    EXPECT_EQ(g.EntNo[i].no, index[i].second) << i;
  }
  EXPECT_EQ(CountSum(g), g.EntN);
}

TEST_F(JwwEntitiesTest, ArraysGrowInBlocksOfAThousand) {
  for (int i = 0; i < 1000; ++i) Load({u"0 0 1 1"});
  EXPECT_EQ(g.EntLine.size(), 1000u);
  EXPECT_EQ(g.EntNo.size(), 1000u);
  Load({u"0 0 2 2"});
  EXPECT_EQ(g.EntLineN, 1001);
  EXPECT_EQ(g.EntN, 1001);
  EXPECT_EQ(g.EntLine.size(), 2000u);
  EXPECT_EQ(g.EntNo.size(), 2000u);
  EXPECT_EQ(g.EntLine[1000].x2, 2.0);
  EXPECT_EQ(g.EntNo[1000].no, 1000);
}

TEST_F(JwwEntitiesTest, AddingAfterDataFreeStaysInBounds) {
  Load({u"0 0 1 1", u"ci 0 0 1"});
  g.DataFree();  // releases the arrays, keeps the counts
  Load({u"0 0 2 2", u"ci 0 0 2"});
  EXPECT_EQ(g.EntN, 4);
  ASSERT_GE(g.EntLine.size(), 2u);
  EXPECT_EQ(g.EntLine[1].x2, 2.0);
  ASSERT_GE(g.EntCirc.size(), 2u);
  EXPECT_EQ(g.EntCirc[1].cr, 2.0);
  EXPECT_EQ(g.EntNo[3].yn, JwwGaibu::kEntCircle);
}

// ---- Fields and attribute stamps ----

TEST_F(JwwEntitiesTest, RecordsCarryTheWorkingAttributes) {
  Load({u"lg2", u"ly3", u"lc4", u"lt5", u"lw6", u"hhp7", u"z2", u"z4", u"ci 1.5 -2 3"});
  ASSERT_EQ(g.EntCircN, 1);
  ExpectStamp(g.EntCirc[0].att, Stamp{7, 2, 3, 4, 5, 6, 10});
  EXPECT_EQ(g.EntCirc[0].cx, 1.5);
  EXPECT_EQ(g.EntCirc[0].cy, -2.0);
  EXPECT_EQ(g.EntCirc[0].cr, 3.0);
  Load({u"ci 0 0 x"});  // not a number: 0, stored like any other
  ExpectStamp(g.EntCirc[1].att, Stamp{0, 2, 3, 4, 5, 6, 0});
  EXPECT_EQ(g.EntCirc[1].cr, 0.0);
}

TEST_F(JwwEntitiesTest, ArcFieldsInTheOrderOfTheLine) {
  Load({u"ci 1 2 3 4 5 6 7 8 9"});  // N >= 8: extra values are ignored
  ASSERT_EQ(g.EntArcN, 1);
  const auto& a = g.EntArc[0];
  EXPECT_EQ(a.cx, 1.0);
  EXPECT_EQ(a.cy, 2.0);
  EXPECT_EQ(a.cr, 3.0);
  EXPECT_EQ(a.sa, 4.0);
  EXPECT_EQ(a.ea, 5.0);
  EXPECT_EQ(a.he, 6.0);
  EXPECT_EQ(a.ka, 7.0);
}

TEST_F(JwwEntitiesTest, TextKeysAndTheirCodes) {
  const std::u16string keys[] = {u"ch", u"cv", u"cs", u"cr", u"co",
                                 u"cp", u"ct", u"ck", u"cz", u"c2"};
  for (const auto& key : keys) Load({key + u" 1 2 3 4 \"t"});
  ASSERT_EQ(g.EntTextN, 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(g.EntText[static_cast<std::size_t>(i)].no, i) << i;
}

TEST_F(JwwEntitiesTest, TextTakesItsFieldsFromTheStateInForce) {
  Load({u"cc5", u"cn\"$\u660E\u671D \u4F53", u"lc9", u"ch 1 2 3 4 \"a  b \"c\""});
  ASSERT_EQ(g.EntTextN, 1);
  const auto& t = g.EntText[0];
  EXPECT_EQ(t.no, 0);
  EXPECT_EQ(t.cc, 5);
  EXPECT_EQ(t.cn, 1);
  EXPECT_EQ(t.mw, 3.0);  // text kind 1 as DataInit sets it
  EXPECT_EQ(t.att.Col, 2);
  EXPECT_EQ(t.x1, 1.0);
  EXPECT_EQ(t.y1, 2.0);
  EXPECT_EQ(t.x2, 3.0);
  EXPECT_EQ(t.y2, 4.0);
  EXPECT_EQ(U8(t.fo), U8(u"\u660E\u671D \u4F53"));
  EXPECT_EQ(U8(t.st), "a  b \"c\"");  // the rest of the line after the quote
  Load({u"ch 0 0 0 0 \""});
  EXPECT_EQ(U8(g.EntText[1].st), "");
  Load({u"ch 0 0 0 0\"x"});  // the quote right after the fourth number: N = 5, ignored
  EXPECT_EQ(g.EntTextN, 2);
}

TEST_F(JwwEntitiesTest, TextColourAndSizesComeFromTheTextKind) {
  struct Case {
    std::vector<std::u16string> kind;
    double mw, mh, md;
    int col;
  };
  const std::vector<Case> cases = {
      {{u"cn3"}, 3.5, 4.5, 0.3, 13},
      {{u"cn0 2 3 1 5"}, 2, 3, 1, 5},
      {{u"cn0 2 3 1 5", u"cn11"}, 2, 3, 1, 5},  // outside 1 to 10: the free size in force
      {{u"cn-1"}, 2, 2, 0, 1},                  // the free size as DataInit sets it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.kind.back()));
    TJGdata fresh;
    Access::ParseLine(fresh, u"hcw 1 2 3.5 4 5 6 7 8 9 10");
    Access::ParseLine(fresh, u"hch 1 2 4.5 4 5 6 7 8 9 10");
    Access::ParseLine(fresh, u"hcd 0 0 0.3 0 0 0 0 0 0 0");
    Access::ParseLine(fresh, u"hcc 11 12 13 14 15 16 17 18 19 20");
    Access::ParseLine(fresh, u"lc7");
    for (const auto& line : c.kind) Access::ParseLine(fresh, line);
    Access::ParseLine(fresh, u"cr 0 0 1 0 \"x");
    ASSERT_EQ(fresh.EntTextN, 1);
    const auto& t = fresh.EntText[0];
    EXPECT_EQ(t.mw, c.mw);
    EXPECT_EQ(t.mh, c.mh);
    EXPECT_EQ(t.md, c.md);
    EXPECT_EQ(t.att.Col, c.col);  // not the line colour 7
    EXPECT_EQ(t.att.Ltp, 1);
  }
}

TEST_F(JwwEntitiesTest, PointsAndMarksTakeThePointColour) {
  Load({u"lc3", u"pn4", u"pt 1 2", u"pt 5 6 2.5 30 7", u"pt 1 2 3 4 5 6"});
  ASSERT_EQ(g.EntPntN, 1);
  EXPECT_EQ(g.EntPnt[0].att.Col, 4);
  EXPECT_EQ(g.EntPnt[0].px, 1.0);
  EXPECT_EQ(g.EntPnt[0].py, 2.0);
  ASSERT_EQ(g.EntMarkN, 2);
  const auto& m = g.EntMark[0];
  EXPECT_EQ(m.att.Col, 4);
  EXPECT_EQ(m.px, 5.0);
  EXPECT_EQ(m.py, 6.0);
  EXPECT_EQ(m.bai, 2.5);
  EXPECT_EQ(m.ang, 30.0);
  EXPECT_EQ(m.cod, 7);
  Load({u"pt 1 2 3 4 5.5"});
  EXPECT_EQ(g.EntMark[2].cod, 0);  // an Integer field: 5.5 is no whole number
}

// Plain lines of four numbers are read by a short way; every other spelling of four tokens must
// come out the same, and a line that only looks like four numbers must not.
TEST_F(JwwEntitiesTest, FourNumberLinesInEverySpelling) {
  struct Case {
    std::u16string line;
    bool isLine;
    double x1, y1, x2, y2;
  };
  const Case cases[] = {
      {u"1 2 3 4", true, 1, 2, 3, 4},
      {u"1234.5678 -20000.0001 0.5 300", true, 1234.5678, -20000.0001, 0.5, 300},
      {u"+1 -2 .5 3.", true, 1, -2, 0.5, 3},
      {u"  1 2 3 4", true, 1, 2, 3, 4},
      {u"1  2 3 4", true, 1, 2, 3, 4},
      {u"1\t2 3 4", true, 1, 2, 3, 4},
      {u"1e3 2 3 4", true, 1000, 2, 3, 4},
      {u"1-2 3 4 5", true, 0, 3, 4, 5},  // "1-2" is no number
      {u"- . -. +", true, 0, 0, 0, 0},
      {u"1 2 3 4 ", false, 0, 0, 0, 0},  // the blank at the end opens a fifth token
      {u"1 2 3", false, 0, 0, 0, 0},
      {u"1 2 3 4 5", false, 0, 0, 0, 0},
      {u"1 2 3 \"4", true, 1, 2, 3, 4},    // the quote is dropped and stops splitting
      {u"1 2 3 \"4 5", true, 1, 2, 3, 0},  // ... so "4 5" is one token
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.line));
    TJGdata fresh;
    Access::ParseLine(fresh, c.line);
    ASSERT_EQ(fresh.EntLineN, c.isLine ? 1 : 0);
    ASSERT_EQ(fresh.EntN, c.isLine ? 1 : 0);
    if (!c.isLine) continue;
    const auto& l = fresh.EntLine[0];
    EXPECT_EQ(l.x1, c.x1);
    EXPECT_EQ(l.y1, c.y1);
    EXPECT_EQ(l.x2, c.x2);
    EXPECT_EQ(l.y2, c.y2);
    EXPECT_EQ(l.CrvNo, 0);
  }
  // Inside a polyline and a dimension the short way keeps the states as the general way does.
  Load({u"pl", u"1 2 3 4", u"z3", u"hhp7", u"5 6 7 8", u"9 9 9 9", u"msg", u"0 0 100 0"});
  ASSERT_EQ(g.EntLineN, 3);
  EXPECT_EQ(g.EntLine[0].CrvNo, 1);
  EXPECT_EQ(g.EntLine[1].CrvNo, 1);
  ExpectStamp(g.EntLine[1].att, Stamp{.IPNo = 7, .Attr = 4});
  ExpectStamp(g.EntLine[2].att, Stamp{});
  EXPECT_EQ(g.EntSunLine.x2, 100.0);
}

// The short way reads a number to the very same double as TextToFloat, at the edges of its reach
// too: 15 and 16 digits, many decimals, the sign of zero.
TEST_F(JwwEntitiesTest, FourNumberLinesReadEachNumberAsTextToFloatDoes) {
  const std::u16string numbers[] = {
      u"123456789012345",
      u"1234567890123456",
      u"12345678901234567",
      u"999999999999999.9",
      u"0.123456789012345",
      u"0.1234567890123456",
      u"-0",
      u"-0.0",
      u"0.000000000000001",
      u"-.000000000000000001",
      u"9007199254740993",
      u"100000000000000000000",
      u"1.7976931348623157",
      u"-4503599627370497.5",
  };
  for (const std::u16string& n : numbers) {
    SCOPED_TRACE(U8(n));
    TJGdata fresh;
    Access::ParseLine(fresh, n + u" " + n + u" 1 " + n);
    ASSERT_EQ(fresh.EntLineN, 1);
    const double want = MyFunc::TextToFloat(n);
    for (const double got : {fresh.EntLine[0].x1, fresh.EntLine[0].y1, fresh.EntLine[0].y2}) {
      EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << got << " against " << want;
    }
  }
}

TEST_F(JwwEntitiesTest, PointWithThreeNumbersIsALine) {
  Load({u"pn4", u"pt 1 2 3"});
  EXPECT_EQ(g.EntPntN, 0);
  ASSERT_EQ(g.EntLineN, 1);
  const auto& l = g.EntLine[0];
  EXPECT_EQ(l.x1, 0.0);
  EXPECT_EQ(l.y1, 1.0);
  EXPECT_EQ(l.x2, 2.0);
  EXPECT_EQ(l.y2, 3.0);
  EXPECT_EQ(l.att.Col, 1);  // a line takes the line colour
}

TEST_F(JwwEntitiesTest, BlocksTakeTheirName) {
  Load({u"BL 10 20 \u90E8\u54C1 A", u"BL 10 20", u"bl 1 2 3"});
  ASSERT_EQ(g.EntBlkN, 1);
  EXPECT_EQ(g.EntBlk[0].px, 10.0);
  EXPECT_EQ(g.EntBlk[0].py, 20.0);
  EXPECT_EQ(U8(g.EntBlk[0].nam), U8(u"\u90E8\u54C1"));  // the name is one token
  EXPECT_EQ(g.EntLineN, 1);                             // "bl" with four tokens is a line
}

// ---- Solids ----

struct SolidCase {
  std::u16string line;
  int yn;
  std::vector<double> points;  // x1, y1, x2, y2 ...
};

std::vector<double> SolidPoints(const TJGdata& g, int yn) {
  switch (yn) {
    case JwwGaibu::kEntSld2: {
      const auto& s = g.EntSld2[0];
      return {s.x1, s.y1, s.x2, s.y2};
    }
    case JwwGaibu::kEntSld3: {
      const auto& s = g.EntSld3[0];
      return {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3};
    }
    case JwwGaibu::kEntSld4: {
      const auto& s = g.EntSld4[0];
      return {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3, s.x4, s.y4};
    }
    default:
      return {};
  }
}

int SolidColor(const TJGdata& g, int yn) {
  switch (yn) {
    case JwwGaibu::kEntSld2:
      return g.EntSld2[0].Color;
    case JwwGaibu::kEntSld3:
      return g.EntSld3[0].Color;
    case JwwGaibu::kEntSld4:
      return g.EntSld4[0].Color;
    default:
      return -1;
  }
}

TEST_F(JwwEntitiesTest, SolidsReduceRepeatedCorners) {
  using JwwGaibu::kEntSld2;
  using JwwGaibu::kEntSld3;
  using JwwGaibu::kEntSld4;
  const std::vector<SolidCase> cases = {
      {u"sl 1 2 3 4", kEntSld2, {1, 2, 3, 4}},
      {u"sl 0 0 0 0 3 3", kEntSld2, {0, 0, 3, 3}},           // P1 = P2
      {u"sl 0 0 3 3 3 3", kEntSld2, {0, 0, 3, 3}},           // P2 = P3
      {u"sl 0 0 3 3 0 0", kEntSld3, {0, 0, 3, 3, 0, 0}},     // P3 = P1 is kept
      {u"sl 0 0 1e-12 -1e-12 3 3", kEntSld2, {0, 0, 3, 3}},  // within 1e-12 on both axes
      {u"sl 0 0 2e-12 0 3 3", kEntSld3, {0, 0, 2e-12, 0, 3, 3}},
      {u"sl 0 0 0 2e-12 3 3", kEntSld3, {0, 0, 0, 2e-12, 3, 3}},
      // Four corners: the cases in order.
      {u"sl 0 0 0 0 0 0 5 5", kEntSld2, {0, 0, 5, 5}},              // A: P1 = P2 = P3
      {u"sl 0 0 5 5 5 5 5 5", kEntSld2, {0, 0, 5, 5}},              // B: P2 = P3 = P4
      {u"sl 0 0 0 0 5 5 5 5", kEntSld2, {0, 0, 5, 5}},              // C: P1 = P2, P3 = P4
      {u"sl 0 0 1 0 1 1 0 0", kEntSld3, {0, 0, 1, 0, 1, 1}},        // D: P4 = P1
      {u"sl 0 0 1 0 1 1 1 0", kEntSld3, {0, 0, 1, 0, 1, 1}},        // D: P4 = P2
      {u"sl 0 0 1 0 1 1 1 1", kEntSld3, {0, 0, 1, 0, 1, 1}},        // D: P4 = P3
      {u"sl 0 0 1 0 0 0 1 1", kEntSld3, {0, 0, 1, 0, 1, 1}},        // E: P3 = P1
      {u"sl 0 0 1 0 1 0 1 1", kEntSld3, {0, 0, 1, 0, 1, 1}},        // E: P3 = P2
      {u"sl 0 0 0 0 1 0 1 1", kEntSld3, {0, 0, 1, 0, 1, 1}},        // F: P2 = P1
      {u"sl 0 0 1 0 1 1 0 1", kEntSld4, {0, 0, 1, 0, 1, 1, 0, 1}},  // G
      {u"sl 0 0 1 0 1 1 0 1 9 9", kEntSld4, {0, 0, 1, 0, 1, 1, 0, 1}},
      {u"sl 0 0 1 0 1 1 1e-13 1e-13", kEntSld3, {0, 0, 1, 0, 1, 1}},  // D within 1e-12
  };
  for (const SolidCase& c : cases) {
    SCOPED_TRACE(U8(c.line));
    TJGdata fresh;
    Access::ParseLine(fresh, u"lc10 16711680");
    Access::ParseLine(fresh, c.line);
    ASSERT_EQ(fresh.EntN, 1);
    ASSERT_EQ(fresh.EntNo[0].yn, c.yn);
    EXPECT_EQ(CountOf(fresh, c.yn), 1);
    EXPECT_EQ(SolidPoints(fresh, c.yn), c.points);
    EXPECT_EQ(SolidColor(fresh, c.yn), 16711680);
  }
}

TEST_F(JwwEntitiesTest, SolidColourAndLineColourTenTogether) {
  Load({u"lc10 16711680", u"sl 0 0 1 1", u"lc3", u"sl 0 0 2 2"});
  ASSERT_EQ(g.EntSld2N, 2);
  EXPECT_EQ(g.EntSld2[0].att.Col, 10);
  EXPECT_EQ(g.EntSld2[0].Color, 16711680);
  EXPECT_EQ(g.EntSld2[1].att.Col, 3);
  EXPECT_EQ(g.EntSld2[1].Color, 16711680);  // the solid colour stays in force
}

TEST_F(JwwEntitiesTest, CircularSolids) {
  Load({u"lc10 255", u"sc 1 2 3 4 5 6 7 8", u"se 1 2 3 4 5 6 7 9.5", u"so 1 2 3 4 5 6 7 8.5",
        u"sg 1 2 3 4 5 6 7 -1"});
  ASSERT_EQ(g.EntSldCN, 1);
  ASSERT_EQ(g.EntSldEN, 1);
  ASSERT_EQ(g.EntSldON, 1);
  ASSERT_EQ(g.EntSldGN, 1);
  const auto& c = g.EntSldC[0];
  EXPECT_EQ(c.Color, 255);
  EXPECT_EQ(c.att.Col, 10);
  const std::vector<double> got = {c.cx, c.cy, c.cr, c.he, c.ka, c.sa, c.da};
  EXPECT_EQ(got, (std::vector<double>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(c.fl, 8);
  EXPECT_EQ(g.EntSldE[0].fl, 0);  // 9.5 is no whole number
  EXPECT_EQ(g.EntSldE[0].da, 7.0);
  EXPECT_EQ(g.EntSldO[0].ri, 8.5);
  EXPECT_EQ(g.EntSldO[0].Color, 255);
  EXPECT_EQ(g.EntSldG[0].ri, -1.0);
  EXPECT_EQ(g.EntSldG[0].he, 4.0);
}

// ---- Lines, polylines and dimensions ----

std::vector<int> CurveNumbers(const TJGdata& g) {
  std::vector<int> out;
  for (int i = 0; i < g.EntLineN; ++i) out.push_back(g.EntLine[static_cast<std::size_t>(i)].CrvNo);
  return out;
}

TEST_F(JwwEntitiesTest, PolylinesNumberTheirLines) {
  Load({u"pl", u"0 0 1 0", u"1 0 1 1", u"1 1 0 1", u"#", u"0 0 5 5", u"pl", u"0 0 2 0", u"z1",
        u"hhp3", u"2 0 2 2"});
  EXPECT_EQ(CurveNumbers(g), (std::vector<int>{1, 1, 1, 0, 2, 2}));
  EXPECT_EQ(g.EntLine[5].att.Attr, 1);
  EXPECT_EQ(g.EntLine[5].att.IPNo, 3);
  EXPECT_TRUE(Access::w_CrvFl(g));  // a line does not end the polyline
}

TEST_F(JwwEntitiesTest, WhatEndsAPolyline) {
  const std::vector<std::u16string> enders = {u"lc2", u"lg1",      u"cn2",    u"pn3",       u"msg",
                                              u"#",   u"ci 0 0 1", u"pt 1 1", u"sl 0 0 1 1"};
  for (const auto& ender : enders) {
    SCOPED_TRACE(U8(ender));
    TJGdata fresh;
    for (const char16_t* line : {u"pl", u"0 0 1 0"}) Access::ParseLine(fresh, line);
    Access::ParseLine(fresh, ender);
    Access::ParseLine(fresh, u"#");  // in case the ender began a dimension
    Access::ParseLine(fresh, u"1 0 1 1");
    EXPECT_EQ(CurveNumbers(fresh), (std::vector<int>{1, 0}));
  }
}

TEST_F(JwwEntitiesTest, DimensionFromMessageLineAndText) {
  Load({u"lc5", u"msg", u"0 0 100 0", u"lc6", u"cs 50 5 10 0 \"100"});
  EXPECT_EQ(g.EntLineN, 0);
  ASSERT_EQ(g.EntDimN, 1);
  ASSERT_EQ(g.EntN, 1);
  EXPECT_EQ(g.EntNo[0].yn, JwwGaibu::kEntDim);
  const auto& d = g.EntDim[0];
  EXPECT_EQ(d.att.Col, 6);      // the line colour at the text line
  EXPECT_EQ(d.lin.att.Col, 5);  // the line colour at the dimension line
  EXPECT_EQ(d.lin.CrvNo, 0);
  EXPECT_EQ(d.lin.x1, 0.0);
  EXPECT_EQ(d.lin.y1, 0.0);
  EXPECT_EQ(d.lin.x2, 100.0);
  EXPECT_EQ(d.lin.y2, 0.0);
  EXPECT_EQ(d.txt.att.Col, 2);  // the colour of text kind 1
  EXPECT_EQ(d.txt.att.Ltp, 1);
  EXPECT_EQ(d.txt.no, 2);
  EXPECT_EQ(d.txt.x1, 50.0);
  EXPECT_EQ(d.txt.y1, 5.0);
  EXPECT_EQ(d.txt.x2, 10.0);
  EXPECT_EQ(U8(d.txt.st), "100");
  EXPECT_FALSE(Access::w_DimFl(g));
  Load({u"cs 0 0 1 0 \"t"});  // the dimension is over: a text
  EXPECT_EQ(g.EntTextN, 1);
  EXPECT_EQ(g.EntText[0].no, 2);
}

TEST_F(JwwEntitiesTest, DimensionLineStampsAndPendingLine) {
  Load({u"msg", u"hhp4", u"z1", u"1 1 2 2", u"3 3 4 4", u"cs 0 0 1 0 \"x"});
  EXPECT_EQ(g.EntLineN, 0);  // every four-number line replaced the pending line
  ASSERT_EQ(g.EntDimN, 1);
  const auto& d = g.EntDim[0];
  ExpectStamp(d.lin.att, Stamp{0, 0, 0, 1, 1, 0, 0});  // stamped by the last one
  EXPECT_EQ(d.lin.x1, 3.0);
  EXPECT_EQ(d.lin.y2, 4.0);
  ExpectStamp(d.att, Stamp{});      // the first four-number line used the bits and the point
  EXPECT_EQ(g.EntSunLine.x1, 3.0);  // kept after the dimension
}

TEST_F(JwwEntitiesTest, DimensionWithoutItsLineTakesThePendingLine) {
  Load({u"lc3", u"msg", u"cs 0 0 1 0 \"x"});
  ASSERT_EQ(g.EntDimN, 1);
  const auto& lin = g.EntDim[0].lin;
  ExpectStamp(lin.att, Stamp{0, 0, 0, 1, 1, 0, 0});  // as DataInit sets the pending line
  EXPECT_EQ(lin.x1, 0.0);
  EXPECT_EQ(lin.x2, 1.0);
  EXPECT_EQ(lin.y2, 0.0);
  EXPECT_EQ(g.EntDim[0].att.Col, 3);
}

TEST_F(JwwEntitiesTest, OtherTextKeysEndTheDimension) {
  Load({u"cs 0 0 1 0 \"a", u"msg", u"ch 0 0 1 0 \"b", u"cs 0 0 1 0 \"c"});
  EXPECT_EQ(g.EntDimN, 0);
  ASSERT_EQ(g.EntTextN, 3);
  EXPECT_EQ(g.EntText[0].no, 2);  // "cs" without "msg" is a text
  EXPECT_EQ(g.EntText[1].no, 0);
  EXPECT_EQ(g.EntText[2].no, 2);
}

// ---- What ends after each entity ----

TEST_F(JwwEntitiesTest, PickingPointAndBitsApplyToOneEntity) {
  Load({u"hhp5", u"ci 0 0 10", u"ci 0 0 11"});
  EXPECT_EQ(g.EntCirc[0].att.IPNo, 5);
  EXPECT_EQ(g.EntCirc[1].att.IPNo, 0);
  Load({u"z2", u"0 0 1 1", u"0 0 2 2"});
  EXPECT_EQ(g.EntLine[0].att.Attr, 2);
  EXPECT_EQ(g.EntLine[1].att.Attr, 0);
}

TEST_F(JwwEntitiesTest, EntitiesEndThePolylineAndDimensionStatesButLinesDoNot) {
  const std::vector<std::u16string> entities = {
      u"ci 0 0 1",           u"ci 0 0 1 0 90 1 0",  u"ch 0 0 1 0 \"t",     u"pt 1 1",
      u"pt 1 1 1 0 1",       u"BL 1 1 b",           u"sl 0 0 1 1",         u"sl 0 0 1 0 1 1",
      u"sl 0 0 1 0 1 1 0 1", u"sc 1 2 3 4 5 6 7 8", u"se 1 2 3 4 5 6 7 8", u"so 1 2 3 4 5 6 7 8",
      u"sg 1 2 3 4 5 6 7 8"};
  for (const auto& entity : entities) {
    SCOPED_TRACE(U8(entity));
    TJGdata fresh;
    Access::w_CrvFl(fresh) = true;
    Access::w_DimFl(fresh) = true;
    Access::w_Attr(fresh) = 3;
    Access::w_IPNo(fresh) = 4;
    Access::ParseLine(fresh, entity);
    EXPECT_EQ(fresh.EntN, 1);
    EXPECT_FALSE(Access::w_CrvFl(fresh));
    EXPECT_FALSE(Access::w_DimFl(fresh));
    EXPECT_EQ(Access::w_Attr(fresh), 0);
    EXPECT_EQ(Access::w_IPNo(fresh), 0);
  }
  for (const bool dim : {false, true}) {
    SCOPED_TRACE(dim ? "pending dimension line" : "line");
    TJGdata fresh;
    Access::w_CrvFl(fresh) = true;
    Access::w_DimFl(fresh) = dim;
    Access::w_Attr(fresh) = 3;
    Access::w_IPNo(fresh) = 4;
    Access::ParseLine(fresh, u"0 0 1 1");
    EXPECT_TRUE(Access::w_CrvFl(fresh));
    EXPECT_EQ(Access::w_DimFl(fresh), dim);
    EXPECT_EQ(Access::w_Attr(fresh), 0);
    EXPECT_EQ(Access::w_IPNo(fresh), 0);
    EXPECT_EQ(fresh.EntLineN, dim ? 0 : 1);
  }
}

TEST_F(JwwEntitiesTest, AttributesInForceSurviveEntities) {
  Load({u"lg1", u"ly2", u"lc3", u"lt4", u"lw5", u"cn6", u"cc7", u"pn8", u"lc10 99", u"ci 0 0 1",
        u"0 0 1 1"});
  ExpectStamp(g.EntLine[0].att, Stamp{0, 1, 2, 10, 4, 5, 0});
  EXPECT_EQ(Access::w_Mjs(g), 6);
  EXPECT_EQ(Access::w_Mbs(g), 7);
  EXPECT_EQ(Access::w_PtCol(g), 8);
  EXPECT_EQ(Access::w_SlCol(g), 99);
}

}  // namespace
