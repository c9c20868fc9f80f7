#!/usr/bin/env bash
# TJGdata as its users meet it, in a scratch folder:
#   installed   "cmake --install" of this build's TJGdata component to a scratch prefix; it holds
#               the public headers, the libraries, the CMake package and the pkg-config file and
#               nothing else; a consumer project of five lines in an empty folder finds it with
#               find_package(TJGdata 1 REQUIRED), builds examples/offset.cpp against it and runs it
#               (natively, the same program is also built through pkg-config)
#   subproject  a consumer that takes the source tree in with add_subdirectory, beside targets
#               of its own named "platform" and "myfunc": only the library is built, no test, no
#               search for GoogleTest, FLTK or X11, nothing installed, and only the public headers
#               on its include path
# Either way the consumer's offset must answer exactly as this build's examples/offset does.
#
# Usage: run_package.sh installed|subproject SOURCE_DIR BUILD_DIR WORK_DIR OFFSET [CMAKE_ARGS...]
#   OFFSET      this build's offset, for the reference answer
#   CMAKE_ARGS  the consumer's configuration (compiler, build type, flags, toolchain file)
#   K715_LAUNCHER  command put in front of the programs (the Wine runner for the Windows build)
set -uo pipefail

mode=$1 src=$2 build=$3 work=$4 offset=$5
shift 5
config_args=("$@")
read -r -a launcher <<<"${K715_LAUNCHER:-}"
rm -rf "$work"
mkdir -p "$work"
failed=0
fail() {
  echo "FAIL $*"
  failed=$((failed + 1))
}
quiet() {  # runs a command, showing its output only when it fails
  local log="$work/last.log"
  "$@" >"$log" 2>&1 || {
    local rc=$?
    tail -40 "$log"
    return $rc
  }
}

consumer=$work/consumer
mkdir -p "$consumer"
cp "$src/examples/offset.cpp" "$consumer/"

if [[ $mode == installed ]]; then
  prefix=$work/prefix
  quiet cmake --install "$build" --prefix "$prefix" --component TJGdata || {
    fail "cmake --install"
    exit 1
  }
  (cd "$prefix" && find . -type f | sort | sed 's|^\./||') >"$work/files"
  cat >"$work/want_files" <<'FILES'
include/TJGdata/EntityKinds.h
include/TJGdata/JwwGaibu.h
include/TJGdata/OutputLines.h
include/TJGdata/Version.h
lib/cmake/TJGdata/TJGdataConfig.cmake
lib/cmake/TJGdata/TJGdataConfigVersion.cmake
lib/cmake/TJGdata/TJGdataTargets-CONFIG.cmake
lib/cmake/TJGdata/TJGdataTargets.cmake
lib/libTJGdata.a
lib/libk715_myfunc.a
lib/libk715_platform.a
lib/libk715_platform_base.a
lib/pkgconfig/TJGdata.pc
FILES
  sed -i -E 's/TJGdataTargets-[a-z]+\.cmake/TJGdataTargets-CONFIG.cmake/' "$work/files"
  diff -u "$work/want_files" "$work/files" || fail "the installed files"
  # A plain install (every component but the release zip's) holds the tool once, in bin/.
  quiet cmake --install "$build" --prefix "$work/all" || fail "cmake --install of everything"
  tools=$(cd "$work/all" && find . -type f \( -name k715 -o -name k715.exe \) | paste -sd' ')
  [[ $tools == ./bin/k715 || $tools == ./bin/k715.exe ]] ||
    fail "a plain install holds the tool as: ${tools:-nothing}"

  cat >"$consumer/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(offset_tool CXX)
find_package(TJGdata 1 REQUIRED)
add_executable(offset offset.cpp)
target_link_libraries(offset PRIVATE TJGdata::TJGdata)
CMAKE
  prefix_arg=(-DCMAKE_PREFIX_PATH="$prefix")
  # A cross build looks for packages only below its target's root: point it at this one.
  [[ -n ${K715_LAUNCHER:-} ]] && prefix_arg+=(-DTJGdata_DIR="$prefix/lib/cmake/TJGdata")
  # The version file refuses another major version.
  mkdir -p "$work/major"
  cat >"$work/major/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(major_version NONE)
find_package(TJGdata 99 QUIET)
if(TJGdata_FOUND)
  message(FATAL_ERROR "TJGdata 99 found")
endif()
CMAKE
  quiet cmake -S "$work/major" -B "$work/major/build" "${prefix_arg[@]}" || fail "find_package(TJGdata 99)"
else
  cat >"$consumer/platform.cpp" <<'CPP'
