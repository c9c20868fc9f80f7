#ifndef PLATFORM_PROCESSDETAIL_H
#define PLATFORM_PROCESSDETAIL_H

// What the portable Process.cpp asks of the per-system sources (Process_posix.cpp,
// Process_win32.cpp).

#include <string>
#include <vector>

namespace platform::detail {

// The program's arguments, its name first, as ReadCommandLine describes them: on POSIX systems
// argc and argv decoded, on Windows the process's own command line split once.
std::vector<std::u16string> ProgramArguments(int argc, char** argv);

// The full path the program was started by: programName (the name on the command line) made
// absolute, through the search of PATH when it names no folder, with symbolic links left
// unresolved, when it names the running executable; the system's own record of the executable
// otherwise (on Windows always: the system records the path the program was started by).
std::u16string SystemExecutablePath(const std::u16string& programName);

// The executable as the system resolved it (links followed); "" where the system cannot tell.
std::u16string ResolvedExecutablePath();

// Whether c ends a folder name in a path on this system.
bool IsPathSeparator(char16_t c);

}  // namespace platform::detail

#endif  // PLATFORM_PROCESSDETAIL_H
