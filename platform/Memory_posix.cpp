#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/Memory.h"

// Linux: transparent huge pages asked for with madvise. Where they are enabled for every region or
// for none, or where the system has no such advice, the call changes nothing. Pages are faulted in
// ahead with madvise's populate request.

namespace platform {

void AdviseLargeBuffer(void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  // A huge page is 2 MiB; a smaller region could never hold one.
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  if (data == nullptr || bytes < kHugePage) return;
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pageSize <= 0) return;
  const auto page = static_cast<std::uintptr_t>(pageSize);
  // madvise takes whole pages: the ones inside the region, so that no neighbour is touched.
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + page - 1) / page * page;
  const std::uintptr_t last = (begin + bytes) / page * page;
  if (last <= first || last - first < kHugePage) return;
  ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);  // only a hint
#else
  (void)data;
  (void)bytes;
#endif
}

bool PrefaultBuffer(void* data, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (data == nullptr || pageSize <= 0) return false;
  const auto page = static_cast<std::uintptr_t>(pageSize);
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  if (bytes > UINTPTR_MAX - begin) return false;
  const std::uintptr_t first = (begin + page - 1) / page * page;
  const std::uintptr_t last = (begin + bytes) / page * page;
  if (last <= first) return false;
  // Linux 5.14 and later; older systems answer EINVAL. A range not mapped gives ENOMEM, one that
  // cannot be written EFAULT or EINVAL: never a signal.
  return ::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE) == 0;
#else
  (void)data;
  (void)bytes;
  return false;
#endif
}

}  // namespace platform
