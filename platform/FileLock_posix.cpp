#include <cerrno>
#include <exception>
#include <string>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileLock.h"
#include "platform/Utf.h"

// POSIX: flock on the lock file. The holder removes the file before it lets go, so a waiter that
// opened the file before the removal may get the lock of a file no longer there, which keeps no
// one out: it checks that the file it locked is still the one at the path, and tries again if not.

namespace platform {
namespace {

// The pause between two tries while another holds the lock.
constexpr std::chrono::milliseconds kPause{5};

// Whether the file locked, whose status is locked (an open file's device and inode do not change),
// is still the one at path.
bool SameFile(const struct stat& locked, const std::string& path) {
  struct stat named;
  return ::stat(path.c_str(), &named) == 0 && locked.st_dev == named.st_dev &&
         locked.st_ino == named.st_ino;
}

int OpenLockFile(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  } while (fd < 0 && errno == EINTR);
  // A folder that refuses new files may still hold a lock file to share.
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  return fd;
}

}  // namespace

FileLock FileLock::Acquire(const std::u16string& path, std::chrono::milliseconds wait) {
  if (path.empty() || path.find(u'\0') != std::u16string::npos) return FileLock();
  try {
    // The name goes with the lock once it is taken, without a copy: nothing may then fail for
    // lack of memory and leave it held.
    std::string name = detail::Utf16ToUtf8(path);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
      const int fd = OpenLockFile(name);
      if (fd < 0) return FileLock();
      struct stat info;
      if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);  // a folder or a device under the lock file's name is no lock
        return FileLock();
      }
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        if (SameFile(info, name)) return FileLock(fd, std::move(name));
        ::close(fd);  // removed by the holder before: the next file at the path is the lock
        continue;
      }
      const int error = errno;
      ::close(fd);
      if (error != EWOULDBLOCK && error != EINTR) return FileLock();
      if (std::chrono::steady_clock::now() >= deadline) return FileLock();
      std::this_thread::sleep_for(kPause);
    }
  } catch (const std::exception&) {
    return FileLock();
  }
}

void FileLock::Release() {
  if (!held()) return;
  const int fd = static_cast<int>(handle_);
  handle_ = kNone;
  ::unlink(path_.c_str());
  ::close(fd);
}

}  // namespace platform
