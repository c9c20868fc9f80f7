#include <windows.h>

#include <bit>
#include <exception>
#include <memory>
#include <thread>

#include "platform/Cores.h"

// Windows: the processors of the process's affinity mask within its processor group. Where the
// call fails, the count of the machine's processors stands in, and no thread is pinned.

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

struct ProcessorPin::Before {
  DWORD_PTR mask = 0;  // the thread's affinity mask before
};

ProcessorPin::ProcessorPin(unsigned index) {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return;
  // The processor at index among those of the mask.
  DWORD_PTR one = 0;
  unsigned seen = 0;
  for (DWORD_PTR bit = 1; bit != 0; bit <<= 1) {
    if ((process & bit) != 0 && seen++ == index) {
      one = bit;
      break;
    }
  }
  if (one == 0) return;
  try {
    auto before = std::make_unique<Before>();
    before->mask = SetThreadAffinityMask(GetCurrentThread(), one);
    if (before->mask != 0) before_ = std::move(before);
  } catch (const std::exception&) {
    // No memory to keep the mask before: the thread runs where it did.
  }
}

ProcessorPin::~ProcessorPin() {
  if (before_) SetThreadAffinityMask(GetCurrentThread(), before_->mask);
}

}  // namespace platform
