#ifndef PLATFORM_MEMORY_H
#define PLATFORM_MEMORY_H

// Hints to the system about memory the program is about to fill.

#include <cstddef>

namespace platform {

// Tells the system that the region [data, data + bytes), freshly reserved and about to be filled,
// is large and used whole: where the system can, it backs the region with large pages, so that
// filling it costs a small part of the page faults. Only a hint: the contents and the use of the
// memory are unchanged, a region too small for large pages is left as it is, and a refusal is
// ignored. Any region of the program's own memory may be given, also an empty one.
void AdviseLargeBuffer(void* data, std::size_t bytes);

// Asks the system to back the whole pages inside [data, data + bytes) with memory now, as a first
// write to each would, but without writing: the contents stay as they are. For memory about to be
// filled by another thread, which then meets no page faults there. Any range may be given, also
// one that is not or no longer the program's (the system then refuses, and nothing happens); false
// where nothing was done (a refusal, a system without such a request).
bool PrefaultBuffer(void* data, std::size_t bytes);

}  // namespace platform

#endif  // PLATFORM_MEMORY_H
