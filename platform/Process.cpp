#include "platform/Process.h"

#include <climits>
#include <exception>
#include <vector>

#include "platform/ProcessDetail.h"

namespace platform {
namespace {

struct CommandLine {
  bool recorded = false;
  std::vector<std::u16string> arguments;  // the program name first
};

CommandLine& State() {
  static CommandLine state;
  return state;
}

// The recorded parameters; the system's own record until SetCommandLine is called.
const std::vector<std::u16string>& Arguments() {
  CommandLine& state = State();
  if (!state.recorded) {
    state.recorded = true;
    try {
      state.arguments = detail::SystemArguments(0, nullptr);
    } catch (const std::exception&) {
      state.arguments.clear();
    }
  }
  return state.arguments;
}

// The index after the last separator of path (0 when there is none).
std::size_t NameStart(const std::u16string& path) {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (detail::IsPathSeparator(path[i - 1])) return i;
  }
  return 0;
}

}  // namespace

void SetCommandLine(int argc, char** argv) {
  CommandLine& state = State();
  state.recorded = true;
  try {
    state.arguments = detail::SystemArguments(argc, argv);
  } catch (const std::exception&) {
    state.arguments.clear();
  }
}

int ParamCount() {
  const std::size_t n = Arguments().size();
  if (n <= 1) return 0;
  return n - 1 > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n - 1);
}

std::u16string ParamStr(int n) {
  if (n == 0) return ExecutablePath();
  if (n < 0 || n > ParamCount()) return std::u16string();
  return Arguments()[static_cast<std::size_t>(n)];
}

std::u16string ExecutablePath() {
  const std::vector<std::u16string>& arguments = Arguments();
  return detail::SystemExecutablePath(arguments.empty() ? std::u16string() : arguments[0]);
}

std::u16string ExecutableFolder() {
  const std::u16string path = ExecutablePath();
  return path.substr(0, NameStart(path));
}

std::u16string ChangeFileExt(const std::u16string& path, const std::u16string& ext) {
  const std::size_t nameStart = NameStart(path);
  const std::size_t dot = path.rfind(u'.');
  if (dot == std::u16string::npos || dot < nameStart) return path + ext;
  return path.substr(0, dot) + ext;
}

}  // namespace platform
