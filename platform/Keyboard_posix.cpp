#include <cstdlib>

#include <dlfcn.h>

#include "platform/Keyboard.h"

// The X server's keymap, through libX11 loaded on first use: linking it would slow down every
// start of the tool, and a mode run never asks. The display is opened once and kept for the rest
// of the run; when there is none, that is remembered too.

namespace platform {
namespace {

// The few Xlib entry points used, with Display* as an opaque pointer.
using OpenDisplayFn = void* (*)(const char* name);
using QueryKeymapFn = int (*)(void* display, char keys[32]);
using KeysymToKeycodeFn = unsigned char (*)(void* display, unsigned long keysym);

constexpr unsigned long kEscapeKeysym = 0xff1b;  // XK_Escape

struct XKeyboard {
  void* display = nullptr;
  QueryKeymapFn queryKeymap = nullptr;
  unsigned escapeKeycode = 0;  // 0: Esc has no key on this display

  XKeyboard() {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') return;
    void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr) return;
    const auto openDisplay = reinterpret_cast<OpenDisplayFn>(dlsym(library, "XOpenDisplay"));
    const auto queryKeymap = reinterpret_cast<QueryKeymapFn>(dlsym(library, "XQueryKeymap"));
    const auto toKeycode = reinterpret_cast<KeysymToKeycodeFn>(dlsym(library, "XKeysymToKeycode"));
    if (openDisplay == nullptr || queryKeymap == nullptr || toKeycode == nullptr) {
      dlclose(library);
      return;
    }
    void* opened = openDisplay(nullptr);
    if (opened == nullptr) {
      dlclose(library);
      return;
    }
    // The library and the connection stay for the rest of the process.
    display = opened;
    this->queryKeymap = queryKeymap;
    escapeKeycode = toKeycode(opened, kEscapeKeysym);
  }
};

}  // namespace

bool SystemEscapeKeyDown() {
  static const XKeyboard keyboard;
  if (keyboard.display == nullptr || keyboard.escapeKeycode == 0) return false;
  char keys[32] = {};  // one bit per keycode, keycode k at bit k % 8 of byte k / 8
  keyboard.queryKeymap(keyboard.display, keys);
  const unsigned code = keyboard.escapeKeycode;
  return (static_cast<unsigned char>(keys[code / 8]) >> (code % 8) & 1u) != 0;
}

}  // namespace platform
