#include <array>
#include <string>

#include <windows.h>

#include "platform/LegacyCodePage.h"
#include "platform/Utf.h"

// The system's ANSI code page (CP_ACP) through MultiByteToWideChar and WideCharToMultiByte. The
// callers hand over only the non-ASCII runs of a text. A run converts in one call when it is clean;
// otherwise it goes again character by character, so that the replacement policy is the same as on
// the other systems whatever this Windows version makes of bad input: an undecodable byte (a lead
// byte cut off at the end, a lead byte with no valid trail byte) becomes U+FFFD and decoding goes
// on with the next byte; a character that the code page cannot hold (a surrogate pair counts as one
// character, a lone surrogate too) becomes one "?", with no best-fit look-alikes.
//
// Windows' code page 932 gives the five single bytes that Shift_JIS leaves unassigned (0x80, 0xA0,
// 0xFD to 0xFF) meanings of its own (U+0080 and U+F8F0 to U+F8F3) that other systems do not know
// and Wine knows only in part. They count as undecodable here, and those characters as not in the
// code page, so that a file reads and writes the same on every system.

namespace platform::detail {
namespace {

constexpr UINT kShiftJis = 932;

UINT AnsiCodePage() {
  static const UINT codePage = GetACP();
  return codePage;
}

// Whether b starts a double-byte character of the ANSI code page.
bool IsLeadByte(char b) {
  static const std::array<bool, 256> lead = [] {
    std::array<bool, 256> table{};
    CPINFO info;
    if (GetCPInfo(CP_ACP, &info) && info.MaxCharSize == 2) {
      for (int r = 0; r + 1 < MAX_LEADBYTES && (info.LeadByte[r] | info.LeadByte[r + 1]); r += 2) {
        for (int c = info.LeadByte[r]; c <= info.LeadByte[r + 1]; ++c) table[c] = true;
      }
    }
    return table;
  }();
  return lead[static_cast<unsigned char>(b)];
}

// Whether the single byte b is one that code page 932 leaves unassigned.
bool IsUnassignedByte(char b) {
  const auto u = static_cast<unsigned char>(b);
  return AnsiCodePage() == kShiftJis && (u == 0x80 || u == 0xA0 || u >= 0xFD);
}

// Whether c is a character that only Windows' code page 932 holds (see above).
bool IsWindowsOnlyCharacter(char16_t c) {
  return AnsiCodePage() == kShiftJis && (c == 0x80 || (c >= 0xF8F0 && c <= 0xF8F3));
}

// The length of the next character at bytes[i]: two for a lead byte with a byte after it.
std::size_t CharacterLength(std::string_view bytes, std::size_t i) {
  return IsLeadByte(bytes[i]) && i + 1 < bytes.size() ? 2 : 1;
}

// Whether every character of bytes may go to the converter at once: no lead byte cut off at the
// end, no unassigned byte.
bool IsCleanRun(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::size_t length = CharacterLength(bytes, i);
    if (length == 1 && (IsLeadByte(bytes[i]) || IsUnassignedByte(bytes[i]))) return false;
    i += length;
  }
  return true;
}

bool IsCleanText(std::u16string_view text) {
  for (const char16_t c : text) {
    if (IsWindowsOnlyCharacter(c)) return false;
  }
  return true;
}

// Appends the decoding of bytes[0..n) to out; false (with out unchanged) when the system reports
// an invalid sequence.
bool DecodeStrict(std::u16string& out, const char* bytes, int n) {
  if (n == 0) return true;
  const int units = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes, n, nullptr, 0);
  if (units <= 0) return false;
  const std::size_t w = out.size();
  out.resize(w + static_cast<std::size_t>(units));
  const int written = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes, n,
                                          reinterpret_cast<wchar_t*>(out.data() + w), units);
  if (written <= 0) {
    out.resize(w);
    return false;
  }
  out.resize(w + static_cast<std::size_t>(written));
  return true;
}

// Appends the encoding of text[0..n) to out; false (with out unchanged) when a character has no
// exact form in the code page. When the ANSI code page is UTF-8 (a system option), the converter
// takes neither a default character nor the best-fit flag, and refuses lone surrogates instead.
bool EncodeStrict(std::string& out, const char16_t* text, int n) {
  if (n == 0) return true;
  const wchar_t* wide = reinterpret_cast<const wchar_t*>(text);
  const bool utf8 = AnsiCodePage() == CP_UTF8;
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  const char* defaultChar = utf8 ? nullptr : "?";
  BOOL usedDefault = FALSE;
  BOOL* usedDefaultOut = utf8 ? nullptr : &usedDefault;
  const int bytes =
      WideCharToMultiByte(CP_ACP, flags, wide, n, nullptr, 0, defaultChar, usedDefaultOut);
  if (bytes <= 0 || usedDefault) return false;
  const std::size_t w = out.size();
  out.resize(w + static_cast<std::size_t>(bytes));
  const int written = WideCharToMultiByte(CP_ACP, flags, wide, n, out.data() + w, bytes,
                                          defaultChar, usedDefaultOut);
  if (written <= 0 || usedDefault) {
    out.resize(w);
    return false;
  }
  out.resize(w + static_cast<std::size_t>(written));
  return true;
}

}  // namespace

// The system's conversion functions keep no state between calls: there is nothing to hold.
LegacyConverters::~LegacyConverters() = default;

void AppendDecodedLegacy(LegacyConverters&, std::u16string& out, std::string_view bytes) {
  constexpr std::size_t kMaxCall = std::size_t{1} << 30;  // the converter counts in int
  if (bytes.size() < kMaxCall && IsCleanRun(bytes) &&
      DecodeStrict(out, bytes.data(), static_cast<int>(bytes.size()))) {
    return;
  }
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::size_t length = CharacterLength(bytes, i);
    const bool usable = length == 2 || (!IsLeadByte(bytes[i]) && !IsUnassignedByte(bytes[i]));
    if (usable && DecodeStrict(out, bytes.data() + i, static_cast<int>(length))) {
      i += length;
    } else {
      out.push_back(u'\xFFFD');
      ++i;  // the byte after a bad lead byte may start a character of its own
    }
  }
}

void AppendEncodedLegacy(LegacyConverters&, std::string& out, std::u16string_view text) {
  constexpr std::size_t kMaxCall = std::size_t{1} << 29;
  if (text.size() < kMaxCall && IsCleanText(text) &&
      EncodeStrict(out, text.data(), static_cast<int>(text.size()))) {
    return;
  }
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t length =
        IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]) ? 2 : 1;
    if (IsWindowsOnlyCharacter(text[i]) ||
        !EncodeStrict(out, text.data() + i, static_cast<int>(length))) {
      out.push_back('?');
    }
    i += length;
  }
}

}  // namespace platform::detail
