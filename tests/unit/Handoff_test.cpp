// Hand-offs between threads: whether a waiter spins the whole while, sleeps at once or stops
// spinning just as the condition changes, no change is missed (a missed one hangs the test).

#include "tempfile/Handoff.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using JwwGaibu::detail::Handoff;
using std::chrono::microseconds;

// Spins of none (every wait sleeps), of about a wake-up's length (some waits end in the spin and
// some stop spinning as the change comes) and longer than the other side takes (no one sleeps).
const microseconds kSpins[] = {microseconds(0), microseconds(20), microseconds(5000)};

TEST(Handoff, TwoThreadsHandABallToAndFro) {
  for (const microseconds spin : kSpins) {
    constexpr int kRounds = 2000;
    std::atomic<int> ball{0};
    Handoff there;
    Handoff back;
    std::thread other([&] {
      for (int r = 0; r < kRounds; ++r) {
        there.Wait([&] { return ball == 2 * r + 1; }, spin);
        ball = 2 * r + 2;
        back.NotifyOne();
      }
    });
    for (int r = 0; r < kRounds; ++r) {
      ball = 2 * r + 1;
      there.NotifyOne();
      back.Wait([&] { return ball == 2 * r + 2; }, spin);
    }
    other.join();
    EXPECT_EQ(ball, 2 * kRounds) << spin.count();
  }
}

// The load pipeline's pattern: several waiters for the one condition "work is there", one woken
// for each piece of work, and one that finds more work left wakes the next.
TEST(Handoff, WaitersOfOneConditionShareTheWorkAndAllSeeTheEnd) {
  for (const microseconds spin : kSpins) {
    constexpr int kWork = 3000;
    std::atomic<int> left{0};
    std::atomic<int> done{0};
    std::atomic<bool> end{false};
    Handoff work;
    std::vector<std::thread> workers;
    for (int k = 0; k < 4; ++k) {
      workers.emplace_back([&] {
        for (;;) {
          work.Wait([&] { return left > 0 || end; }, spin);
          int n = left;
          while (n > 0 && !left.compare_exchange_weak(n, n - 1)) {
          }
          if (n > 0) {
            ++done;
            if (n > 1) work.NotifyOne();  // more left: pass it on
          } else if (end) {
            return;
          }
        }
      });
    }
    for (int k = 0; k < kWork; ++k) {
      ++left;
      work.NotifyOne();
      if (k % 64 == 0) std::this_thread::sleep_for(microseconds(50));  // let some fall asleep
    }
    while (done < kWork) std::this_thread::yield();
    end = true;
    work.NotifyAll();
    for (std::thread& t : workers) t.join();
    EXPECT_EQ(done, kWork) << spin.count();
    EXPECT_EQ(left, 0) << spin.count();
  }
}

TEST(Handoff, AConditionAlreadyTrueReturnsAtOnce) {
  Handoff h;
  int calls = 0;
  h.Wait(
      [&] {
        ++calls;
        return true;
      },
      microseconds(0));
  EXPECT_EQ(calls, 1);
  h.NotifyOne();  // nobody waits: nothing to do
  h.NotifyAll();
}

}  // namespace
