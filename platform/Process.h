#ifndef PLATFORM_PROCESS_H
#define PLATFORM_PROCESS_H

// The running program: its executable's path and its parameters as the platform splits the
// command line.

#include <string>

namespace platform {

// Records the parameters that main received (used where the platform cannot give them itself).
void SetCommandLine(int argc, char** argv);

// The number of parameters after the program name.
int ParamCount();

// Parameter n (1 to ParamCount()); "" for any other n. ParamStr(0) is the executable's path.
std::u16string ParamStr(int n);

// The executable's full path, as the program was started by it: a program started through a
// symbolic link has the link's path (and works in the link's folder), on every system.
std::u16string ExecutablePath();

// The folder of ExecutablePath, ending in a path separator.
std::u16string ExecutableFolder();

// path with its extension (from the last "." after the last separator) replaced by ext, which
// includes its dot; ext is appended when path has no extension.
std::u16string ChangeFileExt(const std::u16string& path, const std::u16string& ext);

}  // namespace platform

#endif  // PLATFORM_PROCESS_H
