#include "platform/Utf.h"

namespace platform::detail {

void AppendUtf8Decoded(std::u16string& out, std::string_view bytes) {
  // UTF-8 never needs more code units than it has bytes (a four-byte character gives a surrogate
  // pair, an ill-formed byte at most one U+FFFD), so the output is sized once and cut at the end.
  const std::size_t start = out.size();
  out.resize(start + bytes.size());
  char16_t* const base = out.data();
  char16_t* o = base + start;
  const char* const data = bytes.data();
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const std::size_t ascii = AsciiPrefixLength(data + i, n - i);
    WidenAscii(data + i, ascii, o);
    o += ascii;
    i += ascii;
    if (i == n) break;

    const unsigned lead = static_cast<unsigned char>(data[i]);
    ++i;
    int more = 0;
    char32_t cp = 0;
    // The allowed range of the second byte narrows after E0, ED, F0 and F4: that is what rules out
    // overlong forms, surrogates and values above U+10FFFF.
    unsigned lo = 0x80, hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      more = 1;
      cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      more = 2;
      cp = lead & 0x0F;
      if (lead == 0xE0) lo = 0xA0;
      if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      more = 3;
      cp = lead & 0x07;
      if (lead == 0xF0) lo = 0x90;
      if (lead == 0xF4) hi = 0x8F;
    } else {
      *o++ = 0xFFFD;
      continue;
    }
    bool complete = true;
    for (int k = 0; k < more; ++k) {
      const unsigned b = i < n ? static_cast<unsigned char>(data[i]) : 0u;
      if (i == n || b < lo || b > hi) {
        complete = false;  // the bytes so far are one ill-formed subsequence; b starts afresh
        break;
      }
      cp = (cp << 6) | (b & 0x3F);
      lo = 0x80;
      hi = 0xBF;
      ++i;
    }
    if (!complete) {
      *o++ = 0xFFFD;
    } else if (cp >= 0x10000) {
      cp -= 0x10000;
      *o++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *o++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      *o++ = static_cast<char16_t>(cp);
    }
  }
  out.resize(static_cast<std::size_t>(o - base));
}

void AppendUtf8Encoded(std::string& out, std::u16string_view text) {
  // Two passes: count the bytes, size the output once, then write.
  const std::size_t n = text.size();
  std::size_t length = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t c = text[i];
    if (c < 0x80) {
      length += 1;
    } else if (c < 0x800) {
      length += 2;
    } else if (IsHighSurrogate(c) && i + 1 < n && IsLowSurrogate(text[i + 1])) {
      length += 4;
      ++i;
    } else {
      length += 3;  // lone surrogates too, as U+FFFD
    }
  }
  const std::size_t start = out.size();
  out.resize(start + length);
  char* o = out.data() + start;
  std::size_t i = 0;
  while (i < n) {
    const std::size_t ascii = AsciiPrefixLength(text.data() + i, n - i);
    NarrowAscii(text.data() + i, ascii, o);
    o += ascii;
    i += ascii;
    if (i == n) break;
    char32_t cp = text[i++];
    if (IsHighSurrogate(static_cast<char16_t>(cp)) && i < n && IsLowSurrogate(text[i])) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i++] - 0xDC00u);
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x800) {
      *o++ = static_cast<char>(0xC0 | (cp >> 6));
      *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      *o++ = static_cast<char>(0xE0 | (cp >> 12));
      *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      *o++ = static_cast<char>(0xF0 | (cp >> 18));
      *o++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
}

}  // namespace platform::detail
