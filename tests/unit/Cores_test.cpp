#include "platform/Cores.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace {

// At least one processor, and no more than the machine has. Run pinned to a few processors (the
// suite does so with taskset and names their count in K715_EXPECT_CORES), the count is theirs.
TEST(UsableCores, CountsTheProcessorsThisProcessMayUse) {
  const unsigned cores = platform::UsableCores();
  EXPECT_GE(cores, 1u);
  const unsigned machine = std::thread::hardware_concurrency();
  if (machine != 0) {
    EXPECT_LE(cores, machine);
  }
  if (const char* expected = std::getenv("K715_EXPECT_CORES")) {
    EXPECT_EQ(cores, static_cast<unsigned>(std::stoul(expected)));
  }
}

}  // namespace
