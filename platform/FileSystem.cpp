#include "platform/FileSystem.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Cores.h"
#include "platform/FileSystemDetail.h"
#include "platform/Memory.h"

namespace platform {
namespace {

std::function<bool(WriteStep)>& FaultHook() {
  static std::function<bool(WriteStep)> hook;
  return hook;
}

// All the bytes at once.
class WholeBytes final : public ByteSource {
 public:
  explicit WholeBytes(std::string_view bytes) : bytes_(bytes) {}
  bool Next(std::string_view& piece) override {
    if (done_ || bytes_.empty()) return false;
    piece = bytes_;
    done_ = true;
    return true;
  }

 private:
  std::string_view bytes_;
  bool done_ = false;
};

}  // namespace

bool WriteFileAtomically(const std::u16string& path, std::string_view bytes, Durability durability,
                         Fallback fallback) {
  WholeBytes source(bytes);
  return WriteFileAtomically(path, source, durability, fallback);
}

void SetWriteFaultHook(std::function<bool(WriteStep)> hook) {
  FaultHook() = std::move(hook);
}

namespace detail {

bool WriteFaultInjected(WriteStep step) {
  const std::function<bool(WriteStep)>& hook = FaultHook();
  return hook && hook(step);
}

}  // namespace detail
std::optional<FileBytes> ReadFileBytes(const std::u16string& path, unsigned threads, Reach reach) {
  try {
    const std::unique_ptr<FileReader> file = OpenFileReader(path, reach);
    if (!file) return std::nullopt;
    const FileReader& reader = *file;
    return detail::ReadOpenFile(reader.size(), threads,
                                [&reader](std::size_t offset, char* p, std::size_t n) {
                                  return reader.ReadAt(offset, p, n);
                                });
  } catch (const std::exception&) {
    return std::nullopt;  // a file too large for memory
  }
}

std::optional<std::string> ReadWholeFile(const std::u16string& path) {
  try {
    const std::optional<FileBytes> bytes = ReadFileBytes(path, 1);
    if (!bytes) return std::nullopt;
    return std::string(bytes->view());
  } catch (const std::exception&) {
    return std::nullopt;  // a file too large for memory
  }
}

namespace {

// Reads bytes [0, size) of a file into buffer, in up to threads ranges read at once, one of them
// on the calling thread. Returns the count of bytes read: size, or less when the file ended before
// (up to the end of the first range that came out short); -1 when a read failed.
long long ReadRanges(char* buffer, std::size_t size, unsigned threads,
                     const std::function<long long(std::size_t, char*, std::size_t)>& readAt) {
  // Ranges of at least 4 MiB: below that a thread costs more than it saves.
  constexpr std::size_t kLeastRange = std::size_t{4} << 20;
  std::size_t count =
      std::clamp<std::size_t>(size / kLeastRange, 1, std::max<std::size_t>(threads, 1));
  // The processors this process may use are asked only for a file large enough to share out.
  if (count > 1) count = std::min<std::size_t>(count, UsableCores());
  const std::size_t step = size / count;
  struct Range {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t got = 0;
    bool failed = false;
  };
  std::vector<Range> ranges(count);
  for (std::size_t k = 0; k < count; ++k) {
    ranges[k].begin = k * step;
    ranges[k].end = k + 1 == count ? size : (k + 1) * step;
  }
  const auto read = [&](Range& r) {
    while (r.begin + r.got < r.end) {
      const long long n =
          readAt(r.begin + r.got, buffer + r.begin + r.got, r.end - r.begin - r.got);
      if (n < 0) r.failed = true;
      if (n <= 0) return;
      r.got += static_cast<std::size_t>(n);
    }
  };
  std::vector<std::thread> helpers;
  std::size_t started = 1;  // ranges 1 to started - 1 have a thread of their own
  try {
    helpers.reserve(count - 1);
    for (; started < count; ++started) {
      helpers.emplace_back([&read, &ranges, started] { read(ranges[started]); });
    }
  } catch (const std::exception&) {
    // Fewer threads than ranges: this thread reads the rest.
  }
  read(ranges[0]);
  for (std::size_t k = started; k < count; ++k) read(ranges[k]);
  for (std::thread& t : helpers) t.join();
  long long total = 0;
  for (const Range& r : ranges) {
    if (r.failed) return -1;
  }
  for (const Range& r : ranges) {
    total += static_cast<long long>(r.got);
    if (r.begin + r.got < r.end) break;  // the file ended here
  }
  return total;
}

}  // namespace

namespace detail {

std::optional<FileBytes> ReadOpenFile(
    std::size_t size, unsigned threads,
    const std::function<long long(std::size_t, char*, std::size_t)>& readAt) {
  // Room for the whole file and one byte more, so that the end of a file of the size given is
  // seen by the next read. A large file goes into large pages where the system has them: fewer
  // faults while reading.
  std::size_t capacity = size > 0 ? size + 1 : 64 * 1024;
  std::unique_ptr<char[]> data = std::make_unique_for_overwrite<char[]>(capacity);
  AdviseLargeBuffer(data.get(), capacity);
  const long long ranges = ReadRanges(data.get(), size, threads, readAt);
  if (ranges < 0) return std::nullopt;
  std::size_t length = static_cast<std::size_t>(ranges);
  if (length < size) return FileBytes(std::move(data), length);  // the file shrank
  for (;;) {
    if (length == capacity) {
      std::unique_ptr<char[]> larger = std::make_unique_for_overwrite<char[]>(capacity * 2);
      std::memcpy(larger.get(), data.get(), length);
      data = std::move(larger);
      capacity *= 2;
    }
    const long long got = readAt(length, data.get() + length, capacity - length);
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    length += static_cast<std::size_t>(got);
  }
  return FileBytes(std::move(data), length);
}

}  // namespace detail

}  // namespace platform
