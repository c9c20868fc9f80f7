#ifndef TEMPFILE_HANDOFF_H
#define TEMPFILE_HANDOFF_H

// Where one thread waits for what others do: a condition on atomics that they make true. Internal
// to the library (the load pipeline). A wake-up from sleep costs tens of microseconds, many times
// the work it hands over on a short critical path: the waiter first spins a bounded while, and a
// thread that makes the condition true makes a system call only while someone sleeps and nobody
// spins (a spinning waiter sees the change itself).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace JwwGaibu::detail {

class Handoff {
 public:
  // Returns once ready() holds: spins for up to spin (not at all for none), then sleeps until a
  // Notify after which ready() holds. Every waiter of one Handoff waits for the same condition.
  // ready() reads only atomics (with their default, sequentially consistent order), which the
  // notifying thread writes before it calls Notify; it is called under the lock too.
  template <class Ready>
  void Wait(const Ready& ready, std::chrono::nanoseconds spin) {
    if (ready()) return;
    if (spin.count() > 0) {
      spinners_.fetch_add(1);
      const bool got = Spin(ready, spin);
      if (!got) sleepers_.fetch_add(1);  // counted before it stops counting as spinning
      spinners_.fetch_sub(1);
      if (got) return;
    } else {
      sleepers_.fetch_add(1);
    }
    {
      std::unique_lock<std::mutex> lock(mutex_);
      woken_.wait(lock, ready);
    }
    sleepers_.fetch_sub(1);
  }

  // Wakes one sleeper after the condition changed, for a change that one waiter takes up: nothing
  // when nobody sleeps, or when a waiter still spins (it takes the change up, or sees it when it
  // stops spinning).
  void NotifyOne();
  // Wakes every sleeper after the condition changed, for a change that concerns them all.
  void NotifyAll();

 private:
  // Checks ready() between short pauses of the processor until spin has passed; whether it held.
  template <class Ready>
  static bool Spin(const Ready& ready, std::chrono::nanoseconds spin) {
    const auto until = std::chrono::steady_clock::now() + spin;
    for (;;) {
      // The clock is read once in a while: a pause takes some tens of cycles, a read of it more.
      for (int k = 0; k < 32; ++k) {
        Pause();
        if (ready()) return true;
      }
      if (std::chrono::steady_clock::now() >= until) return false;
    }
  }
  // Tells the processor that this thread spins: it yields its execution resources meanwhile.
  static void Pause();
  // True when someone sleeps; the mutex taken and released, so that one that was about to sleep
  // does sleep before the notification.
  bool Sleepers();

  std::atomic<int> spinners_{0};
  std::atomic<int> sleepers_{0};
  std::mutex mutex_;
  std::condition_variable woken_;
};

}  // namespace JwwGaibu::detail

#endif  // TEMPFILE_HANDOFF_H
