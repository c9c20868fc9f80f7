#ifndef PLATFORM_PROCESSDETAIL_H
#define PLATFORM_PROCESSDETAIL_H

// What the portable Process.cpp asks of the per-system sources (Process_posix.cpp,
// Process_win32.cpp).

#include <string>
#include <vector>

namespace platform::detail {

// The program's parameters, the program name first. argc and argv are what main received; with
// argv null the system's own record is used. On POSIX argv is the source (UTF-8, invalid bytes
// giving U+FFFD), and /proc/self/cmdline stands in for a null argv; Windows reads its own wide
// command line in either case.
std::vector<std::u16string> SystemArguments(int argc, char** argv);

// Whether SystemArguments takes the parameters from argv (rather than from the system).
bool ArgumentsComeFromMain();

// The full path the program was started by: argv0 (the recorded program name) made absolute,
// through the search of PATH when it names no folder, with symbolic links left unresolved, when
// it names the running executable; the system's own record of the executable otherwise (on
// Windows always: the system records the path the program was started by).
std::u16string SystemExecutablePath(const std::u16string& argv0);

// The executable as the system resolved it (links followed); "" where the system cannot tell.
std::u16string ResolvedExecutablePath();

// Whether c ends a folder name in a path on this system.
bool IsPathSeparator(char16_t c);

}  // namespace platform::detail

#endif  // PLATFORM_PROCESSDETAIL_H
