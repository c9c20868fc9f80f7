#ifndef PLATFORM_FILESYSTEM_H
#define PLATFORM_FILESYSTEM_H

// The file system as the tool needs it: whole-file reads, atomic whole-file writes, existence and
// deletion. Paths are UTF-16 texts, turned into the system's form here (UTF-8 on POSIX, wide
// strings on Windows). I/O failures are return values.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// The bytes of the file at path; nullopt when it cannot be opened or read, and when it is not a
// regular file (a folder, a device, a pipe).
std::optional<std::string> ReadWholeFile(const std::u16string& path);

// The bytes of a whole file in a buffer of their own, never filled with zeros first.
class FileBytes {
 public:
  FileBytes() = default;
  // The first size bytes of data.
  FileBytes(std::unique_ptr<char[]> data, std::size_t size) : data_(std::move(data)), size_(size) {}
  std::string_view view() const { return std::string_view(data_.get(), size_); }
  std::size_t size() const { return size_; }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
};

// Reads the file at path as ReadWholeFile does, a large file by up to threads threads at once
// (no more than the machine's cores), each reading a range of its own: most of the time that
// reading a large file takes goes into copying from the system's cache, which several cores do
// faster. What the file holds when it is opened is read; a file that grows meanwhile is read on to
// its end, one that shrinks up to its new end. threads 0 counts as 1.
//   Reach::Whole      every byte.
//   Reach::UpToHole   a file with a hole (a range that the file system keeps as zeros without
//                     storing it, as in a sparse file) only up to its first hole: for a reader
//                     whose text ends at its first NUL, which is all it looks at, so that a file
//                     claiming gigabytes of holes takes no memory for them. Where the system
//                     cannot tell holes (Windows here), every byte.
enum class Reach { Whole, UpToHole };
std::optional<FileBytes> ReadFileBytes(const std::u16string& path, unsigned threads,
                                       Reach reach = Reach::Whole);

// A file open for reading its bytes a part at a time, for a reader that need not hold it whole.
class FileReader {
 public:
  virtual ~FileReader() = default;
  // The file's size when it was opened (with Reach::UpToHole up to its first hole).
  virtual std::size_t size() const = 0;
  // Reads at most n bytes at offset into p: their count, 0 at the end of the file (with
  // Reach::UpToHole also from its first hole on), -1 on an error. A file that grows or shrinks
  // meanwhile is read as it is now. Safe to call from several threads at once.
  virtual long long ReadAt(std::size_t offset, char* p, std::size_t n) const = 0;
};

// The file at path open for reading, as ReadFileBytes opens it; nullptr when it cannot be opened
// or is not a regular file.
std::unique_ptr<FileReader> OpenFileReader(const std::u16string& path, Reach reach = Reach::Whole);

// How far a whole-file write is protected. Both kinds write a temporary file and rename it over
// the target, so a reader never sees a torn file and a process killed while writing leaves the
// old file or the complete new one.
//   Flushed      the temporary file is also flushed to the disk before the rename, so that the
//                new contents survive a crash of the system or a power loss (the user's files).
//   ProcessSafe  no flush: after a crash of the system the file may be lost or empty. For files
//                that live only while the programs exchanging them run.
enum class Durability { Flushed, ProcessSafe };

// What a whole-file write does when no temporary file can be made beside path (a folder that
// refuses new files, a name too long for the folder, no free inode):
//   None     it fails, and path keeps its old contents (the user's files: the old one is better
//            than none).
//   InPlace  path itself is truncated, written and flushed, as the last resort for a file whose
//            old contents must not stand. A failure then leaves path removed, or empty where the
//            folder refuses even that; never torn.
enum class Fallback { None, InPlace };

// Writes bytes to a temporary file beside path and renames it over path once complete; true on
// success. On failure the temporary file is removed and path keeps its old contents (but see
// Fallback). A file replaced keeps its permissions, and its owner and group where the process
// may set them (where the group cannot be kept, the group's rights fall to everyone else's); a
// new file gets the system's default. A symbolic link at path is replaced, not followed (written
// in place, it is followed).
bool WriteFileAtomically(const std::u16string& path, std::string_view bytes,
                         Durability durability = Durability::Flushed,
                         Fallback fallback = Fallback::None);

// The contents of a file to be written, handed over a piece at a time, so that a large file need
// not be built whole in memory first.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Sets piece to the next bytes, valid until the next call, and returns true; false when all
  // were handed over. May throw (out of memory): the write fails then.
  virtual bool Next(std::string_view& piece) = 0;
};

// WriteFileAtomically for the bytes of source, written piece by piece as they come.
bool WriteFileAtomically(const std::u16string& path, ByteSource& source,
                         Durability durability = Durability::Flushed,
                         Fallback fallback = Fallback::None);

// The steps of WriteFileAtomically in their order: creating the temporary file, each write to it,
// flushing it to the disk (only when Durability::Flushed), closing it, renaming it over path.
// When the temporary file cannot be made and Fallback::InPlace allows it: opening path itself
// (OpenInPlace), each write, the flush and the close.
enum class WriteStep { Open, Write, Sync, Close, Rename, OpenInPlace };

// Test seam: hook(step) is asked before each step of WriteFileAtomically, and true makes that step
// fail as the system would. An empty function removes the hook. Not for concurrent use.
void SetWriteFaultHook(std::function<bool(WriteStep)> hook);

// Whether a file (not a folder) of that name exists; a symbolic link counts by its target.
bool FileExists(const std::u16string& path);
// The same, except that a look that could not be made for lack of memory throws std::bad_alloc
// rather than answering "no such file" (which a caller may take as leave to create one).
bool FileExistsChecked(const std::u16string& path);

// Whether path names a file that its user marked read-only: no write permission for anyone on
// POSIX, the read-only attribute on Windows. Such a file is the user's choice to keep as it is.
bool IsReadOnly(const std::u16string& path);

// Deletes the file at path; false when that is refused or there is no such file.
bool DeleteFile(const std::u16string& path);

}  // namespace platform

#endif  // PLATFORM_FILESYSTEM_H
