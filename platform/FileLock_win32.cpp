#include <exception>
#include <string>
#include <thread>
#include <utility>

#include <windows.h>

#include "platform/FileLock.h"

// Windows: the lock file opened with no sharing at all, to be deleted when closed. Another open
// fails with a sharing violation while the lock is held (or is refused while the file is being
// deleted), and is tried again after a pause.

namespace platform {
namespace {

// The pause between two tries while another holds the lock.
constexpr std::chrono::milliseconds kPause{5};

}  // namespace

FileLock FileLock::Acquire(const std::u16string& path, std::chrono::milliseconds wait) {
  if (path.empty() || path.find(u'\0') != std::u16string::npos) return FileLock();
  try {
    const std::wstring name(path.begin(), path.end());
    const auto deadline = std::chrono::steady_clock::now() + wait;
    int refusedWithoutFile = 0;
    for (;;) {
      const HANDLE handle =
          CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
      if (handle != INVALID_HANDLE_VALUE) {
        return FileLock(reinterpret_cast<std::intptr_t>(handle), std::string());
      }
      const DWORD error = GetLastError();
      if (error == ERROR_ACCESS_DENIED &&
          GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES) {
        // No lock file, and none may be made: a folder that refuses new files (tried a few times,
        // for a file deleted by its holder just now looks the same for a moment).
        if (++refusedWithoutFile > 3) return FileLock();
        continue;
      }
      if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED &&
          error != ERROR_LOCK_VIOLATION) {
        return FileLock();
      }
      if (std::chrono::steady_clock::now() >= deadline) return FileLock();
      std::this_thread::sleep_for(kPause);
    }
  } catch (const std::exception&) {
    return FileLock();
  }
}

void FileLock::Release() {
  if (!held()) return;
  const HANDLE handle = reinterpret_cast<HANDLE>(handle_);
  handle_ = kNone;
  CloseHandle(handle);  // deletes the lock file
}

}  // namespace platform
