#ifndef TEMPFILE_DIGITRUNS_H
#define TEMPFILE_DIGITRUNS_H

// The values of four plain numbers whose places in their text are known: each a whole part and a
// fraction of at most eight digits, at most 15 digits in all. Internal to the library (the reading
// of plain lines and the tests). On x86-64 the digits are combined with SSE2, which every such
// processor has; elsewhere a word at a time, with the same result.

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace JwwGaibu::detail {

// Where the parts of one number stand: its whole part's digits at whole, its fraction's at
// fraction; the eight bytes from each must be readable (those beyond the digits are not looked
// at).
struct NumberParts {
  const char* whole = nullptr;
  unsigned wholeDigits = 0;  // 0 to 8
  const char* fraction = nullptr;
  unsigned places = 0;  // 0 to 8; wholeDigits + places is 1 to 15
  bool negative = false;
};

namespace digit_runs {

// Powers of ten that a double holds exactly, for whole numbers of at most 15 digits.
inline constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
inline constexpr std::uint64_t kPowers[] = {1,      10,      100,      1000,     10000,
                                            100000, 1000000, 10000000, 100000000};
inline constexpr double kSigns[] = {1.0, -1.0};
// The same as sign bits: flipping a quotient's sign is exactly its product with -1.
inline constexpr double kSignBits[] = {0.0, -0.0};

// The word of the n digits (0 to 8) at p, as the values 0 to 9 in its top n bytes, the first
// digit in the lowest of them (on a little-endian machine, as the bytes stand in memory).
// Multiplying by 2^(8 (8 - n)) moves the low n bytes to the top (n = 0: none are kept), with no
// shift by a variable count, which the baseline instruction set makes through one register.
inline constexpr std::uint64_t kToTop[] = {0,
                                           std::uint64_t{1} << 56,
                                           std::uint64_t{1} << 48,
                                           std::uint64_t{1} << 40,
                                           std::uint64_t{1} << 32,
                                           std::uint64_t{1} << 24,
                                           std::uint64_t{1} << 16,
                                           std::uint64_t{1} << 8,
                                           1};

inline std::uint64_t TopDigits(const char* p, unsigned n) {
  std::uint64_t d;
  std::memcpy(&d, p, 8);
  return (d & 0x0F0F0F0F0F0F0F0Fu) * kToTop[n];
}

}  // namespace digit_runs

// The value of the n digits (0 to 8) at p: pairs, fours and eights of them combined in the word.
inline std::uint64_t RunValue(const char* p, unsigned n) {
  std::uint64_t d = digit_runs::TopDigits(p, n);
  d = (d * 10 + (d >> 8)) & 0x00FF00FF00FF00FFu;
  d = (d * 100 + (d >> 16)) & 0x0000FFFF0000FFFFu;
  return (d * 10000 + (d >> 32)) & 0xFFFFFFFFu;
}

// The number as TextToFloat reads it, a word at a time: m / 10^places, the one correctly rounded
// division of the whole number m of the digits (exact in a double) by an exact power of ten, and
// negated by a product with -1.
inline double PartsValue(const NumberParts& n) {
  using namespace digit_runs;
  const std::uint64_t m =
      RunValue(n.whole, n.wholeDigits) * kPowers[n.places] + RunValue(n.fraction, n.places);
  return static_cast<double>(m) / kTens[n.places] * kSigns[n.negative ? 1 : 0];
}

// The four numbers so.
inline void FourValuesByWords(const NumberParts (&parts)[4], double (&v)[4]) {
  for (int k = 0; k < 4; ++k) v[k] = PartsValue(parts[k]);
}

// The same, as fast as the machine allows.
inline void FourValues(const NumberParts (&parts)[4], double (&v)[4]) {
#if defined(__SSE2__)
  using namespace digit_runs;
  // The eight runs two to a register, whole part and fraction of one number; their digits
  // combined in pairs, fours and eights as in RunValue, four runs at a time. Then in doubles:
  // whole * 10^places + fraction is m exactly (below 10^15), divided as above and its sign bit
  // flipped for a minus (which shortens the chain of each line by a multiplication).
  const __m128i low = _mm_set1_epi16(0x00FF);
  const __m128i ten = _mm_set1_epi16(10);
  const __m128i hundred = _mm_set1_epi32(100 | (1 << 16));
  const __m128i tenThousand = _mm_set1_epi32(10000 | (1 << 16));
  __m128i fours[4];
  for (int k = 0; k < 4; ++k) {
    const NumberParts& n = parts[k];
    const __m128i x = _mm_set_epi64x(static_cast<long long>(TopDigits(n.fraction, n.places)),
                                     static_cast<long long>(TopDigits(n.whole, n.wholeDigits)));
    const __m128i pairs =
        _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(x, low), ten), _mm_srli_epi16(x, 8));
    fours[k] = _mm_madd_epi16(pairs, hundred);
  }
  for (int h = 0; h < 2; ++h) {
    const NumberParts& a = parts[2 * h];
    const NumberParts& b = parts[2 * h + 1];
    // Whole a, fraction a, whole b, fraction b; then wholes and fractions side by side.
    const __m128i runs =
        _mm_madd_epi16(_mm_packs_epi32(fours[2 * h], fours[2 * h + 1]), tenThousand);
    const __m128i sorted = _mm_shuffle_epi32(runs, _MM_SHUFFLE(3, 1, 2, 0));
    const __m128d wholes = _mm_cvtepi32_pd(sorted);
    const __m128d fractions = _mm_cvtepi32_pd(_mm_srli_si128(sorted, 8));
    const __m128d tens = _mm_set_pd(kTens[b.places], kTens[a.places]);
    const __m128d signs = _mm_set_pd(kSignBits[b.negative ? 1 : 0], kSignBits[a.negative ? 1 : 0]);
    const __m128d m = _mm_add_pd(_mm_mul_pd(wholes, tens), fractions);
    _mm_storeu_pd(v + 2 * h, _mm_xor_pd(_mm_div_pd(m, tens), signs));
  }
#else
  FourValuesByWords(parts, v);
#endif
}

}  // namespace JwwGaibu::detail

#endif  // TEMPFILE_DIGITRUNS_H
