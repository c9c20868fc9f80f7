#ifndef TESTS_UNIT_TESTSUPPORT_H
#define TESTS_UNIT_TESTSUPPORT_H

// Shared helpers of the unit tests: readable printing of UTF-16 texts, UTF-8 <-> UTF-16.

#include <ostream>
#include <string>
#include <string_view>

namespace test_support {

// UTF-8 to UTF-16 (valid input only; for test literals).
std::u16string U16(std::string_view utf8);
// UTF-16 to UTF-8; lone surrogates become U+FFFD.
std::string U8(std::u16string_view utf16);

}  // namespace test_support

namespace std {
// GoogleTest prints std::u16string through this in failure messages.
void PrintTo(const u16string& s, ostream* os);
}  // namespace std

#endif  // TESTS_UNIT_TESTSUPPORT_H
