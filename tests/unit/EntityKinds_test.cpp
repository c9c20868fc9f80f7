// The table of entity kinds and the visitor over the model: every kind once and in order, each
// with its own array and count, and only valid index entries visited.

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "TJGdata/EntityKinds.h"
#include "TJGdata/JwwGaibu.h"

namespace JwwGaibu {
namespace {

TEST(EntityKinds, EveryKindOnceInOrderWithItsOwnArray) {
  TJGdata g;
  std::vector<int> numbers;
  std::vector<const void*> arrays;
  std::vector<const int*> counts;
  ForEachKind([&](auto kind) {
    numbers.push_back(kind.kNumber);
    arrays.push_back(&(g.*kind.kArray));
    counts.push_back(&(g.*kind.kCount));
  });
  ASSERT_EQ(numbers.size(), 15u);
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    EXPECT_EQ(numbers[i], static_cast<int>(i) + 1);
    for (std::size_t j = 0; j < i; ++j) {
      EXPECT_NE(arrays[i], arrays[j]) << "kinds " << j + 1 << " and " << i + 1;
      EXPECT_NE(counts[i], counts[j]) << "kinds " << j + 1 << " and " << i + 1;
    }
  }
  static_assert(std::is_same_v<EntityKind<kEntSldE>::Record, TJwwEntSldC>);
  static_assert(std::is_same_v<EntityKind<kEntSldG>::Record, TJwwEntSldD>);
  EXPECT_EQ(&(g.*EntityKind<kEntSldE>::kArray), &g.EntSldE);
  EXPECT_EQ(&(g.*EntityKind<kEntSldE>::kCount), &g.EntSldEN);
}

TEST(EntityKinds, VisitEntityTakesOnlyValidEntries) {
  TJGdata g;
  g.A_Line(0, 0, 1, 0);
  g.A_Circle(0, 0, 1);
  g.EntCirc.resize(3000);  // longer than its count
  g.EntArcN = 5;           // a count beyond its (empty) array
  struct Case {
    TJwwEntNo e;
    bool visited;
  };
  const Case cases[] = {
      {{kEntLine, 0}, true},    {{kEntCircle, 0}, true}, {{kEntLine, 1}, false},
      {{kEntCircle, 1}, false}, {{kEntLine, -1}, false}, {{kEntArc, 0}, false},
      {{0, 0}, false},          {{16, 0}, false},        {{-1, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.e.yn) + "/" + std::to_string(c.e.no));
    int calls = 0;
    int kind = 0;
    const bool visited = VisitEntity(static_cast<const TJGdata&>(g), c.e, [&](const auto&, int yn) {
      ++calls;
      kind = yn;
    });
    EXPECT_EQ(visited, c.visited);
    EXPECT_EQ(calls, c.visited ? 1 : 0);
    EXPECT_EQ(kind, c.visited ? c.e.yn : 0);
  }
}

TEST(EntityKinds, ForEachEntityWalksTheIndexWithinEntNAndItsLength) {
  TJGdata g;
  g.A_Line(0, 0, 1, 0);
  g.A_Ten(1, 2);
  g.A_Line(0, 0, 2, 0);
  // Records are visited as they are: a change through a TJGdata& stays.
  ForEachEntity(g, [](auto& rec, int) { rec.att.Lay = 7; });
  std::string walked;
  ForEachEntity(static_cast<const TJGdata&>(g), [&](const auto& rec, int yn) {
    walked += std::to_string(yn) + ":" + std::to_string(rec.att.Lay) + " ";
  });
  EXPECT_EQ(walked, "1:7 5:7 1:7 ");

  // An index entry that points nowhere is passed over; EntN beyond the index's length is not
  // walked beyond it.
  g.EntNo[1].no = 9;
  g.EntN = static_cast<int>(g.EntNo.size()) + 5;
  int calls = 0;
  ForEachEntity(g, [&](const auto&, int) { ++calls; });
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace JwwGaibu
