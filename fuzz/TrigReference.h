#ifndef FUZZ_TRIGREFERENCE_H
#define FUZZ_TRIGREFERENCE_H

// The C library's long double sine and cosine as a reference for ExtendedSinCos, where they are
// good enough to be one: within one unit in the last place of the correctly rounded value even
// next to a multiple of pi/2 and for huge arguments (glibc's are; the x87 instructions that other
// libraries use lose digits there). Shared by the unit tests and the numbers fuzz target.

#include <cmath>
#include <limits>

namespace trig_reference {

// |a - b| in units in the last place of the smaller of the two; 0 when both are the same value or
// both NaN, infinity when only one is NaN or their signs differ (zeros of either sign aside).
inline long double UlpsApart(long double a, long double b) {
  if (std::isnan(a) || std::isnan(b)) {
    return std::isnan(a) && std::isnan(b) ? 0.0L : std::numeric_limits<long double>::infinity();
  }
  if (a == b) return 0.0L;
  if ((a < 0) != (b < 0) && a != 0 && b != 0) return std::numeric_limits<long double>::infinity();
  const long double smaller = std::fmin(std::fabs(a), std::fabs(b));
  int e = 0;
  std::frexp(smaller, &e);
  const long double ulp = std::fmax(std::ldexp(1.0L, e - std::numeric_limits<long double>::digits),
                                    std::numeric_limits<long double>::denorm_min());
  return std::fabs(a - b) / ulp;
}

// Whether std::sin and std::cos of long double come within one unit in the last place of the
// correctly rounded values at arguments that tell an accurate library from the x87 instructions:
// 90 degrees as the host's conversion gives it, 1e15 degrees and the largest long double.
inline bool CLibraryIsAReference() {
  struct Probe {
    long double t, sin, cos;
  };
  static constexpr Probe kProbes[] = {
      {0xC.90FDAA2216887DEp-3L, 0x8.000000000000000p-3L, 0xE.95B13198A2E0370p-53L},
      {0xF.DFA94D0207471C8p+40L, -0xF.CDEA4736BC28615p-4L, 0x9.FA53ACF1B4958B0p-6L},
      {0xF.FFFFFFFFFFFFFFFp+16380L, 0xF.DFD9D4B6D0E5F7Cp-4L, -0x8.00BBD0061D4F543p-6L},
  };
  for (const Probe& p : kProbes) {
    if (UlpsApart(std::sin(p.t), p.sin) > 1 || UlpsApart(std::cos(p.t), p.cos) > 1) return false;
  }
  return true;
}

}  // namespace trig_reference

#endif  // FUZZ_TRIGREFERENCE_H
