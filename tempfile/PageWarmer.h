#ifndef TEMPFILE_PAGEWARMER_H
#define TEMPFILE_PAGEWARMER_H

// Faulting in fresh memory on a thread of its own, ahead of the thread that is about to fill it.
// Internal to the library (the reader). Building a large model, the calling thread would otherwise
// spend much of its time in the page faults of the record arrays' fresh room, the system zeroing
// each page at its first write; with processors to spare, another thread takes those faults
// instead. Only the system's page tables change: no byte of the memory is written or read.

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace JwwGaibu::detail {

class PageWarmer {
 public:
  // With start false (or when no thread can be started) Warm does nothing.
  explicit PageWarmer(bool start);
  PageWarmer(const PageWarmer&) = delete;
  PageWarmer& operator=(const PageWarmer&) = delete;
  // Stops the thread, dropping the ranges not yet faulted in.
  ~PageWarmer();

  // Whether a thread faults the ranges in.
  bool active() const { return thread_.joinable(); }

  // Queues the range [data, data + bytes) to be faulted in, after the ranges queued before it. The
  // range may be freed or reused meanwhile: faulting in never changes memory, and a range no
  // longer mapped is refused by the system. Never throws: a range that finds no room in the queue
  // is left out.
  void Warm(void* data, std::size_t bytes);

 private:
  struct Range {
    char* data = nullptr;
    std::size_t bytes = 0;
  };
  void Run();

  std::mutex mutex_;
  std::condition_variable queued_;
  std::vector<Range> queue_;  // from next_ on still to be done
  std::size_t next_ = 0;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace JwwGaibu::detail

#endif  // TEMPFILE_PAGEWARMER_H
