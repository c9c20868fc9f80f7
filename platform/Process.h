#ifndef PLATFORM_PROCESS_H
#define PLATFORM_PROCESS_H

// The running program: the command line it was started with, its executable's path and folder.

#include <string>
#include <vector>

namespace platform {

// How the program was started: the name it was started by and its parameters.
struct CommandLine {
  std::u16string programName;          // the program's own name on the command line (argv[0])
  std::vector<std::u16string> params;  // parameter 1 first
};

// The command line of this process, read once; argc and argv are what main received. On POSIX
// systems they are the source, read as UTF-8 (an invalid byte gives U+FFFD). On Windows the
// process's own wide command line is split as the system splits it for every program (quotes
// group, backslashes before a quote escape it); argv, narrowed to the ANSI code page, is not used.
CommandLine ReadCommandLine(int argc, char** argv);

// The executable's full path, as the program was started by it (programName, the
// CommandLine's): a program started through a symbolic link has the link's path (and works in the
// link's folder), on every system. Where programName names no file, or another one, the system's
// own record of the executable.
std::u16string ExecutablePath(const std::u16string& programName);

// The folder of ExecutablePath(programName), ending in a path separator.
std::u16string ExecutableFolder(const std::u16string& programName);

// The folder part of path, up to and with its last separator; empty when it has none.
std::u16string FolderOf(const std::u16string& path);

// path with its extension (from the last "." after the last separator) replaced by ext, which
// includes its dot; ext is appended when path has no extension.
std::u16string ChangeFileExt(const std::u16string& path, const std::u16string& ext);

}  // namespace platform

#endif  // PLATFORM_PROCESS_H
