// The numbers of a prepared piece: appended one by one and four at a time in place, they keep
// their order across every growth of the room, and a moved list leaves an empty one behind that
// can be used again.

#include <gtest/gtest.h>

#include <cstddef>
#include <utility>
#include <vector>

#include "tempfile/NumberList.h"

namespace {

using JwwGaibu::detail::NumberList;

// The list's numbers, in order.
std::vector<double> Numbers(const NumberList& list) {
  return std::vector<double>(list.data(), list.data() + list.size());
}

TEST(NumberList, NumbersAppendedOneByOneAndInPlaceKeepTheirOrderAsTheRoomGrows) {
  for (const std::size_t reserved : {std::size_t{0}, std::size_t{1}, std::size_t{5}}) {
    SCOPED_TRACE(reserved);
    NumberList list;
    list.reserve(reserved);
    std::vector<double> expected;
    double next = 0;
    for (int round = 0; round < 200; ++round) {
      if (round % 3 == 0) {
        list.push_back(next);
        expected.push_back(next++);
        continue;
      }
      // Four written at the room's place, of which one to four (or none) are taken in; those
      // left out are overwritten by what comes next.
      double* const room = list.Room();
      for (std::size_t k = 0; k < NumberList::kRoom; ++k)
        room[k] = -1 - next - static_cast<double>(k);
      const std::size_t taken = static_cast<std::size_t>(round) % 5;
      for (std::size_t k = 0; k < taken; ++k) {
        room[k] = next;
        expected.push_back(next++);
      }
      list.Take(taken);
    }
    EXPECT_EQ(Numbers(list), expected);
    list.clear();
    EXPECT_TRUE(list.empty());
    list.push_back(7);
    EXPECT_EQ(Numbers(list), std::vector<double>{7});
  }
}

TEST(NumberList, AMovedListLeavesAnEmptyOneThatIsUsedAgain) {
  NumberList list;
  for (int k = 0; k < 10; ++k) list.push_back(k);
  NumberList moved(std::move(list));
  EXPECT_EQ(moved.size(), 10u);
  EXPECT_EQ(moved[9], 9);
  EXPECT_TRUE(list.empty());  // NOLINT(bugprone-use-after-move): a moved list is empty
  double* const room = list.Room();
  room[0] = 1;
  list.Take(1);
  EXPECT_EQ(Numbers(list), std::vector<double>{1});
  list = std::move(moved);
  EXPECT_EQ(list.size(), 10u);
  EXPECT_TRUE(moved.empty());  // NOLINT(bugprone-use-after-move)
  moved.push_back(2);
  EXPECT_EQ(Numbers(moved), std::vector<double>{2});
}

}  // namespace
