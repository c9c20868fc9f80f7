// The switch of the write-back's Esc polling: the write-back reads the key through MyFunc's
// EscapePressed, which asks the platform's reader; turning the polling off installs a reader that
// never sees the key down.

#include "TJGdata/JwwGaibu.h"
#include "platform/Keyboard.h"

namespace JwwGaibu {

void SetEscapeKeyPolling(bool on) {
  if (on) {
    platform::SetEscapeKeyReader(nullptr);
  } else {
    platform::SetEscapeKeyReader([] { return false; });
  }
}

}  // namespace JwwGaibu
