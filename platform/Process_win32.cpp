#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include <shellapi.h>

#include "platform/ProcessDetail.h"

// Windows: the parameters come from the process's own wide command line, split once by
// CommandLineToArgvW as the system splits it for every program (quotes group, backslashes before
// a quote escape it); main's argv, narrowed to the ANSI code page, is not used. The executable is
// the module of the process.

namespace platform::detail {
namespace {

// Frees what CommandLineToArgvW allocated.
struct FreeLocal {
  void operator()(LPWSTR* p) const { LocalFree(p); }
};

std::u16string FromWide(const wchar_t* s) {
  std::u16string out;
  for (; *s != L'\0'; ++s) out.push_back(static_cast<char16_t>(*s));
  return out;
}

}  // namespace

std::u16string SystemExecutablePath(const std::u16string& argv0) {
  // GetModuleFileNameW cuts the name to the buffer and then returns the buffer's full size.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = static_cast<DWORD>(path.size());
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), size);
    if (length == 0) return argv0;
    if (length < size) {
      path.resize(length);
      return std::u16string(path.begin(), path.end());
    }
    if (path.size() >= 32768) return argv0;  // longer than any path the system allows
    path.resize(path.size() * 2);
  }
}

std::u16string ResolvedExecutablePath() {
  return SystemExecutablePath(u"");
}

std::vector<std::u16string> ProgramArguments(int, char**) {
  std::vector<std::u16string> arguments;
  int count = 0;
  const std::unique_ptr<LPWSTR, FreeLocal> split(CommandLineToArgvW(GetCommandLineW(), &count));
  if (split == nullptr) return arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(FromWide(split.get()[i]));
  return arguments;
}

// A backslash or slash ends a folder name, and a drive's colon ends the drive ("C:name").
bool IsPathSeparator(char16_t c) {
  return c == u'\\' || c == u'/' || c == u':';
}

}  // namespace platform::detail
