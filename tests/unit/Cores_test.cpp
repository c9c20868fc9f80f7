#include "platform/Cores.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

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

// A thread is kept on any one of its processors, and on none beyond them. At the pin's end it has
// them all again: a pin on the last of them still takes after a pin on the first.
TEST(ProcessorPin, KeepsTheThreadOnOneOfItsProcessorsAndGivesThemBack) {
  const unsigned cores = platform::UsableCores();
  for (const unsigned index : {0u, cores - 1, 0u}) {
    SCOPED_TRACE(index);
    const platform::ProcessorPin pin(index);
    EXPECT_TRUE(pin.pinned());
  }
  EXPECT_EQ(platform::UsableCores(), cores);
  const platform::ProcessorPin beyond(cores);
  EXPECT_FALSE(beyond.pinned());
  EXPECT_EQ(platform::UsableCores(), cores);
}

// Each of several threads on a processor of its own, as the loading threads take them.
TEST(ProcessorPin, ThreadsTakeAProcessorEach) {
  const unsigned cores = platform::UsableCores();
  std::vector<std::thread> threads;
  std::vector<char> pinned(cores, 0);
  for (unsigned k = 0; k < cores; ++k) {
    threads.emplace_back([k, &pinned] { pinned[k] = platform::ProcessorPin(k).pinned(); });
  }
  for (std::thread& t : threads) t.join();
  for (unsigned k = 0; k < cores; ++k) EXPECT_TRUE(pinned[k]) << k;
}

}  // namespace
