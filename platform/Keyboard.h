#ifndef PLATFORM_KEYBOARD_H
#define PLATFORM_KEYBOARD_H

// The present state of the Esc key, read from the keyboard's state and not from queued input.
// Tests replace the reader through SetEscapeKeyReader. The system is asked at most once in every
// kEscapeAskInterval (asking the X server is a round trip), so that a loop may poll the key as
// often as it likes.

#include <chrono>
#include <functional>

namespace platform {

// True when Esc is held down now: through the installed reader, asked on every call, or the
// system's, asked at most once in kEscapeAskInterval (in between, the last answer stands).
bool EscapeKeyDown();

// Replaces the reader; an empty function restores the system's reader.
void SetEscapeKeyReader(std::function<bool()> reader);

// The system's reader: GetAsyncKeyState on Windows; on other systems the X server's keymap when
// a display is reachable, and "not pressed" otherwise. Asked on every call.
bool SystemEscapeKeyDown();

// The longest time the system's answer stands: a key pressed is seen this long after at most,
// plus the time to the next poll.
inline constexpr std::chrono::milliseconds kEscapeAskInterval{20};

// A reader of the key that asks a slow source at most once in every interval of a monotonic
// clock and answers the calls in between with the source's last answer. The first call always
// asks, and so does a call that finds the clock behind the last ask. Used from one thread at a
// time; reader and clock must not throw.
class ThrottledKeyReader {
 public:
  using Clock = std::function<std::chrono::nanoseconds()>;

  ThrottledKeyReader(std::function<bool()> reader, Clock clock, std::chrono::nanoseconds interval);

  bool operator()();

 private:
  std::function<bool()> reader_;
  Clock clock_;
  std::chrono::nanoseconds interval_;
  std::chrono::nanoseconds lastAsk_{};
  bool asked_ = false;
  bool last_ = false;
};

}  // namespace platform

#endif  // PLATFORM_KEYBOARD_H
