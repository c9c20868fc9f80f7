#ifndef TESTS_UNIT_TESTSUPPORT_H
#define TESTS_UNIT_TESTSUPPORT_H

// Shared helpers of the unit tests: UTF-8 <-> UTF-16, the bytes of a file, a file read from
// memory.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/FileSystem.h"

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

// A file of the given bytes (which must outlive it) that gives at most most bytes a read, and
// fails every read from offset failAt on.
class BytesReader final : public platform::FileReader {
 public:
  explicit BytesReader(std::string_view bytes, std::size_t most = std::string::npos,
                       std::size_t failAt = std::string::npos)
      : bytes_(bytes), most_(most), failAt_(failAt) {}
  std::size_t size() const override { return bytes_.size(); }
  long long ReadAt(std::size_t offset, char* p, std::size_t n) const override {
    if (offset >= failAt_) return -1;
    if (offset >= bytes_.size()) return 0;
    n = std::min({n, most_, bytes_.size() - offset});
    std::memcpy(p, bytes_.data() + offset, n);
    return static_cast<long long>(n);
  }

 private:
  std::string_view bytes_;
  std::size_t most_;
  std::size_t failAt_;
};

}  // namespace test_support

// GoogleTest (1.11 on) prints std::u16string itself in failure messages, as u"..." with the
// code units outside ASCII escaped; a PrintTo of our own would be ambiguous with its overload.

#endif  // TESTS_UNIT_TESTSUPPORT_H
