#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <memory>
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
  // Gives the descriptor up without closing it.
  void Release() { fd_ = -1; }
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

// The digits of n in base 36, for short names.
std::string Base36(unsigned long n) {
  std::string digits;
  do {
    digits.insert(digits.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[n % 36]);
    n /= 36;
  } while (n != 0);
  return digits;
}

// A name beside target that no other writer uses, from the process id and a counter of this
// process: target's own name with ".tmp" and the tag appended; or, where that name would be too
// long for the system, a short name of its own in the same folder (".tmp" and the tag), no longer
// than most targets' names.
std::string TemporaryName(const std::string& target, bool shortName) {
  static std::atomic<unsigned long> counter{0};
  const std::string tag =
      Base36(static_cast<unsigned long>(::getpid())) + "." + Base36(counter.fetch_add(1));
  if (!shortName) return target + ".tmp" + tag;
  const std::size_t slash = target.rfind('/');
  return (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + ".tmp" + tag;
}

// Creates a temporary file beside target (see TemporaryName) with the given mode; its descriptor,
// or -1 when none can be made (a folder that refuses new files, a full disk, an injected fault).
int CreateTemporary(const std::string& target, mode_t mode, std::string& temporary) {
  bool shortName = false;
  // A name left over by an earlier process of the same id is passed over.
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (detail::WriteFaultInjected(WriteStep::Open)) return -1;
    temporary = TemporaryName(target, shortName);
    const int fd = OpenRetrying(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) return fd;
    if (errno == ENAMETOOLONG && !shortName) {
      shortName = true;
    } else if (errno != EEXIST) {
      return -1;
    }
  }
  return -1;
}

// Gives the new file of fd the owner, group and permissions of the file it replaces, as far as
// the process may. When the group cannot be kept, the group gets no more than everyone else had:
// the file never becomes readable by people whom the old one kept out.
void KeepOwnerAndMode(int fd, const struct stat& old) {
  struct stat now;
  if (::fstat(fd, &now) != 0) return;
  if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
    // Not the process's to give away: then at least the group, where the process belongs to it.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 &&
        ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
      // The group is the process's own; the rights below take account of that.
    }
    if (::fstat(fd, &now) != 0) return;
  }
  mode_t mode = old.st_mode & 0777;
  if (now.st_gid != old.st_gid) mode = (mode & 0707) | ((mode & 07) << 3);
  if (::fchmod(fd, mode) != 0) {
    // The new file keeps the owner's rights alone: no one else gains any.
  }
}

// An empty path names no file, and one with a NUL inside cannot be given to the system whole: the
// system would take only the part before the NUL, another file.
bool Unusable(const std::u16string& path) {
  return path.empty() || path.find(u'\0') != std::u16string::npos;
}

}  // namespace

namespace {

// A descriptor read with pread, up to limit (the first hole, or no limit).
class DescriptorReader final : public FileReader {
 public:
  DescriptorReader(int fd, std::size_t size, std::size_t limit)
      : fd_(fd), size_(size), limit_(limit) {}
  ~DescriptorReader() override { ::close(fd_); }
  DescriptorReader(const DescriptorReader&) = delete;
  DescriptorReader& operator=(const DescriptorReader&) = delete;

  std::size_t size() const override { return size_; }
  long long ReadAt(std::size_t offset, char* p, std::size_t n) const override {
    if (offset >= limit_) return 0;
    n = std::min({n, kChunk, limit_ - offset});
    for (;;) {
      const ssize_t got = ::pread(fd_, p, n, static_cast<off_t>(offset));
      if (got >= 0) return got;
      if (errno != EINTR) return -1;
    }
  }

 private:
  int fd_;
  std::size_t size_;
  std::size_t limit_;
};

}  // namespace

std::unique_ptr<FileReader> OpenFileReader(const std::u16string& path, Reach reach) {
  if (Unusable(path)) return nullptr;
  try {
    // O_NONBLOCK keeps a pipe from blocking the open; such files are refused below anyway.
    FileDescriptor file(
        OpenRetrying(detail::Utf16ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0) return nullptr;
    struct stat info;
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    std::size_t size = info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
    // The end of what is read: the first hole, when asked and the file has one before its end.
    std::size_t limit = static_cast<std::size_t>(-1);
    if (reach == Reach::UpToHole && size > 0) {
      const off_t hole = ::lseek(file.get(), 0, SEEK_HOLE);
      if (hole >= 0 && static_cast<std::size_t>(hole) < size) {
        limit = static_cast<std::size_t>(hole);
        size = limit;
      }
    }
    auto reader = std::make_unique<DescriptorReader>(file.get(), size, limit);
    file.Release();
    return reader;
  } catch (const std::exception&) {
    return nullptr;
  }
}

namespace {

// The last resort of a write whose temporary file cannot be made: path itself is truncated,
// written and flushed. A failure then leaves no torn file: the file is removed, or emptied where
// the folder refuses that too. Only a regular file is written so (never a device or a pipe).
bool WriteInPlace(const std::string& target, ByteSource& source) {
  if (detail::WriteFaultInjected(WriteStep::OpenInPlace)) return false;
  FileDescriptor file(
      OpenRetrying(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666));
  if (file.get() < 0) return false;
  struct stat info;
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  bool ok = ::ftruncate(file.get(), 0) == 0 && WriteAll(file.get(), source) && SyncFile(file.get());
  const bool closeFault = detail::WriteFaultInjected(WriteStep::Close);
  if (!ok) {
    if (::unlink(target.c_str()) != 0 && ::ftruncate(file.get(), 0) != 0) {
      // Neither removed nor emptied: nothing more can be done about it here.
    }
    file.Close();
    return false;
  }
  ok = file.Close() && !closeFault;
  if (!ok && ::unlink(target.c_str()) != 0) {
    const int again = OpenRetrying(target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_TRUNC);
    if (again >= 0) ::close(again);
  }
  return ok;
}

}  // namespace

bool WriteFileAtomically(const std::u16string& path, ByteSource& source, Durability durability,
                         Fallback fallback) {
  if (Unusable(path)) return false;
  std::string temporary;
  bool created = false;  // whether temporary names our own file, to be removed on failure
  try {
    const std::string target = detail::Utf16ToUtf8(path);
    // A file replaced keeps its owner and permissions; until they are given to it, the new one
    // is the owner's alone.
    struct stat old;
    const bool replacing = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    const int fd = CreateTemporary(target, replacing ? 0600 : 0666, temporary);
    if (fd < 0) return fallback == Fallback::InPlace && WriteInPlace(target, source);
    created = true;
    FileDescriptor file(fd);
    if (replacing) KeepOwnerAndMode(file.get(), old);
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

bool IsReadOnly(const std::u16string& path) {
  if (Unusable(path)) return false;
  try {
    struct stat info;
    return ::stat(detail::Utf16ToUtf8(path).c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           (info.st_mode & 0222) == 0;
  } catch (const std::exception&) {
    return false;
  }
}

bool FileExistsChecked(const std::u16string& path) {
  if (Unusable(path)) return false;
  struct stat info;
  return ::stat(detail::Utf16ToUtf8(path).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool FileExists(const std::u16string& path) {
  try {
    return FileExistsChecked(path);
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
