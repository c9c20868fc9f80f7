#ifndef PLATFORM_LEGACYCODEPAGE_H
#define PLATFORM_LEGACYCODEPAGE_H

// The legacy (ANSI) code page of files without a byte-order mark: the system's ANSI code page on
// Windows, code page 932 elsewhere. Internal to platform/; TextFile is its only user.

#include <string>
#include <string_view>

namespace platform::detail {

// Appends the decoding of bytes to out; undecodable bytes become U+FFFD.
void AppendDecodedLegacy(std::u16string& out, std::string_view bytes);

// Appends the encoding of text to out; a character the code page cannot hold becomes "?".
void AppendEncodedLegacy(std::string& out, std::u16string_view text);

}  // namespace platform::detail

#endif  // PLATFORM_LEGACYCODEPAGE_H
