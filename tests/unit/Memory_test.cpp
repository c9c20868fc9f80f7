#include "platform/Memory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// The hints change nothing a program can see: whatever region they are given (empty, small, not
// on a page boundary, large), the memory keeps its contents and stays usable, and so does the
// memory around it. Faulting in ahead is refused for a range that is not the program's memory.
TEST(AdviseLargeBuffer, LeavesTheMemoryAsItIs) {
  platform::AdviseLargeBuffer(nullptr, 0);
  platform::AdviseLargeBuffer(nullptr, std::size_t{64} << 20);
  EXPECT_FALSE(platform::PrefaultBuffer(nullptr, std::size_t{64} << 20));
  EXPECT_FALSE(platform::PrefaultBuffer(reinterpret_cast<void*>(std::uintptr_t{1} << 12),
                                        std::size_t{1} << 20));  // the lowest pages: never mapped

  constexpr std::size_t kBytes = std::size_t{9} << 20;
  std::vector<unsigned char> buffer(kBytes);
  for (std::size_t i = 0; i < kBytes; ++i) buffer[i] = static_cast<unsigned char>(i * 7 + 1);
  struct Case {
    const char* name;
    std::size_t offset;
    std::size_t bytes;
  };
  const Case cases[] = {
      {"empty", 100, 0},
      {"one byte", 3, 1},
      {"smaller than a large page", 1, (std::size_t{2} << 20) - 1},
      {"unaligned, a few large pages", 4097, (std::size_t{6} << 20) + 13},
      {"the whole buffer", 0, kBytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::AdviseLargeBuffer(buffer.data() + c.offset, c.bytes);
    platform::PrefaultBuffer(buffer.data() + c.offset, c.bytes);
    bool same = true;
    for (std::size_t i = 0; i < kBytes; i += 4093) {
      same = same && buffer[i] == static_cast<unsigned char>(i * 7 + 1);
    }
    EXPECT_TRUE(same);
  }
  // Fresh memory advised before its first use is written and read as any other.
  std::unique_ptr<std::uint64_t[]> fresh(new std::uint64_t[kBytes / 8]);
  platform::AdviseLargeBuffer(fresh.get(), kBytes);
  platform::PrefaultBuffer(fresh.get(), kBytes / 2);
  for (std::size_t i = 0; i < kBytes / 8; ++i) fresh[i] = i;
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < kBytes / 8; ++i) sum += fresh[i];
  EXPECT_EQ(sum, (kBytes / 8) * (kBytes / 8 - 1) / 2);
}

}  // namespace
