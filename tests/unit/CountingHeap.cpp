// The global allocation functions of the counting heap (CountingHeap.h). Each block carries its
// size in front of it.

#include "tests/unit/CountingHeap.h"

#include <cstdlib>
#include <new>

namespace test_support {

// A function-local static is ready at its first use, so allocations made before main, while other
// globals are built, are counted too.
HeapCounters& Heap() {
  static HeapCounters counters;
  return counters;
}

}  // namespace test_support

namespace {

using test_support::Heap;
using test_support::HeapCounters;

// As wide as the strictest fundamental alignment, so the address past the header stays as aligned
// as malloc's own.
constexpr std::size_t kHeader = alignof(std::max_align_t);

bool FailsNow(HeapCounters& h) {
  if (!h.armed.load(std::memory_order_relaxed)) return false;
  // fetch_add returns the old count; with failAt 3, the request that finds 2 there fails.
  const std::size_t n = h.requests.fetch_add(1) + 1;
  return n == h.failAt || (h.failFrom && n > h.failAt);
}

void* CountedAlloc(std::size_t size) {
  HeapCounters& h = Heap();
  // A request above failAbove fails before FailsNow runs, so it takes no number.
  if (size > h.failAbove || FailsNow(h)) return nullptr;
  void* raw = std::malloc(size + kHeader);
  if (raw == nullptr) return nullptr;
  *static_cast<std::size_t*>(raw) = size;
  h.allocated += size;
  ++h.blocks;
  const std::size_t now = h.live += size;
  std::size_t peak = h.peak.load();
  // A failed exchange reloads peak, so the loop ends once another thread has stored a peak at
  // least as high as now.
  while (now > peak && !h.peak.compare_exchange_weak(peak, now)) {
  }
  return static_cast<char*>(raw) + kHeader;
}

void CountedFree(void* p) {
  if (p == nullptr) return;
  void* raw = static_cast<char*>(p) - kHeader;
  // The size must be read before free releases the header with the block.
  Heap().live -= *static_cast<std::size_t*>(raw);
  std::free(raw);
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* p = CountedAlloc(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = CountedAlloc(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return CountedAlloc(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return CountedAlloc(size);
}
void operator delete(void* p) noexcept {
  CountedFree(p);
}
void operator delete[](void* p) noexcept {
  CountedFree(p);
}
// The size passed in is not needed, as the header holds it.
void operator delete(void* p, std::size_t) noexcept {
  CountedFree(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  CountedFree(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  CountedFree(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  CountedFree(p);
}
