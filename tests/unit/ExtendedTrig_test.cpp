#include "common/ExtendedTrig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "fuzz/TrigReference.h"
#include "tests/unit/ExtendedTrigValues.h"

namespace {

using MyFunc::ExtendedSinCos;
using trig_reference::UlpsApart;

std::string Hex(long double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%La", x);
  return buf;
}

// The same value, bit for bit (so -0 and 0 differ, and NaN equals NaN).
bool SameBits(long double a, long double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

// Arguments of every kind the tool meets and beyond: degrees as RotatePoint converts them
// (multiples of 90, within two turns, any double), and long doubles of every exponent.
std::vector<long double> SweepArguments(int count) {
  std::mt19937_64 rng(2222);
  std::vector<long double> out;
  out.reserve(static_cast<std::size_t>(count));
  const auto degrees = [](double a) { return a * 0.017453292519943277778L; };
  while (static_cast<int>(out.size()) < count) {
    switch (out.size() % 5) {
      case 0:
        out.push_back(degrees(static_cast<double>(rng() % 200001) * 45 - 4500000));
        break;
      case 1:
        out.push_back(degrees(std::uniform_real_distribution<double>(-720, 720)(rng)));
        break;
      case 2: {
        const std::uint64_t bits = rng();
        double a;
        std::memcpy(&a, &bits, sizeof a);
        if (std::isfinite(a)) out.push_back(degrees(a));
        break;
      }
      case 3:
        out.push_back(
            degrees(std::pow(10.0, std::uniform_real_distribution<double>(-12, 20)(rng))));
        break;
      default: {
        // One draw a statement: the same arguments whatever order a compiler evaluates in.
        const std::uint64_t significand = rng() | std::uint64_t{1} << 63;
        const int exponent = static_cast<int>(rng() % 32760) - 16400;
        const long double t = std::ldexp(static_cast<long double>(significand), exponent);
        out.push_back(rng() % 2 ? t : -t);
        break;
      }
    }
  }
  return out;
}

// ---------------------------------------------------------------------------------------------

TEST(ExtendedSinCosTest, LongDoubleIsTheExtendedFormatAtRunTimeToo) {
  // The 64-bit significand is also what the processor rounds to (an x87 precision control set
  // to 53 bits would round 1 + 2^-63 to 1).
  volatile long double one = 1.0L;
  volatile long double tiny = 0x1p-63L;
  EXPECT_NE(one + tiny, one);
}

// The correctly rounded values, on every build: the multiples of 90 degrees, 1e15 degrees, huge,
// tiny and negative arguments, the edges of the reduction and random ones.
TEST(ExtendedSinCosTest, GivesTheCorrectlyRoundedValues) {
  for (const extended_trig_values::Row& row : extended_trig_values::kRows) {
    SCOPED_TRACE("t = " + Hex(row.t));
    const MyFunc::SineCosine got = ExtendedSinCos(row.t);
    EXPECT_TRUE(SameBits(got.sin, row.sin)) << Hex(got.sin) << " != " << Hex(row.sin);
    EXPECT_TRUE(SameBits(got.cos, row.cos)) << Hex(got.cos) << " != " << Hex(row.cos);
    const MyFunc::SineCosine mirrored = ExtendedSinCos(-row.t);
    EXPECT_TRUE(SameBits(mirrored.sin, -got.sin)) << Hex(mirrored.sin);
    EXPECT_TRUE(SameBits(mirrored.cos, got.cos)) << Hex(mirrored.cos);
  }
}

TEST(ExtendedSinCosTest, ZerosInfinitiesAndNaN) {
  const long double inf = std::numeric_limits<long double>::infinity();
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  struct Case {
    long double t, sin, cos;
  };
  const Case cases[] = {
      {0.0L, 0.0L, 1.0L}, {-0.0L, -0.0L, 1.0L}, {inf, nan, nan},
      {-inf, nan, nan},   {nan, nan, nan},      {-nan, nan, nan},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Hex(c.t));
    const MyFunc::SineCosine got = ExtendedSinCos(c.t);
    EXPECT_TRUE(SameBits(got.sin, c.sin)) << Hex(got.sin);
    EXPECT_TRUE(SameBits(got.cos, c.cos)) << Hex(got.cos);
  }
}

// The C library's sine and cosine over a large sweep, where they serve as a reference (the C
// library of Linux does; the x87 instructions that other builds get do not). Its results are
// within one unit in the last place of the correctly rounded ones, and mostly equal to them, so
// ours, correctly rounded, are never further than one unit from its.
TEST(ExtendedSinCosTest, StaysWithinOneUnitOfTheCLibrary) {
  if (!trig_reference::CLibraryIsAReference()) {
    GTEST_SKIP() << "the C library's long double sine and cosine are not accurate here";
  }
  int differing = 0;
  const std::vector<long double> arguments = SweepArguments(300000);
  for (const long double t : arguments) {
    const MyFunc::SineCosine got = ExtendedSinCos(t);
    const long double s = std::sin(t);
    const long double c = std::cos(t);
    ASSERT_LE(UlpsApart(got.sin, s), 1)
        << "sin " << Hex(t) << ": " << Hex(got.sin) << " " << Hex(s);
    ASSERT_LE(UlpsApart(got.cos, c), 1)
        << "cos " << Hex(t) << ": " << Hex(got.cos) << " " << Hex(c);
    differing += (got.sin != s) + (got.cos != c);
  }
  // The C library's own rounding errors: a few in a hundred of its results are one unit off.
  EXPECT_LT(differing, static_cast<int>(arguments.size() * 2 / 20));
  RecordProperty("results_differing_from_the_c_library", differing);
}

}  // namespace
