#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <exception>

#include "platform/PreparedRemoval.h"
#include "platform/Utf.h"

namespace platform {

bool PreparedRemoval::Prepare(const std::u16string& path) noexcept {
  if (path.empty() || path.find(u'\0') != std::u16string::npos) return false;
  try {
    const std::string name = detail::Utf16ToUtf8(path);
    if (name.size() >= static_cast<std::size_t>(kRoom)) return false;
    std::memcpy(path_, name.c_str(), name.size() + 1);
    prepared_ = true;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool PreparedRemoval::PrepareBesideExecutable(const char* argv0, const char* name) noexcept {
  if (name == nullptr) return false;
  // The folder goes straight into the room: prepared_ says whether the name there is whole.
  prepared_ = false;
  std::size_t length = 0;
  // A name under "/dev/fd/" is what the system records for a program executed through a
  // descriptor, which the process may no longer hold: such a start looks as one found in PATH.
  if (argv0 != nullptr && std::strchr(argv0, '/') != nullptr &&
      std::strncmp(argv0, "/dev/fd/", 8) != 0) {
    // Started by a path: the folder it names (links left unresolved).
    length = static_cast<std::size_t>(std::strrchr(argv0, '/') - argv0) + 1;
    if (length >= static_cast<std::size_t>(kRoom)) return false;
    std::memcpy(path_, argv0, length);
  } else {
    // Found in PATH: the running executable's folder.
    const ssize_t n = ::readlink("/proc/self/exe", path_, kRoom - 1);
    if (n <= 0) return false;
    path_[n] = '\0';
    const char* slash = std::strrchr(path_, '/');
    if (slash == nullptr) return false;
    length = static_cast<std::size_t>(slash - path_) + 1;
  }
  const std::size_t nameLength = std::strlen(name);
  if (length + nameLength >= static_cast<std::size_t>(kRoom)) return false;
  std::memcpy(path_ + length, name, nameLength + 1);
  prepared_ = true;
  return true;
}

bool PreparedRemoval::Remove() const noexcept {
  if (!prepared_) return false;
  struct stat info;
  if (::lstat(path_, &info) != 0 || S_ISDIR(info.st_mode)) return false;
  return ::unlink(path_) == 0;
}

}  // namespace platform
