#include "platform/Memory.h"

// Windows gives large pages only to memory reserved for them with a privilege the tool does not
// hold: the hint has nothing to ask there.

namespace platform {

void AdviseLargeBuffer(void*, std::size_t) {}

// Windows has no request that backs committed memory without touching it (its prefetch reads
// file pages): memory is faulted in by its first write.
bool PrefaultBuffer(void*, std::size_t) {
  return false;
}

}  // namespace platform
