#ifndef PLATFORM_FILESYSTEMDETAIL_H
#define PLATFORM_FILESYSTEMDETAIL_H

// Shared by the per-system file-system sources: the fault seam of WriteFileAtomically.

#include "platform/FileSystem.h"

namespace platform::detail {

// True when the installed fault hook makes this step fail; false without a hook.
bool WriteFaultInjected(WriteStep step);

}  // namespace platform::detail

#endif  // PLATFORM_FILESYSTEMDETAIL_H
