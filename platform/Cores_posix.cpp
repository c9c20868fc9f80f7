#include <sched.h>

#include <cerrno>
#include <cstddef>
#include <exception>
#include <new>
#include <optional>
#include <thread>
#include <utility>

#include "platform/Cores.h"

// Linux: the calling thread's CPU affinity. The set is allocated for a few thousand processors and
// grown while the kernel's own mask is larger (EINVAL); where the call is missing or refused, the
// count of the machine's processors stands in, and no thread is pinned.

namespace platform {
namespace {

unsigned MachineCores() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
}

#ifdef CPU_ALLOC
// A set of processors, sized for a count of them.
class CpuSet {
 public:
  explicit CpuSet(int cpus) : set_(CPU_ALLOC(cpus)), bytes_(CPU_ALLOC_SIZE(cpus)) {
    if (set_ != nullptr) CPU_ZERO_S(bytes_, set_);
  }
  CpuSet(CpuSet&& other) noexcept
      : set_(std::exchange(other.set_, nullptr)), bytes_(other.bytes_) {}
  CpuSet& operator=(CpuSet&&) = delete;
  CpuSet(const CpuSet&) = delete;
  ~CpuSet() {
    if (set_ != nullptr) CPU_FREE(set_);
  }

  bool allocated() const { return set_ != nullptr; }
  cpu_set_t* get() const { return set_; }
  std::size_t bytes() const { return bytes_; }
  int cpus() const { return static_cast<int>(bytes_ * 8); }

 private:
  cpu_set_t* set_;
  std::size_t bytes_;
};

// The processors the calling thread may run on; none where the system does not tell.
std::optional<CpuSet> ThreadAffinity() {
  for (int cpus = 4096; cpus <= (1 << 20); cpus *= 4) {
    CpuSet set(cpus);
    if (!set.allocated()) break;
    if (sched_getaffinity(0, set.bytes(), set.get()) == 0) return set;
    if (errno != EINVAL) break;
  }
  return std::nullopt;
}
#endif

}  // namespace

unsigned UsableCores() {
#ifdef CPU_ALLOC
  if (const std::optional<CpuSet> set = ThreadAffinity()) {
    const int count = CPU_COUNT_S(set->bytes(), set->get());
    return count > 0 ? static_cast<unsigned>(count) : 1;
  }
#endif
  return MachineCores();
}

#ifdef CPU_ALLOC
struct ProcessorPin::Before {
  CpuSet set;
};
#else
struct ProcessorPin::Before {};
#endif

ProcessorPin::ProcessorPin([[maybe_unused]] unsigned index) {
#ifdef CPU_ALLOC
  try {
    std::optional<CpuSet> now = ThreadAffinity();
    if (!now) return;
    // The processor at index among those of the set.
    int cpu = 0;
    for (unsigned seen = 0; cpu < now->cpus(); ++cpu) {
      if (CPU_ISSET_S(static_cast<std::size_t>(cpu), now->bytes(), now->get()) && seen++ == index) {
        break;
      }
    }
    if (cpu >= now->cpus()) return;
    CpuSet one(now->cpus());
    if (!one.allocated()) return;
    CPU_SET_S(static_cast<std::size_t>(cpu), one.bytes(), one.get());
    auto before = std::make_unique<Before>(Before{std::move(*now)});
    if (sched_setaffinity(0, one.bytes(), one.get()) == 0) before_ = std::move(before);
  } catch (const std::exception&) {
    // No memory for the sets: the thread runs where it did.
  }
#endif
}

ProcessorPin::~ProcessorPin() {
#ifdef CPU_ALLOC
  if (before_) sched_setaffinity(0, before_->set.bytes(), before_->set.get());
#endif
}

}  // namespace platform
