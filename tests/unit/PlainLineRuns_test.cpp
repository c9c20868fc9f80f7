// Runs of plain four-number lines, read at once: the model is the one that reading each line in
// turn builds, field by field, down to the arrays' lengths, the index and the working state.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "TJGdata/EntityKinds.h"
#include "TJGdata/JwwGaibu.h"
#include "fuzz/FuzzSupport.h"
#include "tempfile/LoadPipeline.h"
#include "tests/unit/JwwTestAccess.h"

namespace {

using JwwGaibu::TJGdata;
using JwwGaibu::TJwwEntAttr;
using JwwGaibu::TJwwEntLine;
using Access = JwwGaibu::TJGdataTestAccess;

// count plain lines, each of its own numbers, the first of them number from.
std::string Plain(int count, int from = 0) {
  std::string out;
  for (int k = from; k < from + count; ++k) {
    out += std::to_string(k) + " -" + std::to_string(k) + ".5 " + std::to_string(k % 7) + " " +
           std::to_string(k * 3) + ".25\r\n";
  }
  return out;
}

std::string Repeat(const std::string& line, int count) {
  std::string out;
  for (int k = 0; k < count; ++k) out += line;
  return out;
}

bool SameAttr(const TJwwEntAttr& a, const TJwwEntAttr& b) {
  return a.IPNo == b.IPNo && a.LGrp == b.LGrp && a.Lay == b.Lay && a.Col == b.Col &&
         a.Ltp == b.Ltp && a.Wid == b.Wid && a.Attr == b.Attr;
}

bool SameLine(const TJwwEntLine& a, const TJwwEntLine& b) {
  return SameAttr(a.att, b.att) && a.CrvNo == b.CrvNo && a.x1 == b.x1 && a.y1 == b.y1 &&
         a.x2 == b.x2 && a.y2 == b.y2;
}

// What SameModel leaves out: the lengths of the index and of every record array, the index
// entries, every line record (those past the count too), the pending dimension line's stamp and
// the working state that the lines read and reset.
void ExpectSameRecords(TJGdata& a, TJGdata& b) {
  EXPECT_TRUE(fuzz_support::SameModel(a, b));
  ASSERT_EQ(a.EntN, b.EntN);
  ASSERT_EQ(a.EntNo.size(), b.EntNo.size());
  for (std::size_t i = 0; i < a.EntNo.size(); ++i) {
    ASSERT_EQ(a.EntNo[i].yn, b.EntNo[i].yn) << "index entry " << i;
    ASSERT_EQ(a.EntNo[i].no, b.EntNo[i].no) << "index entry " << i;
  }
  JwwGaibu::ForEachKind([&](auto kind) {
    EXPECT_EQ(a.*kind.kCount, b.*kind.kCount) << "kind " << kind.kNumber;
    EXPECT_EQ((a.*kind.kArray).size(), (b.*kind.kArray).size()) << "kind " << kind.kNumber;
  });
  ASSERT_EQ(a.EntLine.size(), b.EntLine.size());
  for (std::size_t i = 0; i < a.EntLine.size(); ++i) {
    ASSERT_TRUE(SameLine(a.EntLine[i], b.EntLine[i])) << "line " << i;
  }
  EXPECT_TRUE(SameLine(a.EntSunLine, b.EntSunLine));
  EXPECT_EQ(Access::w_Attr(a), Access::w_Attr(b));
  EXPECT_EQ(Access::w_IPNo(a), Access::w_IPNo(b));
  EXPECT_EQ(Access::w_CrvFl(a), Access::w_CrvFl(b));
  EXPECT_EQ(Access::w_CrvNo(a), Access::w_CrvNo(b));
  EXPECT_EQ(Access::w_DimFl(a), Access::w_DimFl(b));
}

TEST(PlainLineRuns, ReadAsEachLineInTurn) {
  struct Case {
    const char* name;
    std::string bytes;
    bool large;  // read in large pieces only
  };
  const std::string circle = "ci 1 2 3\r\n";
  const std::vector<Case> cases = {
      {"a run crossing blocks of 1000", Plain(2600), false},
      {"the index a block ahead of the lines",
       Repeat(circle, 999) + Plain(1500) + Repeat(circle, 500) + Plain(1501, 1500), false},
      {"runs right after attribute bits, a picking point and an indicated point",
       "lc3\r\nz1\r\n" + Plain(3) + "z2\r\nz5\r\nhhp7\r\n" + Plain(1200, 3) + "hhp2\r\n" +
           "1 1 1 1\r\nhp1 10 20\r\n" + Plain(4, 2000) + "z3\r\n",
       false},
      {"runs inside polylines",
       "pl\r\n" + Plain(1200) + "#\r\n" + Plain(5, 1200) + "pl\r\n" + "z1\r\n" + Plain(3, 1300) +
           "pl\r\n" + Plain(2, 1400) + circle + Plain(2, 1500),
       false},
      {"runs right after dimension starts",
       "msg\r\n" + Plain(3) + "cs 0 0 10 0 \"100\r\n" + Plain(4, 10) + "msg\r\nhhp3\r\n" +
           Plain(1, 20) + "#\r\n" + Plain(2, 30) + "msg\r\n" + Plain(1005, 40),
       false},
      {"lines that fit no form within a run",
       Plain(2) + "unknown line\r\n\r\n" + Plain(2, 2) + "1 2 3\r\n" + Plain(998, 4), false},
      {"lines of four numbers read the long way between runs",
       "z4\r\n1e-1 2 3 4\r\n" + Plain(999) + "5  6 7 8\r\n" + Plain(3, 999) + "pl\r\n" +
           "9 10 11 12 \r\n" + Plain(2, 1002),
       false},
      {"a run longer than a prepared piece holds in one entry", Plain(70000), true},
  };
  for (const Case& c : cases) {
    TJGdata reference;
    Access::LoadLineByLine(reference, c.bytes);
    const std::vector<std::size_t> sizes =
        c.large ? std::vector<std::size_t>{4096, std::size_t{1} << 21}
                : std::vector<std::size_t>{7, 61, 4096, JwwGaibu::detail::kPieceBytes};
    for (const std::size_t pieceBytes : sizes) {
      for (const unsigned workers : {0u, 2u}) {
        SCOPED_TRACE(testing::Message()
                     << c.name << ", pieces of " << pieceBytes << ", " << workers << " workers");
        TJGdata g;
        Access::LoadBytes(g, c.bytes, pieceBytes, workers);
        ExpectSameRecords(reference, g);
      }
    }
  }
}

TEST(PlainLineRuns, AddedAtOnceAsOneByOne) {
  // Records added n at once take the index entries, counts, lengths and room that n single adds
  // give: within a block, up to a block's edge, across several, and after DataFree released the
  // arrays but kept the counts.
  struct Case {
    int before;  // records added one by one first
    std::size_t n;
    bool freed;  // DataFree after the first ones
  };
  const Case cases[] = {{0, 1, false},    {0, 999, false},   {0, 1000, false}, {0, 1001, false},
                        {0, 5000, false}, {999, 1, false},   {999, 2, false},  {1000, 1, false},
                        {1, 1999, false}, {1500, 700, true}, {2000, 1, true},  {0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.before << " then " << c.n << (c.freed ? ", freed" : ""));
    TJGdata one, all;
    for (TJGdata* g : {&one, &all}) {
      Access::w_Col(*g) = 4;
      Access::w_Attr(*g) = 2;
      for (int k = 0; k < c.before; ++k) Access::AddRecord(*g, 1, g->EntLine, g->EntLineN);
      if (c.freed) g->DataFree();
      Access::w_IPNo(*g) = 9;
    }
    // Each record filled with its place among the new ones, to show the order of the fill.
    for (std::size_t k = 0; k < c.n; ++k) {
      Access::AddRecord(one, 1, one.EntLine, one.EntLineN).CrvNo = static_cast<int>(k) + 1;
    }
    const int first = all.EntLineN;
    Access::AddRecords(all, 1, all.EntLine, all.EntLineN, c.n, [&](TJwwEntLine& l, std::size_t k) {
      EXPECT_EQ(&l, &all.EntLine[static_cast<std::size_t>(first) + k]);
      l.CrvNo = static_cast<int>(k) + 1;
    });
    ASSERT_EQ(all.EntLineN, first + static_cast<int>(c.n));
    EXPECT_EQ(all.EntNo.capacity(), one.EntNo.capacity());
    EXPECT_EQ(all.EntLine.capacity(), one.EntLine.capacity());
    ExpectSameRecords(one, all);
  }
}

}  // namespace
