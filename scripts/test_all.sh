#!/usr/bin/env bash
# Runs every test: the Linux build with g++ (warnings as errors), the same suite with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer, the tests of the loading threads under
# ThreadSanitizer, bounded fuzzing, and the Windows build (k715.exe) under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install_deps.sh" --windows
jobs=$(nproc)

echo "== g++, warnings as errors"
cmake -S "$root" -B "$root/build-ci-gcc" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DK715_WERROR=ON >/dev/null
cmake --build "$root/build-ci-gcc" -j"$jobs"
ctest --test-dir "$root/build-ci-gcc" -j"$jobs" --output-on-failure

echo "== clang, AddressSanitizer + UndefinedBehaviorSanitizer"
CXX=clang++ cmake -S "$root" -B "$root/build-ci-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DK715_WERROR=ON -DK715_SANITIZE=ON >/dev/null
cmake --build "$root/build-ci-asan" -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$root/build-ci-asan" -j"$jobs" --output-on-failure -LE gui

echo "== clang, ThreadSanitizer: the tests that load on worker threads and read with several"
CXX=clang++ cmake -S "$root" -B "$root/build-ci-tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DK715_WERROR=ON -DK715_TSAN=ON >/dev/null
cmake --build "$root/build-ci-tsan" -j"$jobs" --target JwwGaibu_test platform_test fuzz_load
export TSAN_OPTIONS=halt_on_error=1
"$root/build-ci-tsan/tests/unit/JwwGaibu_test" --gtest_filter='JwwReadFile.*' --gtest_brief=1
"$root/build-ci-tsan/tests/unit/platform_test" --gtest_brief=1 \
  --gtest_filter='TextPieces.*:ReadOpenFile.*:FileSystemTest.ReadFileBytes*'
"$root/build-ci-tsan/fuzz/fuzz_load" -runs=0 "$root/fuzz/corpus/tempfile" "$root/tests/data" \
  "$root/tests/e2e/cases"
unset TSAN_OPTIONS

echo "== fuzzing, 60 s a target (clang, libFuzzer, ASan+UBSan)"
"$root/fuzz/run_bounded.sh" 60

echo "== MinGW-w64 build of k715.exe and the suite, under Wine"
cmake -S "$root" -B "$root/build-ci-mingw" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DK715_WERROR=ON \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake" >/dev/null
cmake --build "$root/build-ci-mingw" -j"$jobs"
ctest --test-dir "$root/build-ci-mingw" -j"$jobs" --output-on-failure
