#ifndef TEMPFILE_BYTEMASKS_H
#define TEMPFILE_BYTEMASKS_H

// The classes of up to 64 bytes at once, as bit masks: where the digits, the points and the minus
// signs of a line of numbers stand. Internal to the library (the reading of plain lines and the
// tests). On x86-64 the masks are made with SSE2, which every such processor has; elsewhere a word
// at a time, with the same result.

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace JwwGaibu::detail {

// The high bit of each of the eight bytes of w that is no digit: a byte is no digit when its low
// seven bits, less '0', reach 10 (the addition sets its high bit then and never carries into the
// next byte) or its own high bit is set.
inline std::uint64_t NonDigitBytes(std::uint64_t w) {
  const std::uint64_t y = w ^ 0x3030303030303030u;
  return (((y & 0x7F7F7F7F7F7F7F7Fu) + 0x7676767676767676u) | y) & 0x8080808080808080u;
}

// Bit i of each mask stands for byte i of those classified; the bits beyond them are clear.
struct ByteMasks {
  std::uint64_t digits = 0;   // '0' to '9'
  std::uint64_t points = 0;   // '.'
  std::uint64_t minuses = 0;  // '-'
};

// The bytes that may be classified at once: 16 to 64, in steps of 16.
template <std::size_t kBytes>
inline constexpr bool kClassifiable = kBytes >= 16 && kBytes <= 64 && kBytes % 16 == 0;

// The masks of the kBytes bytes at p (all of which must be readable), eight bytes at a time.
template <std::size_t kBytes = 64>
inline ByteMasks ClassifyBytesByWords(const char* p) {
  static_assert(kClassifiable<kBytes>);
  // A byte's high bit set where it is not the byte b (its bits differ somewhere), gathered for
  // eight bytes into eight bits: byte i to bit 56 + i of the product, without a carry (every bit
  // that the multiplication adds up has a place of its own).
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
  constexpr std::uint64_t kHigh = 0x8080808080808080u;
  const auto gather = [](std::uint64_t high) { return ((high >> 7) * 0x0102040810204080u) >> 56; };
  const auto other = [](std::uint64_t w, std::uint64_t b) {
    const std::uint64_t x = w ^ b;
    return (((x & kLow7) + kLow7) | x) & kHigh;
  };
  ByteMasks m;
  for (std::size_t k = 0; k < kBytes / 8; ++k) {
    std::uint64_t w;
    std::memcpy(&w, p + 8 * k, 8);
    const std::size_t at = 8 * k;
    m.digits |= (~gather(NonDigitBytes(w)) & 0xFFu) << at;
    m.points |= (~gather(other(w, 0x2E2E2E2E2E2E2E2Eu)) & 0xFFu) << at;
    m.minuses |= (~gather(other(w, 0x2D2D2D2D2D2D2D2Du)) & 0xFFu) << at;
  }
  return m;
}

// The masks of the kBytes bytes at p (all of which must be readable), as fast as the machine
// allows.
template <std::size_t kBytes = 64>
inline ByteMasks ClassifyBytes(const char* p) {
  static_assert(kClassifiable<kBytes>);
#if defined(__SSE2__)
  ByteMasks m;
  // Adding 0x80 - '0' moves the digits, and only them, to the lowest ten signed bytes.
  const __m128i toLowest = _mm_set1_epi8(static_cast<char>(0x80 - '0'));
  const __m128i aboveDigits = _mm_set1_epi8(static_cast<char>(0x80 + 10));
  const __m128i point = _mm_set1_epi8('.');
  const __m128i minus = _mm_set1_epi8('-');
  for (std::size_t k = 0; k < kBytes / 16; ++k) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    const __m128i digit = _mm_cmplt_epi8(_mm_add_epi8(c, toLowest), aboveDigits);
    const std::size_t at = 16 * k;
    const auto bits = [](__m128i x) {
      return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(x)));
    };
    m.digits |= bits(digit) << at;
    m.points |= bits(_mm_cmpeq_epi8(c, point)) << at;
    m.minuses |= bits(_mm_cmpeq_epi8(c, minus)) << at;
  }
  return m;
#else
  return ClassifyBytesByWords<kBytes>(p);
#endif
}

}  // namespace JwwGaibu::detail

#endif  // TEMPFILE_BYTEMASKS_H
