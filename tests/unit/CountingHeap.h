#pragma once
// The counting heap of the tests that measure memory and make it run out: the global allocation
// functions of such a test program (CountingHeap.cpp) keep a running count of the bytes and
// blocks handed out and of the bytes in use, and fail requests on demand: those above a size
// (HeapLimit), or the N-th request from a point on, once or with every later one
// (AllocationFault).

#include <atomic>
#include <cstddef>

namespace test_support {

struct HeapCounters {
  std::atomic<std::size_t> allocated{0};  // bytes handed out, ever
  std::atomic<std::size_t> blocks{0};     // blocks handed out, ever
  std::atomic<std::size_t> live{0};       // bytes in use now
  std::atomic<std::size_t> peak{0};       // the highest live since the last ResetPeak
  // Requests of more bytes than this fail, as when memory runs out.
  std::atomic<std::size_t> failAbove{static_cast<std::size_t>(-1)};
  // While armed, requests are numbered from 1 (requests counts them); the failAt-th fails, and
  // with failFrom every one after it as well.
  std::atomic<bool> armed{false};
  std::atomic<std::size_t> requests{0};
  std::atomic<std::size_t> failAt{0};
  std::atomic<bool> failFrom{false};
};
HeapCounters& Heap();

// A heap whose requests of more than bytes fail, as long as the object lives.
class HeapLimit {
 public:
  explicit HeapLimit(std::size_t bytes) { Heap().failAbove = bytes; }
  ~HeapLimit() { Heap().failAbove = static_cast<std::size_t>(-1); }
  HeapLimit(const HeapLimit&) = delete;
  HeapLimit& operator=(const HeapLimit&) = delete;
};

// While the object lives, the n-th request of memory from its start fails (n >= 1), and with
// from every request after it too. Disarm ends it early; requests() is the count made so far.
class AllocationFault {
 public:
  AllocationFault(std::size_t n, bool from) {
    HeapCounters& h = Heap();
    h.requests = 0;
    h.failAt = n;
    h.failFrom = from;
    h.armed = true;
  }
  ~AllocationFault() { Disarm(); }
  AllocationFault(const AllocationFault&) = delete;
  AllocationFault& operator=(const AllocationFault&) = delete;

  void Disarm() { Heap().armed = false; }
  // Whether the failing request was reached, that is whether anything failed.
  bool reached() const { return Heap().requests >= Heap().failAt; }
  std::size_t requests() const { return Heap().requests; }
};

}  // namespace test_support