// Names that a consumer may well use for targets of its own.
int ConsumerPlatform() { return 1; }
CPP
  cat >"$consumer/include_path.cpp" <<'CPP'
// Only the public headers are on the include path of a TJGdata user.
#include <TJGdata/JwwGaibu.h>
#if __has_include("common/MyFunc.h") || __has_include("platform/TextFile.h") || \
    __has_include("tempfile/LineForms.h") || __has_include("tool/Unit1.h")
#error "an internal header of TJGdata is on the include path"
#endif
static_assert(TJGDATA_VERSION_MAJOR >= 1);
int ConsumerIncludePath() { return TJGDATA_VERSION; }
CPP
  cat >"$consumer/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(offset_tool CXX)
add_library(platform STATIC platform.cpp)
add_library(myfunc STATIC include_path.cpp)
add_subdirectory("$src" tjgdata)
target_link_libraries(myfunc PRIVATE TJGdata::TJGdata)
add_executable(offset offset.cpp)
target_link_libraries(offset PRIVATE TJGdata::TJGdata platform myfunc)
enable_testing()
CMAKE
  prefix_arg=()
fi

quiet cmake -S "$consumer" -B "$consumer/build" -G Ninja "${prefix_arg[@]}" "${config_args[@]}" || {
  fail "configure of the consumer"
  exit 1
}
quiet cmake --build "$consumer/build" --parallel 4 || {
  fail "build of the consumer"
  exit 1
}

if [[ $mode == subproject ]]; then
  cache=$consumer/build/CMakeCache.txt
  for searched in GTest_DIR FLTK_DIR X11_X11_LIB benchmark_DIR; do
    grep -q "^$searched:" "$cache" && fail "the subproject looked for ${searched%%_*}"
  done
  targets=$(cmake --build "$consumer/build" --target help | sed -n 's/: .*//p')
  for t in k715 k715_tool k715_fltk JwwGaibu_test fuzz_load k715_example_view; do
    grep -qx "$t" <<<"$targets" && fail "the subproject defines target $t"
  done
  tests=$(cd "$consumer/build" && ctest -N | sed -n 's/^Total Tests: //p')
  [[ $tests == 0 ]] || fail "the subproject added $tests tests"
  quiet cmake --install "$consumer/build" --prefix "$work/consumer_prefix" || fail "install of the consumer"
  if [[ -d "$work/consumer_prefix" ]] && [[ -n $(find "$work/consumer_prefix" -type f) ]]; then
    fail "the subproject installed files: $(cd "$work/consumer_prefix" && find . -type f | head -5)"
  fi
fi

# The consumer's offset against this build's.
exe=$consumer/build/offset
[[ -f $exe.exe ]] && exe=$exe.exe
mkdir -p "$work/ours" "$work/theirs"
cp "$src/tests/examples/selection.txt" "$work/ours/JWC_TEMP.TXT"
cp "$src/tests/examples/selection.txt" "$work/theirs/JWC_TEMP.TXT"
(cd "$work/ours" && "${launcher[@]}" "$offset" 10 20 JWC_TEMP.TXT) || fail "this build's offset"
(cd "$work/theirs" && "${launcher[@]}" "$exe" 10 20 JWC_TEMP.TXT) || fail "the consumer's offset"
cmp "$work/ours/JWC_TEMP.TXT" "$work/theirs/JWC_TEMP.TXT" || fail "the consumer's offset answers otherwise"

# pkg-config, for a native build of an installed package.
if [[ $mode == installed && -z ${K715_LAUNCHER:-} ]] && command -v pkg-config >/dev/null; then
  cxx=${K715_PACKAGE_CXX:-c++}
  flags=$(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs TJGdata) || fail "pkg-config"
  read -r -a extra <<<"${K715_PACKAGE_FLAGS:-}"
  # shellcheck disable=SC2086
  if quiet "$cxx" -std=c++20 "${extra[@]}" -o "$work/offset_pc" "$consumer/offset.cpp" $flags; then
    cp "$src/tests/examples/selection.txt" "$work/theirs/JWC_TEMP.TXT"
    (cd "$work/theirs" && "$work/offset_pc" 10 20 JWC_TEMP.TXT) || fail "offset built through pkg-config"
    cmp -s "$work/ours/JWC_TEMP.TXT" "$work/theirs/JWC_TEMP.TXT" || fail "offset built through pkg-config answers otherwise"
  else
    fail "the build through pkg-config"
  fi
fi

((failed == 0)) && echo "PASS $mode" && rm -rf "$work"
((failed == 0))
