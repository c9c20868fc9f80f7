/*
 * Splits the decoded arguments into program name and parameters, and cuts paths at their last
 * separator; the per-system sources supply the arguments, the executable's path and the separator
 * test.
 */
#include "platform/Process.h"

#include <iterator>
#include <utility>
#include <vector>

#include "platform/ProcessDetail.h"

namespace platform {
namespace {

// The index after the last separator of path (0 when there is none).
std::size_t NameStart(const std::u16string& path) {
  for (std::size_t i = path.size(); i > 0; --i) {
    // i is one past the separator, so "/a/b" gives 3 and FolderOf keeps the slash.
    if (detail::IsPathSeparator(path[i - 1])) return i;
  }
  return 0;
}

}  // namespace

CommandLine ReadCommandLine(int argc, char** argv) {
  std::vector<std::u16string> arguments = detail::ProgramArguments(argc, argv);
  CommandLine commandLine;
  // front() and begin() + 1 below need at least one element.
  if (arguments.empty()) return commandLine;
  commandLine.programName = std::move(arguments.front());
  commandLine.params.assign(std::make_move_iterator(arguments.begin() + 1),
                            std::make_move_iterator(arguments.end()));
  return commandLine;
}

std::u16string ExecutablePath(const std::u16string& programName) {
  return detail::SystemExecutablePath(programName);
}

std::u16string ExecutableFolder(const std::u16string& programName) {
  return FolderOf(ExecutablePath(programName));
}

std::u16string FolderOf(const std::u16string& path) {
  return path.substr(0, NameStart(path));
}

std::u16string ChangeFileExt(const std::u16string& path, const std::u16string& ext) {
  const std::size_t nameStart = NameStart(path);
  const std::size_t dot = path.rfind(u'.');
  // A folder's dot doesn't count: "/a.b/c" has its dot at 2 and its name at 5, so ext is appended.
  if (dot == std::u16string::npos || dot < nameStart) return path + ext;
  return path.substr(0, dot) + ext;
}

}  // namespace platform
