#include "platform/FileSystem.h"

#include <utility>

#include "platform/FileSystemDetail.h"

namespace platform {
namespace {

std::function<bool(WriteStep)>& FaultHook() {
  static std::function<bool(WriteStep)> hook;
  return hook;
}

// All the bytes at once.
class WholeBytes final : public ByteSource {
 public:
  explicit WholeBytes(std::string_view bytes) : bytes_(bytes) {}
  bool Next(std::string_view& piece) override {
    if (done_ || bytes_.empty()) return false;
    piece = bytes_;
    done_ = true;
    return true;
  }

 private:
  std::string_view bytes_;
  bool done_ = false;
};

}  // namespace

bool WriteFileAtomically(const std::u16string& path, std::string_view bytes,
                         Durability durability) {
  WholeBytes source(bytes);
  return WriteFileAtomically(path, source, durability);
}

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
