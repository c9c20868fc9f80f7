#ifndef TEMPFILE_DIGITRUNS_H
#define TEMPFILE_DIGITRUNS_H

// The values of four plain numbers whose places in their text are known: each a whole part and a
// fraction of at most eight digits, at most 15 digits in all. Internal to the library (the reading
// of plain lines and the tests). On x86-64 the digits are combined with SSE2, which every such
// processor has; elsewhere a word at a time, with the same result.

#include <array>
#include <cstddef>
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
// 10^0 to 10^15: sixteen, so that a count of places from a line of another shape (as n & 15) is
// looked up within the table too.
inline constexpr std::array<std::uint64_t, 16> kPowers = [] {
  std::array<std::uint64_t, 16> powers{};
  std::uint64_t power = 1;
  for (std::uint64_t& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();
inline constexpr double kSigns[] = {1.0, -1.0};

// The word of the n digits (0 to 8) at p, as the values 0 to 9 in its top n bytes, the first
// digit in the lowest of them (on a little-endian machine, as the bytes stand in memory).
// Multiplying by 2^(8 (8 - n)) moves the low n bytes to the top (n = 0: none are kept), with no
// shift by a variable count, which the baseline instruction set makes through one register. The
// table has sixteen entries, so that a count from a line of another shape, which is read before
// the line's shape is known and then not used, is looked up within it (as n & 15).
inline constexpr std::uint64_t kToTop[16] = {0,
                                             std::uint64_t{1} << 56,
                                             std::uint64_t{1} << 48,
                                             std::uint64_t{1} << 40,
                                             std::uint64_t{1} << 32,
                                             std::uint64_t{1} << 24,
                                             std::uint64_t{1} << 16,
                                             std::uint64_t{1} << 8,
                                             1};

// The divisors of a number of 0 to 15 places, and of a negative one: m / -10^places is exactly
// the negated quotient m / 10^places (the rounding to nearest is the same on both sides of zero),
// so the sign costs no operation of its own.
inline constexpr std::array<std::array<double, 16>, 2> kDivisors = [] {
  std::array<std::array<double, 16>, 2> divisors{};
  for (std::size_t k = 0; k < 16; ++k) {
    divisors[0][k] = kTens[k];
    divisors[1][k] = -kTens[k];
  }
  return divisors;
}();

inline std::uint64_t TopDigits(const char* p, unsigned n) {
  std::uint64_t d;
  std::memcpy(&d, p, 8);
  return (d & 0x0F0F0F0F0F0F0F0Fu) * kToTop[n & 15];
}

}  // namespace digit_runs

// The value of the digits in d as TopDigits gives them: pairs, fours and eights of them combined
// in the word.
inline std::uint64_t CombineDigits(std::uint64_t d) {
  d = (d * 10 + (d >> 8)) & 0x00FF00FF00FF00FFu;
  d = (d * 100 + (d >> 16)) & 0x0000FFFF0000FFFFu;
  return (d * 10000 + (d >> 32)) & 0xFFFFFFFFu;
}

// The value of the n digits (0 to 8) at p.
inline std::uint64_t RunValue(const char* p, unsigned n) {
  return CombineDigits(digit_runs::TopDigits(p, n));
}

// One number's digits read from its text, to be combined with those of three others: read as
// soon as the number's parts are known, so that nothing of its place in the text is kept (the
// four numbers' places would not all stay in registers). Counts beyond the range of NumberParts,
// from a text of another shape whose numbers are then not used, read only the eight bytes at
// each part and look the tables up within their bounds. A word at a time:
struct GatheredWords {
  std::uint64_t whole = 0;     // the whole part's digits as TopDigits gives them
  std::uint64_t fraction = 0;  // the fraction's so
  unsigned places = 0;
  bool negative = false;
};

inline GatheredWords GatherWords(const NumberParts& n) {
  using digit_runs::TopDigits;
  return {TopDigits(n.whole, n.wholeDigits), TopDigits(n.fraction, n.places), n.places & 15,
          n.negative};
}

// The number as TextToFloat reads it, from its digits so: m / 10^places, the one correctly
// rounded division of the whole number m of the digits (exact in a double) by an exact power of
// ten, and negated by a product with -1.
inline double WordsValue(const GatheredWords& n) {
  using namespace digit_runs;
  const std::uint64_t m = CombineDigits(n.whole) * kPowers[n.places] + CombineDigits(n.fraction);
  return static_cast<double>(m) / kTens[n.places] * kSigns[n.negative ? 1 : 0];
}

// The same from the number's text, a word at a time.
inline double PartsValue(const NumberParts& n) {
  return WordsValue(GatherWords(n));
}

// The four numbers so.
inline void FourValuesByWords(const GatheredWords (&numbers)[4], double* v) {
  for (int k = 0; k < 4; ++k) v[k] = WordsValue(numbers[k]);
}

inline void FourValuesByWords(const NumberParts (&parts)[4], double (&v)[4]) {
  const GatheredWords numbers[4] = {GatherWords(parts[0]), GatherWords(parts[1]),
                                    GatherWords(parts[2]), GatherWords(parts[3])};
  FourValuesByWords(numbers, v);
}

// The same, as fast as the machine allows: with SSE2 the two runs of a number side by side in
// one register, their digits combined in pairs and fours as soon as they are read.
#if defined(__SSE2__)
struct GatheredNumber {
  __m128i fours;   // the whole part's and the fraction's digits combined in fours
  double tens;     // 10^places
  double divisor;  // the same, negative for a negative number
};

inline GatheredNumber Gather(const NumberParts& n) {
  using namespace digit_runs;
  const __m128i low = _mm_set1_epi16(0x00FF);
  const __m128i ten = _mm_set1_epi16(10);
  const __m128i hundred = _mm_set1_epi32(100 | (1 << 16));
  const __m128i x = _mm_set_epi64x(static_cast<long long>(TopDigits(n.fraction, n.places)),
                                   static_cast<long long>(TopDigits(n.whole, n.wholeDigits)));
  const __m128i pairs =
      _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(x, low), ten), _mm_srli_epi16(x, 8));
  const unsigned places = n.places & 15;
  return {_mm_madd_epi16(pairs, hundred), kDivisors[0][places],
          kDivisors[n.negative ? 1 : 0][places]};
}

