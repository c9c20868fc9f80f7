#ifndef TESTS_UNIT_JWWREADSUPPORT_H
#define TESTS_UNIT_JWWREADSUPPORT_H

// Verbs shared by the reader's tests: feed lines to a fresh model, compare attribute stamps.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string_view>

#include "TJGdata/JwwGaibu.h"
#include "tests/unit/JwwTestAccess.h"
#include "tests/unit/TestSupport.h"

namespace jww_read_test {

using Access = JwwGaibu::TJGdataTestAccess;

// A model that lines are read into one at a time, as the loader hands them over.
class ReaderTest : public ::testing::Test {
 protected:
  void Load(std::initializer_list<std::u16string_view> lines) {
    for (const std::u16string_view line : lines) Access::ParseLine(g, line);
  }
  JwwGaibu::TJGdata g;
};

// The attribute stamp of an entity, in the record's field order.
struct Stamp {
  int IPNo = 0;
  int LGrp = 0;
  int Lay = 0;
  int Col = 1;
  int Ltp = 1;
  int Wid = 0;
  int Attr = 0;
};

inline void ExpectStamp(const JwwGaibu::TJwwEntAttr& a, const Stamp& s) {
  EXPECT_EQ(a.IPNo, s.IPNo) << "IPNo";
  EXPECT_EQ(a.LGrp, s.LGrp) << "LGrp";
  EXPECT_EQ(a.Lay, s.Lay) << "Lay";
  EXPECT_EQ(a.Col, s.Col) << "Col";
  EXPECT_EQ(a.Ltp, s.Ltp) << "Ltp";
  EXPECT_EQ(a.Wid, s.Wid) << "Wid";
  EXPECT_EQ(a.Attr, s.Attr) << "Attr";
}

}  // namespace jww_read_test

#endif  // TESTS_UNIT_JWWREADSUPPORT_H
