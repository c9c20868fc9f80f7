#include "tempfile/Handoff.h"

#include <thread>

namespace JwwGaibu::detail {

// A sleeper counts itself before it takes the lock and looks at the condition once more; a
// notifier writes the condition before it looks at the count. Both in the one sequentially
// consistent order: either the sleeper sees the condition and never sleeps, or the notifier sees
// the sleeper and, taking the lock, finds it asleep or about to look again.

void Handoff::Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#else
  std::this_thread::yield();
#endif
}

bool Handoff::Sleepers() {
  if (sleepers_.load() == 0) return false;
  const std::lock_guard<std::mutex> lock(mutex_);
  return true;
}

void Handoff::NotifyOne() {
  // A spinner that stops spinning counts as a sleeper first and then looks at the condition once
  // more, so that a spinner seen here either takes the change up or does not sleep past it.
  if (spinners_.load() == 0 && Sleepers()) woken_.notify_one();
}

void Handoff::NotifyAll() {
  if (Sleepers()) woken_.notify_all();
}

}  // namespace JwwGaibu::detail
