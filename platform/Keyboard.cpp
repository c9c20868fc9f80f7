#include "platform/Keyboard.h"

#include <exception>
#include <utility>

namespace platform {
namespace {

std::function<bool()>& InstalledReader() {
  static std::function<bool()> reader;
  return reader;
}

}  // namespace

bool EscapeKeyDown() {
  const std::function<bool()>& reader = InstalledReader();
  if (!reader) return SystemEscapeKeyDown();
  try {
    return reader();
  } catch (const std::exception&) {
    return false;
  }
}

void SetEscapeKeyReader(std::function<bool()> reader) {
  InstalledReader() = std::move(reader);
}

}  // namespace platform
