#include "platform/FileSystem.h"

#include <utility>

#include "platform/FileSystemDetail.h"

namespace platform {
namespace {

std::function<bool(WriteStep)>& FaultHook() {
  static std::function<bool(WriteStep)> hook;
  return hook;
}

}  // namespace

void SetWriteFaultHook(std::function<bool(WriteStep)> hook) {
  FaultHook() = std::move(hook);
}

namespace detail {

bool WriteFaultInjected(WriteStep step) {
  const std::function<bool(WriteStep)>& hook = FaultHook();
  return hook && hook(step);
}

}  // namespace detail
}  // namespace platform
