// The native back end on Windows. Until the Win32 back end is written, there is none: a form that
// survives its show handler is closed as by its close box.

#include "platform/Forms.h"

namespace platform {

std::unique_ptr<FormsBackEnd> OpenNativeBackEnd() {
  return nullptr;
}

}  // namespace platform
