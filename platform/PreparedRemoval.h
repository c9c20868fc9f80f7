#pragma once
// A file to be removed where memory may have run out: its name is prepared beforehand, in room
// of the object's own, and the removal allocates nothing. The line tool withdraws the host's
// file through it when a run fails, however early and for whatever lack of memory.

#include <string>

namespace platform {

class PreparedRemoval {
 public:
  PreparedRemoval() noexcept = default;
  PreparedRemoval(const PreparedRemoval&) = delete;
  PreparedRemoval& operator=(const PreparedRemoval&) = delete;

  // Prepares the removal of path (as DeleteFile takes it). False, and the object as it was, when
  // the name cannot be had (no memory to convert it; empty, a NUL, or longer than the room).
  bool Prepare(const std::u16string& path) noexcept;

  // Prepares, without allocating, the removal of the file name in the folder of the executable:
  // the folder argv0 names when it names one, else the folder of the running executable as the
  // system records it. For the start of a process, before memory can be counted on. False, and
  // nothing prepared, when the name does not fit the room or the system cannot tell the folder.
  bool PrepareBesideExecutable(const char* argv0, const char* name) noexcept;

  bool prepared() const noexcept { return prepared_; }

  // Removes the file if it is there and is not a folder (a symbolic link is removed, not its
  // target). True when the file was removed. Allocates nothing.
  bool Remove() const noexcept;

 private:
  static constexpr int kRoom = 32768;  // the longest path either system takes, and its end
  // Not filled ahead: only the name's own bytes are written (the room is the size of a few pages,
  // which a process would otherwise touch for nothing); prepared_ tells whether it holds one.
#ifdef _WIN32
  wchar_t path_[kRoom];
#else
  char path_[kRoom];
#endif
  bool prepared_ = false;
};

}  // namespace platform
