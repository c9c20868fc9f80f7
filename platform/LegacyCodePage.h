#ifndef PLATFORM_LEGACYCODEPAGE_H
#define PLATFORM_LEGACYCODEPAGE_H

// The legacy (ANSI) code page of files without a byte-order mark: the system's ANSI code page on
// Windows, code page 932 elsewhere. Internal to platform/; TextFile is its only user.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform::detail {

// The system's converters for the runs of one text, had at the first run that needs one and
// given back at the end: a text of many runs takes them once rather than for every run. Not for
// use by several threads at once.
class LegacyConverters {
 public:
  LegacyConverters() = default;
  ~LegacyConverters();
  LegacyConverters(const LegacyConverters&) = delete;
  LegacyConverters& operator=(const LegacyConverters&) = delete;

 private:
  friend struct LegacyConvertersAccess;
  void* decoder_ = nullptr;  // the system's converter of each direction, where it has one
  void* encoder_ = nullptr;
  bool hasDecoder_ = false;  // taken (and to be given back)
  bool hasEncoder_ = false;
  // Where the system's decoder is a call of some cost for each run: the characters that it
  // decoded, each on its own, kept for the runs after (made at the first run).
  std::unique_ptr<std::uint32_t[]> decoded_;
};

// Appends the decoding of bytes to out; undecodable bytes become U+FFFD.
void AppendDecodedLegacy(LegacyConverters& converters, std::u16string& out, std::string_view bytes);

// Appends the encoding of text to out; a character the code page cannot hold becomes "?".
void AppendEncodedLegacy(LegacyConverters& converters, std::string& out, std::u16string_view text);

}  // namespace platform::detail

#endif  // PLATFORM_LEGACYCODEPAGE_H
