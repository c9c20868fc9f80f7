#include <algorithm>
#include <atomic>
#include <exception>
#include <optional>
#include <string>

#include <windows.h>

// <windows.h> makes DeleteFile a macro for DeleteFileW; ours is a function of its own.
#undef DeleteFile

#include "platform/FileSystem.h"
#include "platform/FileSystemDetail.h"

// Windows files through the wide-character API. A path is a UTF-16 text already, so it goes to the
// system as it stands; a path with a NUL in it names no file (the system would cut it there).

namespace platform {
namespace {

// The largest read or write asked of the system at once (the API counts in DWORD).
constexpr DWORD kChunk = DWORD{1} << 30;

// The path as the system takes it; nullopt for an empty path or one with a NUL.
std::optional<std::wstring> SystemPath(const std::u16string& path) {
  if (path.empty() || path.find(u'\0') != std::u16string::npos) return std::nullopt;
  return std::wstring(path.begin(), path.end());
}

class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (valid()) CloseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  // Gives the handle up without closing it.
  void Release() { handle_ = INVALID_HANDLE_VALUE; }
  // Closes the handle; false when the system reports a failure.
  bool Close() {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return CloseHandle(handle) != 0;
  }

 private:
  HANDLE handle_;
};

bool WriteAll(HANDLE file, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    if (detail::WriteFaultInjected(WriteStep::Write)) return false;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, kChunk));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data() + done, want, &written, nullptr) || written == 0) {
      return false;
    }
    done += written;  // a short write goes on with the rest
  }
  return true;
}

// Writes every piece of source in its order.
bool WriteAll(HANDLE file, ByteSource& source) {
  std::string_view piece;
  while (source.Next(piece)) {
    if (!WriteAll(file, piece)) return false;
  }
  return true;
}

bool SyncFile(HANDLE file) {
  if (detail::WriteFaultInjected(WriteStep::Sync)) return false;
  return FlushFileBuffers(file) != 0;
}

// Replaces target with temporary; a flushed write also waits until the move is on the disk. A
// scanner that has just opened the new file (an antivirus, the search indexer) makes the system
// refuse for a moment, so a refusal is tried again a few times.
bool ReplaceWith(const std::wstring& temporary, const std::wstring& target, Durability durability) {
  const DWORD flags = durability == Durability::Flushed
                          ? MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH
                          : MOVEFILE_REPLACE_EXISTING;
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExW(temporary.c_str(), target.c_str(), flags)) {
      return true;
    }
    const DWORD error = GetLastError();
    const bool transient = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
                           error == ERROR_ACCESS_DENIED;
    if (!transient || attempt == 4) return false;
    Sleep(20);
  }
}

// The digits of n in base 36, for short names.
std::wstring Base36(unsigned long n) {
  std::wstring digits;
  do {
    digits.insert(digits.begin(), L"0123456789abcdefghijklmnopqrstuvwxyz"[n % 36]);
    n /= 36;
  } while (n != 0);
  return digits;
}

// A name beside target that no other writer uses, from the process id and a counter of this
// process: target's own name with ".tmp" and the tag appended; or, where that name would be too
// long for the system, a short name of its own in the same folder (".tmp" and the tag), no longer
// than most targets' names.
std::wstring TemporaryName(const std::wstring& target, bool shortName) {
  static std::atomic<unsigned long> counter{0};
  const std::wstring tag = Base36(GetCurrentProcessId()) + L"." + Base36(counter.fetch_add(1));
  if (!shortName) return target + L".tmp" + tag;
  const std::size_t slash = target.find_last_of(L"\\/:");
  return (slash == std::wstring::npos ? std::wstring() : target.substr(0, slash + 1)) + L".tmp" +
         tag;
}

// Creates a temporary file beside target (see TemporaryName); INVALID_HANDLE_VALUE when none can
// be made (a folder that refuses new files, a full disk, an injected fault).
HANDLE CreateTemporary(const std::wstring& target, std::wstring& temporary) {
  bool shortName = false;
  // A name left over by an earlier process of the same id is passed over.
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (detail::WriteFaultInjected(WriteStep::Open)) return INVALID_HANDLE_VALUE;
    temporary = TemporaryName(target, shortName);
    const HANDLE handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return handle;
    // The system reports a name too long in several ways (a name beyond its limit, a path
    // beyond MAX_PATH, no such path): any refusal of the long name is tried once with the short.
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS && !shortName) {
      shortName = true;
    } else if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      return INVALID_HANDLE_VALUE;
    }
  }
  return INVALID_HANDLE_VALUE;
}

