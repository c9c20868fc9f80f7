#include <windows.h>

#include <cstring>
#include <cwchar>

#include "platform/PreparedRemoval.h"

namespace platform {

bool PreparedRemoval::Prepare(const std::u16string& path) noexcept {
  if (path.empty() || path.find(u'\0') != std::u16string::npos ||
      path.size() >= static_cast<std::size_t>(kRoom)) {
    return false;
  }
  for (std::size_t i = 0; i < path.size(); ++i) path_[i] = static_cast<wchar_t>(path[i]);
  path_[path.size()] = L'\0';
  prepared_ = true;
  return true;
}

bool PreparedRemoval::PrepareBesideExecutable(const char* /*argv0*/, const char* name) noexcept {
  // The executable's folder as the system records it: the Windows build always works there.
  if (name == nullptr) return false;
  prepared_ = false;
  wchar_t folder[kRoom];
  const DWORD n = GetModuleFileNameW(nullptr, folder, kRoom);
  if (n == 0 || n >= static_cast<DWORD>(kRoom)) return false;
  std::size_t length = n;
  while (length > 0 && folder[length - 1] != L'\\' && folder[length - 1] != L'/') --length;
  if (length == 0) return false;
  const std::size_t nameLength = std::strlen(name);
  if (length + nameLength >= static_cast<std::size_t>(kRoom)) return false;
  std::wmemcpy(path_, folder, length);
  for (std::size_t i = 0; i <= nameLength; ++i) {
    path_[length + i] = static_cast<wchar_t>(static_cast<unsigned char>(name[i]));
  }
  prepared_ = true;
  return true;
}

bool PreparedRemoval::Remove() const noexcept {
  // DeleteFileW refuses a folder; a symbolic link is deleted, not its target.
  return prepared_ && DeleteFileW(path_) != 0;
}

}  // namespace platform
