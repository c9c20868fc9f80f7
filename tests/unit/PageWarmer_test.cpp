// Faulting in memory on a thread of its own changes no byte of it, whatever ranges it is given
// and whatever becomes of them meanwhile.

#include "tempfile/PageWarmer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using JwwGaibu::detail::PageWarmer;

TEST(PageWarmer, ChangesNoByteOfTheRangesGiven) {
  constexpr std::size_t kBytes = std::size_t{12} << 20;
  std::vector<unsigned char> filled(kBytes);
  for (std::size_t i = 0; i < kBytes; ++i) filled[i] = static_cast<unsigned char>(i * 13 + 5);
  // Fresh memory, queued before its first write and written while the thread may be at it.
  std::unique_ptr<std::uint64_t[]> fresh(new std::uint64_t[kBytes / 8]);
  {
    PageWarmer warmer(true);
    warmer.Warm(filled.data(), kBytes);
    warmer.Warm(filled.data() + 4097, (std::size_t{3} << 20) + 11);  // not on page boundaries
    warmer.Warm(filled.data() + 100, 1);                             // within one page
    warmer.Warm(nullptr, kBytes);
    warmer.Warm(filled.data(), 0);
    // A range freed before the thread may come to it.
    auto freed = std::make_unique<unsigned char[]>(kBytes);
    warmer.Warm(freed.get(), kBytes);
    freed.reset();
    warmer.Warm(fresh.get(), kBytes);
    for (std::size_t i = 0; i < kBytes / 8; ++i) fresh[i] = i;
    // Many ranges: the queue makes room by dropping those done.
    for (int k = 0; k < 1000; ++k) warmer.Warm(filled.data() + k * 4096, 4096);
  }
  bool same = true;
  for (std::size_t i = 0; i < kBytes; ++i) {
    same = same && filled[i] == static_cast<unsigned char>(i * 13 + 5);
  }
  EXPECT_TRUE(same);
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < kBytes / 8; ++i) sum += fresh[i];
  EXPECT_EQ(sum, (kBytes / 8) * (kBytes / 8 - 1) / 2);
}

TEST(PageWarmer, NotStartedDoesNothing) {
  PageWarmer warmer(false);
  EXPECT_FALSE(warmer.active());
  std::vector<unsigned char> bytes(1 << 16, 7);
  warmer.Warm(bytes.data(), bytes.size());
  EXPECT_EQ(bytes[12345], 7);
}

}  // namespace
