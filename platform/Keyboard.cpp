/*
 * Each poll of Esc goes either to a reader installed at run time or, while none is, through a
 * throttle in front of the slower system query. Both entry points share one function-local slot,
 * and an empty slot selects the system path.
 */
#include "platform/Keyboard.h"

#include <exception>
#include <utility>

namespace platform {
namespace {

std::function<bool()>& InstalledReader() {
  static std::function<bool()> reader;
  return reader;
}

std::chrono::nanoseconds SteadyNow() {
  return std::chrono::steady_clock::now().time_since_epoch();
}

}  // namespace

ThrottledKeyReader::ThrottledKeyReader(std::function<bool()> reader, Clock clock,
                                       std::chrono::nanoseconds interval)
    : reader_(std::move(reader)), clock_(std::move(clock)), interval_(interval) {}

bool ThrottledKeyReader::operator()() {
  const std::chrono::nanoseconds now = clock_();
  // With a 20 ms interval and an ask at 100 ms, a call at 119 ms gets last_ and one at 120 ms asks
  // again. Without the now >= lastAsk_ test, a clock that stepped back would give a negative
  // difference and keep the old answer standing.
  if (asked_ && now >= lastAsk_ && now - lastAsk_ < interval_) return last_;
  last_ = reader_();
  lastAsk_ = now;
  asked_ = true;
  return last_;
}

bool EscapeKeyDown() {
  const std::function<bool()>& reader = InstalledReader();
  if (!reader) {
    // A read of the monotonic clock at each poll; the system only every few tens of milliseconds.
    static ThrottledKeyReader system(SystemEscapeKeyDown, SteadyNow, kEscapeAskInterval);
    return system();
  }
  try {
    return reader();
  } catch (const std::exception&) {
    // A throwing installed reader counts as Esc not pressed, so polling loops need no handler.
    return false;
  }
}

void SetEscapeKeyReader(std::function<bool()> reader) {
  InstalledReader() = std::move(reader);
}

}  // namespace platform
