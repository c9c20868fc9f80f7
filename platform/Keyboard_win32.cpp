#include <windows.h>

#include "platform/Keyboard.h"

// The Esc key's present state from the system: the high bit of GetAsyncKeyState is set while the
// key is down, whatever is queued for the window.

namespace platform {

bool SystemEscapeKeyDown() {
  return (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
}

}  // namespace platform
