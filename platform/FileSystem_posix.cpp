#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileSystem.h"
#include "platform/FileSystemDetail.h"
#include "platform/Memory.h"
#include "platform/Utf.h"

// POSIX files. Paths are UTF-16 texts turned into UTF-8 (a lone surrogate becomes U+FFFD).

namespace platform {
namespace {

// The largest read or write asked of the system at once (Linux moves at most about 2 GiB a call).
constexpr std::size_t kChunk = std::size_t{1} << 30;

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  // Closes the descriptor; false when the system reports a failure. EINTR is no failure: Linux
  // has released the descriptor then, and the data were flushed before.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 || errno == EINTR;
  }

 private:
  int fd_;
};

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    if (detail::WriteFaultInjected(WriteStep::Write)) {
      errno = EIO;
      return false;
    }
    const std::size_t want = std::min(bytes.size() - done, kChunk);
    const ssize_t written = ::write(fd, bytes.data() + done, want);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(written);  // a short write goes on with the rest
  }
  return true;
}

// Writes every piece of source in its order.
bool WriteAll(int fd, ByteSource& source) {
  std::string_view piece;
  while (source.Next(piece)) {
    if (!WriteAll(fd, piece)) return false;
  }
  return true;
}

bool SyncFile(int fd) {
  if (detail::WriteFaultInjected(WriteStep::Sync)) return false;
  int result;
  do {
    result = ::fsync(fd);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

// A name beside target that no other writer uses: the process id and a counter of this process.
std::string TemporaryName(const std::string& target) {
  static std::atomic<unsigned long> counter{0};
  return target + ".tmp" + std::to_string(static_cast<long>(::getpid())) + "." +
         std::to_string(counter.fetch_add(1));
}

// An empty path names no file, and one with a NUL inside cannot be given to the system whole: the
// system would take only the part before the NUL, another file.
bool Unusable(const std::u16string& path) {
  return path.empty() || path.find(u'\0') != std::u16string::npos;
}

}  // namespace

std::optional<FileBytes> ReadFileBytes(const std::u16string& path, unsigned threads) {
  if (Unusable(path)) return std::nullopt;
  try {
    // O_NONBLOCK keeps a pipe from blocking the open; such files are refused below anyway.
    FileDescriptor file(
        OpenRetrying(detail::Utf16ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0) return std::nullopt;
    struct stat info;
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    const int fd = file.get();
    const auto readAt = [fd](std::size_t offset, char* p, std::size_t n) -> long long {
      for (;;) {
        const ssize_t got = ::pread(fd, p, std::min(n, kChunk), static_cast<off_t>(offset));
        if (got >= 0) return got;
        if (errno != EINTR) return -1;
      }
    };
    return detail::ReadOpenFile(info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0,
                                threads, readAt);
  } catch (const std::exception&) {
    return std::nullopt;  // a file too large for memory
  }
}

bool WriteFileAtomically(const std::u16string& path, ByteSource& source, Durability durability) {
  if (Unusable(path)) return false;
  std::string temporary;
  bool created = false;  // whether temporary names our own file, to be removed on failure
  try {
    const std::string target = detail::Utf16ToUtf8(path);
    int fd = -1;
    // A name left over by an earlier process of the same id is passed over.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      if (detail::WriteFaultInjected(WriteStep::Open)) return false;
      temporary = TemporaryName(target);
      fd = OpenRetrying(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    created = true;
    FileDescriptor file(fd);
    bool ok = WriteAll(file.get(), source) &&
              (durability == Durability::ProcessSafe || SyncFile(file.get()));
    const bool closeFault = detail::WriteFaultInjected(WriteStep::Close);
    ok = file.Close() && !closeFault && ok;
    if (ok && detail::WriteFaultInjected(WriteStep::Rename)) ok = false;
    if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
  } catch (const std::exception&) {
    if (created) ::unlink(temporary.c_str());
    return false;
  }
}

bool FileExists(const std::u16string& path) {
  if (Unusable(path)) return false;
  try {
    struct stat info;
    return ::stat(detail::Utf16ToUtf8(path).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
  } catch (const std::exception&) {
    return false;
  }
}

bool DeleteFile(const std::u16string& path) {
  if (Unusable(path)) return false;
  try {
    const std::string name = detail::Utf16ToUtf8(path);
    // A folder is never deleted; a symbolic link is, not its target.
    struct stat info;
    if (::lstat(name.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
    return ::unlink(name.c_str()) == 0;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace platform
