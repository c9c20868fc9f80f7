#include "platform/Memory.h"

// Windows gives large pages only to memory reserved for them with a privilege the tool does not
// hold: the hint has nothing to ask there.

namespace platform {

void AdviseLargeBuffer(void*, std::size_t) {}

}  // namespace platform
