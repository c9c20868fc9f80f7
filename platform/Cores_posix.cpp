#include <sched.h>

#include <cerrno>
#include <cstddef>
#include <thread>

#include "platform/Cores.h"

// Linux: the process's CPU affinity. The set is allocated for a few thousand processors and grown
// while the kernel's own mask is larger (EINVAL); where the call is missing or refused, the count
// of the machine's processors stands in.

namespace platform {
namespace {

unsigned MachineCores() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
}

}  // namespace

unsigned UsableCores() {
#ifdef CPU_ALLOC
  for (int cpus = 4096; cpus <= (1 << 20); cpus *= 4) {
    cpu_set_t* set = CPU_ALLOC(cpus);
    if (set == nullptr) break;
    const std::size_t bytes = CPU_ALLOC_SIZE(cpus);
    CPU_ZERO_S(bytes, set);
    const int got = sched_getaffinity(0, bytes, set);
    const int error = errno;
    const int count = got == 0 ? CPU_COUNT_S(bytes, set) : 0;
    CPU_FREE(set);
    if (got == 0) return count > 0 ? static_cast<unsigned>(count) : 1;
    if (error != EINVAL) break;
  }
#endif
  return MachineCores();
}

}  // namespace platform
