#ifndef PLATFORM_FILELOCK_H
#define PLATFORM_FILELOCK_H

// An advisory lock that makes runs of the program in one folder take turns: a lock file, held
// exclusively (flock on POSIX, an open that shares nothing on Windows) and removed when let go.
// The system lets go of it when the process ends, however it ends, so no lock outlives its run.

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

namespace platform {

class FileLock {
 public:
  // A lock not held.
  FileLock() = default;
  ~FileLock() { Release(); }
  FileLock(FileLock&& other) noexcept { *this = std::move(other); }
  FileLock& operator=(FileLock&& other) noexcept {
    if (this != &other) {
      Release();
      handle_ = other.handle_;
      path_ = std::move(other.path_);
      other.handle_ = kNone;
    }
    return *this;
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Takes the lock of the lock file at path, creating the file when missing, and waits at most
  // wait while another process (or another FileLock) holds it. A lock not held when it cannot be
  // had: no lock file can be made there, or the wait ran out. The caller goes on without it then,
  // for a run that does its work unlocked is better than none.
  static FileLock Acquire(const std::u16string& path, std::chrono::milliseconds wait);

  bool held() const { return handle_ != kNone; }

  // Removes the lock file and lets go of the lock; nothing when it is not held.
  void Release();

 private:
  static constexpr std::intptr_t kNone = -1;
  FileLock(std::intptr_t handle, std::string path) : handle_(handle), path_(std::move(path)) {}

  std::intptr_t handle_ = kNone;  // the lock file's descriptor or handle
  // The lock file's name in the form the system's removal takes, so that letting go allocates
  // nothing; empty where closing the handle removes the file (Windows).
  std::string path_;
};

}  // namespace platform

#endif  // PLATFORM_FILELOCK_H
