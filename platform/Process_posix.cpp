#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ProcessDetail.h"
#include "platform/Utf.h"

// POSIX: the parameters are main's argv in UTF-8; the executable's path is the one argv[0] gives
// (links left unresolved) when it names the running executable, /proc/self/exe otherwise.

namespace platform::detail {
namespace {

std::string CurrentFolder() {
  std::string folder(256, '\0');
  for (;;) {
    if (::getcwd(folder.data(), folder.size()) != nullptr) {
      folder.resize(std::char_traits<char>::length(folder.c_str()));
      return folder;
    }
    if (errno != ERANGE || folder.size() > 65536) return std::string();
    folder.resize(folder.size() * 2);
  }
}

bool IsExecutableFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

// argv[0] made absolute: against the current folder when it names a path, else looked up in PATH
// as the shell did.
std::string AbsoluteProgramName(const std::string& name) {
  if (name.empty()) return name;
  if (name.front() == '/') return name;
  if (name.find('/') != std::string::npos) {
    const std::string folder = CurrentFolder();
    return folder.empty() ? name : folder + "/" + name;
  }
  const char* pathVariable = std::getenv("PATH");
  std::string_view folders = pathVariable != nullptr ? pathVariable : "";
  while (!folders.empty()) {
    const std::size_t colon = folders.find(':');
    std::string_view folder = folders.substr(0, colon);
    folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
    if (folder.empty()) folder = ".";  // an empty entry is the current folder
    std::string candidate;
    candidate.reserve(folder.size() + 1 + name.size());
    candidate.append(folder).append(1, '/').append(name);
    if (IsExecutableFile(candidate)) {
      return candidate.front() == '/' ? candidate : CurrentFolder() + "/" + candidate;
    }
  }
  return name;
}

// The executable as the system resolved it (links followed); "" where it cannot tell.
std::string ResolvedExecutable() {
  std::string target(PATH_MAX, '\0');
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", target.data(), target.size());
    if (length < 0) return std::string();
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      return target;
    }
    if (target.size() > 65536) return std::string();
    target.resize(target.size() * 2);  // the link may have been cut short
  }
}

// Whether path names the running executable itself (through any links).
bool IsThisExecutable(const std::string& path) {
  struct stat named;
  struct stat running;
  return ::stat(path.c_str(), &named) == 0 && ::stat("/proc/self/exe", &running) == 0 &&
         named.st_dev == running.st_dev && named.st_ino == running.st_ino;
}

// Whether name, an absolute path, is the very one the system was asked to execute this process
// by: it then names the running executable, through any links, as the process began. A look
// without the system's record of the executable, whose first reading costs a process more than
// all its other looks at its start. (A relative path might have named another file since: the
// current folder may have changed. Nor does a name under "/dev/fd/": the system records that
// for a program executed through a descriptor, which the new process may no longer hold, or hold
// for another folder.)
bool IsExecutedPath(const std::string& name) {
  const auto* executed = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
  return executed != nullptr && !name.empty() && name.front() == '/' && name == executed &&
         name.rfind("/dev/fd/", 0) != 0;
}

// path without its "." folders ("/tools/./k715" gives "/tools/k715"); ".." is kept, for it
// means the folder above the link that leads there, which only the system can tell.
std::string WithoutDotFolders(std::string path) {
  for (std::size_t at; (at = path.find("/./")) != std::string::npos;) path.erase(at, 2);
  return path;
}

}  // namespace

std::u16string SystemExecutablePath(const std::u16string& argv0) {
  // The folder the program was started from is the one the path it was started by names, links
  // left as they are: a tool started through a link works beside the link, as on Windows. The
  // resolved executable serves where argv[0] names no file, or another one.
  // The path started by is checked first: the usual start names the executable itself, and then
  // the system's record need not be read.
  const std::string name = Utf16ToUtf8(argv0);
  const std::string started = AbsoluteProgramName(name);
  const bool absolute = !started.empty() && started.front() == '/';
  if (absolute && (IsExecutedPath(name) || IsThisExecutable(started))) {
    return Utf8ToUtf16(WithoutDotFolders(started));
  }
  const std::string resolved = ResolvedExecutable();
  if (absolute && resolved.empty()) return Utf8ToUtf16(WithoutDotFolders(started));
  if (!resolved.empty()) return Utf8ToUtf16(resolved);
  return Utf8ToUtf16(started);
}

std::u16string ResolvedExecutablePath() {
  return Utf8ToUtf16(ResolvedExecutable());
}

bool IsPathSeparator(char16_t c) {
  return c == u'/';
}

std::vector<std::u16string> ProgramArguments(int argc, char** argv) {
  std::vector<std::u16string> arguments;
  for (int i = 0; argv != nullptr && i < argc; ++i) {
    arguments.push_back(Utf8ToUtf16(argv[i] != nullptr ? argv[i] : ""));
  }
  return arguments;
}

}  // namespace platform::detail
