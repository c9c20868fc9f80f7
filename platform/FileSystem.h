#ifndef PLATFORM_FILESYSTEM_H
#define PLATFORM_FILESYSTEM_H

// The file system as the tool needs it: whole-file reads, atomic whole-file writes, existence and
// deletion. Paths are UTF-16 texts, turned into the system's form here (UTF-8 on POSIX, wide
// strings on Windows). I/O failures are return values.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The bytes of the file at path; nullopt when it cannot be opened or read, and when it is not a
// regular file (a folder, a device, a pipe).
std::optional<std::string> ReadWholeFile(const std::u16string& path);

// Writes bytes to a temporary file beside path and renames it over path once complete; true on
// success. On failure the temporary file is removed and path keeps its old contents. The file is
// created anew: nothing of the old one (permissions, a symbolic link) is kept.
bool WriteFileAtomically(const std::u16string& path, std::string_view bytes);

// The steps of WriteFileAtomically in their order: creating the temporary file, each write to it,
// flushing it to the disk, closing it, renaming it over path.
enum class WriteStep { Open, Write, Sync, Close, Rename };

// Test seam: hook(step) is asked before each step of WriteFileAtomically, and true makes that step
// fail as the system would. An empty function removes the hook. Not for concurrent use.
void SetWriteFaultHook(std::function<bool(WriteStep)> hook);

// Whether a file (not a folder) of that name exists; a symbolic link counts by its target.
bool FileExists(const std::u16string& path);

// Deletes the file at path; false when that is refused or there is no such file.
bool DeleteFile(const std::u16string& path);

}  // namespace platform

#endif  // PLATFORM_FILESYSTEM_H
