#ifndef PLATFORM_UTF_H
#define PLATFORM_UTF_H

// UTF-8 and UTF-16 conversions and the ASCII fast paths that every decoder and encoder of
// platform/ shares. Internal to platform/ (and its tests). Nothing here allocates beyond the
// growth of the output string, and nothing throws except std::bad_alloc from that growth.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::detail {

inline bool IsHighSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
inline bool IsLowSurrogate(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// The number of leading bytes of p[0..n) below 0x80, checked eight bytes at a time.
inline std::size_t AsciiPrefixLength(const char* p, std::size_t n) {
  std::size_t i = 0;
  for (; n - i >= 8; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    if (word & 0x8080808080808080u) break;
  }
  while (i < n && static_cast<unsigned char>(p[i]) < 0x80) ++i;
  return i;
}

// The number of leading code units of p[0..n) below 0x80, checked four units at a time.
inline std::size_t AsciiPrefixLength(const char16_t* p, std::size_t n) {
  std::size_t i = 0;
  for (; n - i >= 4; i += 4) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    if (word & 0xFF80FF80FF80FF80u) break;
  }
  while (i < n && p[i] < 0x80) ++i;
  return i;
}

// Widens the leading bytes of p[0..n) below 0x80 to out (room for n units) in one pass, sixteen
// or eight bytes at a time; returns how many there were.
inline std::size_t WidenAsciiPrefix(const char* p, std::size_t n, char16_t* out) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time where the processor has the instructions: each interleaved with
  // zeros.
  for (; n - i >= 16; i += 16) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    if (_mm_movemask_epi8(b) != 0) break;
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(b, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(b, zero));
  }
#endif
  for (; n - i >= 8; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    if (word & 0x8080808080808080u) break;
    for (std::size_t k = 0; k < 8; ++k) out[i + k] = static_cast<unsigned char>(p[i + k]);
  }
  for (; i < n && static_cast<unsigned char>(p[i]) < 0x80; ++i) {
    out[i] = static_cast<unsigned char>(p[i]);
  }
  return i;
}

// Widens the ASCII bytes p[0..n) to out[0..n).
inline void WidenAscii(const char* p, std::size_t n, char16_t* out) {
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(p[i]);
}

// Narrows the ASCII code units p[0..n) to out[0..n).
inline void NarrowAscii(const char16_t* p, std::size_t n, char* out) {
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<char>(p[i]);
}

// Appends the UTF-16 form of the UTF-8 bytes to out. Each maximal ill-formed subsequence (a stray
// continuation byte, a byte that never starts a character, an overlong form, an encoded surrogate,
// a value above U+10FFFF, a sequence cut short) becomes one U+FFFD, and decoding goes on after it.
void AppendUtf8Decoded(std::u16string& out, std::string_view bytes);

// Appends the UTF-8 form of the UTF-16 text to out; a lone surrogate becomes U+FFFD (EF BF BD).
void AppendUtf8Encoded(std::string& out, std::u16string_view text);

inline std::u16string Utf8ToUtf16(std::string_view bytes) {
  std::u16string out;
  AppendUtf8Decoded(out, bytes);
  return out;
}

inline std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  AppendUtf8Encoded(out, text);
  return out;
}

}  // namespace platform::detail

#endif  // PLATFORM_UTF_H