inline void FourValues(const GatheredNumber (&numbers)[4], double* v) {
  // The fours of two numbers combined in eights, four runs at a time. Then in doubles:
  // whole * 10^places + fraction is m exactly (below 10^15), divided as PartsValue does, by the
  // divisor that carries the sign.
  const __m128i tenThousand = _mm_set1_epi32(10000 | (1 << 16));
  for (int h = 0; h < 2; ++h) {
    const GatheredNumber& a = numbers[2 * h];
    const GatheredNumber& b = numbers[2 * h + 1];
    // Whole a, fraction a, whole b, fraction b; then wholes and fractions side by side.
    const __m128i runs = _mm_madd_epi16(_mm_packs_epi32(a.fours, b.fours), tenThousand);
    const __m128i sorted = _mm_shuffle_epi32(runs, _MM_SHUFFLE(3, 1, 2, 0));
    const __m128d wholes = _mm_cvtepi32_pd(sorted);
    const __m128d fractions = _mm_cvtepi32_pd(_mm_srli_si128(sorted, 8));
    const __m128d tens = _mm_set_pd(b.tens, a.tens);
    const __m128d divisors = _mm_set_pd(b.divisor, a.divisor);
    const __m128d m = _mm_add_pd(_mm_mul_pd(wholes, tens), fractions);
    _mm_storeu_pd(v + 2 * h, _mm_div_pd(m, divisors));
  }
}
#else
using GatheredNumber = GatheredWords;

inline GatheredNumber Gather(const NumberParts& n) {
  return GatherWords(n);
}

inline void FourValues(const GatheredNumber (&numbers)[4], double* v) {
  FourValuesByWords(numbers, v);
}
#endif

// The four numbers of known parts so.
inline void FourValues(const NumberParts (&parts)[4], double (&v)[4]) {
  const GatheredNumber numbers[4] = {Gather(parts[0]), Gather(parts[1]), Gather(parts[2]),
                                     Gather(parts[3])};
  FourValues(numbers, v);
}

}  // namespace JwwGaibu::detail

#endif  // TEMPFILE_DIGITRUNS_H
