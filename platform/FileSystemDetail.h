#ifndef PLATFORM_FILESYSTEMDETAIL_H
#define PLATFORM_FILESYSTEMDETAIL_H

// Shared by the per-system file-system sources: the fault seam of WriteFileAtomically, and the
// reading of an open file by several threads.

#include <cstddef>
#include <functional>
#include <optional>

#include "platform/FileSystem.h"

namespace platform::detail {

// True when the installed fault hook makes this step fail; false without a hook.
bool WriteFaultInjected(WriteStep step);

// Reads an open file that had size bytes when it was opened, as ReadFileBytes describes:
// [0, size) in up to threads ranges read at once (one of them on the calling thread), then on to
// the end. readAt(offset, p, n) reads at most n bytes at offset into p and returns their count, 0
// at the end of the file, -1 on an error; it must be safe to call from several threads at once.
// nullopt when a read failed. Throws std::bad_alloc when memory runs out.
std::optional<FileBytes> ReadOpenFile(
    std::size_t size, unsigned threads,
    const std::function<long long(std::size_t, char*, std::size_t)>& readAt);

}  // namespace platform::detail

#endif  // PLATFORM_FILESYSTEMDETAIL_H
