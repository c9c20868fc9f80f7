#ifndef TESTS_UNIT_TESTSUPPORT_H
#define TESTS_UNIT_TESTSUPPORT_H

// Shared helpers of the unit tests: UTF-8 <-> UTF-16, the bytes of a file.

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

namespace test_support {

// UTF-8 to UTF-16 (valid input only; for test literals).
std::u16string U16(std::string_view utf8);
// UTF-16 to UTF-8; lone surrogates become U+FFFD.
std::string U8(std::u16string_view utf16);

// The bytes of the file at path ("" when it cannot be read).
std::string ReadBytes(const std::filesystem::path& path);
// Creates or replaces the file at path with bytes.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

// A path in the system's temporary folder named after name and a token drawn once per process,
// so that test runs of several build trees at once never share a folder. Nothing is created.
std::filesystem::path ScratchPath(std::string_view name);

}  // namespace test_support

// GoogleTest (1.11 on) prints std::u16string itself in failure messages, as u"..." with the
// code units outside ASCII escaped; a PrintTo of our own would be ambiguous with its overload.

#endif  // TESTS_UNIT_TESTSUPPORT_H
