#include "tempfile/PageWarmer.h"

#include <algorithm>
#include <exception>

#include "platform/Memory.h"

namespace JwwGaibu::detail {

namespace {

// A range is faulted in a large page at a time, so that a stop is seen soon and the ranges queued
// meanwhile by the filling thread wait no longer than one step.
constexpr std::size_t kStep = std::size_t{2} << 20;

}  // namespace

PageWarmer::PageWarmer(bool start) {
  if (!start) return;
  try {
    queue_.reserve(64);
    thread_ = std::thread([this] { Run(); });
  } catch (const std::exception&) {
    // No thread: the filling thread takes its own page faults, as without one.
  }
}

PageWarmer::~PageWarmer() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  queued_.notify_one();
  thread_.join();
}

void PageWarmer::Warm(void* data, std::size_t bytes) {
  if (!thread_.joinable() || data == nullptr || bytes == 0) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // The ranges done are dropped from the front before the queue grows.
    if (next_ > 0 && queue_.size() == queue_.capacity()) {
      queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(next_));
      next_ = 0;
    }
    try {
      queue_.push_back(Range{static_cast<char*>(data), bytes});
    } catch (const std::exception&) {
      return;
    }
  }
  queued_.notify_one();
}

void PageWarmer::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    queued_.wait(lock, [this] { return stop_ || next_ < queue_.size(); });
    if (stop_) return;
    Range& range = queue_[next_];
    const std::size_t step = std::min(range.bytes, kStep);
    char* const data = range.data;
    range.data += step;
    range.bytes -= step;
    if (range.bytes == 0) ++next_;
    lock.unlock();
    platform::PrefaultBuffer(data, step);
    lock.lock();
  }
}

}  // namespace JwwGaibu::detail
