#include <windows.h>

#include <bit>
#include <thread>

#include "platform/Cores.h"

// Windows: the processors of the process's affinity mask within its processor group. Where the
// call fails, the count of the machine's processors stands in.

namespace platform {

unsigned UsableCores() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    return static_cast<unsigned>(std::popcount(static_cast<unsigned long long>(process)));
  }
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
}

}  // namespace platform
