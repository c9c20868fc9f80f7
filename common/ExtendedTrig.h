#ifndef COMMON_EXTENDEDTRIG_H
#define COMMON_EXTENDEDTRIG_H

// The sine and cosine in extended precision (long double with a 64-bit significand), computed
// with long double arithmetic only, so that every build gives the same bits for the same
// argument whatever its C library: the argument is reduced exactly by a multiple of pi/2 (for
// any finite argument), then Taylor polynomials are evaluated in double-long-double arithmetic.
// The results are correctly rounded (to nearest), except perhaps where the exact value lies
// within about 2^-40 of a unit in the last place from a half-way point; none has been met.

namespace MyFunc {

struct SineCosine {
  long double sin;
  long double cos;
};

// The sine and cosine of x radians. sin(-x) is -sin(x) exactly (also for -0); an infinite or NaN
// x gives NaN for both.
SineCosine ExtendedSinCos(long double x);

}  // namespace MyFunc

#endif  // COMMON_EXTENDEDTRIG_H
