# Cross build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64), run under Wine.
# The posix threading variant has the complete C++ library (std::mutex for GoogleTest, among
# others). The runtime is linked statically, so k715.exe needs no DLL beside the system's.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(K715_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${K715_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${K715_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${K715_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${K715_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs, test discovery and the end-to-end runs go through Wine, in a Wine prefix of the
# build tree, with the Japanese locale (ANSI code page 932).
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh;${CMAKE_BINARY_DIR}/wineprefix")