// The last resort of a write whose temporary file cannot be made: target itself is truncated,
// written and flushed. A failure then leaves no torn file: the file is removed, or emptied where
// that is refused too. Only a file on a disk is written so (never a device or a pipe).
bool WriteInPlace(const std::wstring& target, ByteSource& source) {
  if (detail::WriteFaultInjected(WriteStep::OpenInPlace)) return false;
  FileHandle file(CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid() || GetFileType(file.get()) != FILE_TYPE_DISK) return false;
  const auto empty = [&file] {
    LARGE_INTEGER zero{};
    return SetFilePointerEx(file.get(), zero, nullptr, FILE_BEGIN) && SetEndOfFile(file.get());
  };
  bool ok = empty() && WriteAll(file.get(), source) && SyncFile(file.get());
  const bool closeFault = detail::WriteFaultInjected(WriteStep::Close);
  if (!ok) {
    empty();
    file.Close();
    DeleteFileW(target.c_str());
    return false;
  }
  ok = file.Close() && !closeFault;
  if (!ok && !DeleteFileW(target.c_str())) {
    FileHandle again(CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  }
  return ok;
}

}  // namespace

namespace {

// A handle read with positioned reads: each names its offset, so that several threads may read
// at once.
class HandleReader final : public FileReader {
 public:
  HandleReader(HANDLE handle, std::size_t size) : handle_(handle), size_(size) {}
  ~HandleReader() override { CloseHandle(handle_); }
  HandleReader(const HandleReader&) = delete;
  HandleReader& operator=(const HandleReader&) = delete;

  std::size_t size() const override { return size_; }
  long long ReadAt(std::size_t offset, char* p, std::size_t n) const override {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<unsigned long long>(offset) >> 32);
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(n, kChunk));
    DWORD got = 0;
    if (ReadFile(handle_, p, want, &got, &at)) return got;
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  }

 private:
  HANDLE handle_;
  std::size_t size_;
};

}  // namespace

std::unique_ptr<FileReader> OpenFileReader(const std::u16string& path, Reach) {
  try {
    const std::optional<std::wstring> name = SystemPath(path);
    if (!name) return nullptr;
    // A folder does not open without FILE_FLAG_BACKUP_SEMANTICS; devices and pipes are refused
    // below (a console would wait for input).
    FileHandle file(CreateFileW(
        name->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.valid() || GetFileType(file.get()) != FILE_TYPE_DISK) return nullptr;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file.get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return nullptr;
    }
    LARGE_INTEGER fileSize;
    if (!GetFileSizeEx(file.get(), &fileSize)) return nullptr;
    auto reader = std::make_unique<HandleReader>(
        file.get(), fileSize.QuadPart > 0 ? static_cast<std::size_t>(fileSize.QuadPart) : 0);
    file.Release();
    return reader;
  } catch (const std::exception&) {
    return nullptr;
  }
}

bool WriteFileAtomically(const std::u16string& path, ByteSource& source, Durability durability,
                         Fallback fallback) {
  std::wstring temporary;
  bool created = false;  // whether temporary names our own file, to be removed on failure
  try {
    const std::optional<std::wstring> target = SystemPath(path);
    if (!target) return false;
    const HANDLE handle = CreateTemporary(*target, temporary);
    if (handle == INVALID_HANDLE_VALUE) {
      return fallback == Fallback::InPlace && WriteInPlace(*target, source);
    }
    created = true;
    FileHandle file(handle);
    bool ok = WriteAll(file.get(), source) &&
              (durability == Durability::ProcessSafe || SyncFile(file.get()));
    const bool closeFault = detail::WriteFaultInjected(WriteStep::Close);
    ok = file.Close() && !closeFault && ok;
    if (ok && detail::WriteFaultInjected(WriteStep::Rename)) ok = false;
    if (ok && !ReplaceWith(temporary, *target, durability)) ok = false;
    if (!ok) DeleteFileW(temporary.c_str());
    return ok;
  } catch (const std::exception&) {
    if (created) DeleteFileW(temporary.c_str());
    return false;
  }
}

bool IsReadOnly(const std::u16string& path) {
  try {
    const std::optional<std::wstring> name = SystemPath(path);
    if (!name) return false;
    const DWORD attributes = GetFileAttributesW(name->c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) ==
               FILE_ATTRIBUTE_READONLY;
  } catch (const std::exception&) {
    return false;
  }
}

bool FileExistsChecked(const std::u16string& path) {
  const std::optional<std::wstring> name = SystemPath(path);
  if (!name) return false;
  const DWORD attributes = GetFileAttributesW(name->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }
  // A symbolic link or junction counts by its target: opening it follows the link, and fails
  // when the target is missing.
  FileHandle target(CreateFileW(name->c_str(), 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  return target.valid() && GetFileInformationByHandle(target.get(), &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool FileExists(const std::u16string& path) {
  try {
    return FileExistsChecked(path);
  } catch (const std::exception&) {
    return false;
  }
}

bool DeleteFile(const std::u16string& path) {
  try {
    const std::optional<std::wstring> name = SystemPath(path);
    // DeleteFileW refuses a folder; a symbolic link is deleted, not its target.
    return name && DeleteFileW(name->c_str()) != 0;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace platform
