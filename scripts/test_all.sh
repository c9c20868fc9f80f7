#!/usr/bin/env bash
# Runs every test: the Linux build with g++ (warnings as errors), the same suite with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer, the tests of the loading threads under
# ThreadSanitizer, bounded fuzzing, and the Windows build (k715.exe) under Wine. Each build is a
# preset of CMakePresets.json (ci-gcc, ci-asan, ci-tsan, ci-fuzz, ci-mingw; build-ci-* folders).
#
# Usage: scripts/test_all.sh
#   K715_JOBS  build and test jobs (default: the number of processors)
#
# Every stage runs, also after an earlier one failed; the last line sums up all of them
# ("N passed, N failed, N skipped"), and the exit status is 1 when any stage failed. The run's
# temporary files (test folders, Wine's server folders) go to a folder of its own, removed at the
# end.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" || exit 1
jobs=${K715_JOBS:-$(nproc)}
start=$SECONDS

"$root/scripts/install_deps.sh" --windows || {
  echo "test_all: FAILED: scripts/install_deps.sh --windows; no stage ran"
  exit 1
}

# Like the system's temporary folder, open to every user: some fault cases run the tool as nobody.
run_dir=$(mktemp -d "${TMPDIR:-/tmp}/k715_test_all.XXXXXX")
chmod 755 "$run_dir"
mkdir -m 1777 "$run_dir/tmp"
export TMPDIR=$run_dir/tmp
# Test programs that Wine failed to start and that were run again (see cmake/wine-run.sh).
export K715_WINE_RETRY_LOG=$run_dir/wine-retries.log
cleanup() {
  # Wine's server of the Windows build's prefix, if still up, then the run's files.
  local wineserver=/usr/lib/wine/wineserver64
  [[ -x $wineserver ]] || wineserver=$(command -v wineserver || true)
  if [[ -n $wineserver && -d $root/build-ci-mingw/wineprefix ]]; then
    WINEPREFIX=$root/build-ci-mingw/wineprefix "$wineserver" -k 2>/dev/null || true
  fi
  rm -rf "$run_dir"
}
trap cleanup EXIT

# One line per stage: name, passed, failed, skipped, exit status, seconds.
summary=()
record() {
  summary+=("$1 $2 $3 $4 $5 $6")
}

# The counts of a ctest run from its output: "P F S" (skipped tests are not counted as passed).
ctest_counts() {
  local log=$1 total failed skipped
  total=$(sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "$log" | tail -1)
  failed=$(sed -n 's/.* \([0-9]*\) tests failed out of [0-9]*$/\1/p' "$log" | tail -1)
  skipped=$(grep -cE '^[[:space:]]+[0-9]+ - .* \((Skipped|Disabled)\)$' "$log")
  if [[ -z $total ]]; then
    echo "0 1 0" # no test ran: a failure of its own
  else
    echo "$((total - failed - skipped)) $failed $skipped"
  fi
}

# A configure, build and test stage of one preset. Extra arguments go to ctest.
ctest_stage() {
  local name=$1 preset=$2 t0=$SECONDS rc=0 log=$run_dir/$1.log p=0 f=1 s=0
  shift 2
  echo "== $name (preset $preset)"
  cmake --preset "$preset" >"$run_dir/$name.configure.log" 2>&1 || {
    cat "$run_dir/$name.configure.log"
    rc=1
  }
  ((rc == 0)) && { cmake --build --preset "$preset" -j"$jobs" || rc=1; }
  if ((rc == 0)); then
    ctest --preset "$preset" -j"$jobs" "$@" 2>&1 | tee "$log"
    rc=${PIPESTATUS[0]}
    read -r p f s <<<"$(ctest_counts "$log")"
  fi
  record "$name" "$p" "$f" "$s" "$rc" $((SECONDS - t0))
}

# The counts of GoogleTest runs from their XML reports: "P F S".
gtest_counts() {
  local passed=0 failed=0 skipped=0 f t fl s
  for f in "$@"; do
    [[ -s $f ]] || {
      failed=$((failed + 1))
      continue
    }
    t=$(grep -o -m1 '<testsuites tests="[0-9]*"' "$f" | tr -dc 0-9)
    fl=$(grep -c '<failure' "$f")
    s=$(grep -c '<skipped' "$f")
    passed=$((passed + ${t:-0} - fl - s))
    failed=$((failed + fl))
    skipped=$((skipped + s))
  done
  echo "$passed $failed $skipped"
}

tsan_stage() {
  local t0=$SECONDS rc=0 counts p f s out=$run_dir/tsan
  echo "== tsan: clang, ThreadSanitizer: the tests that load on worker threads and read with several"
  mkdir -p "$out"
  if cmake --preset ci-tsan >"$run_dir/tsan.configure.log" 2>&1 &&
    cmake --build --preset ci-tsan -j"$jobs"; then
    TSAN_OPTIONS=halt_on_error=1 build-ci-tsan/tests/unit/JwwGaibu_test \
      --gtest_filter='JwwReadFile.*:PlainLines.*:PageWarmer.*:Handoff.*' --gtest_brief=1 --gtest_output="xml:$out/read.xml" || rc=1
    # A large load on two processors, where the calling thread and its worker keep to one each.
    TSAN_OPTIONS=halt_on_error=1 taskset -c 0,1 build-ci-tsan/tests/unit/JwwGaibu_test \
      --gtest_filter='JwwReadFile.LargeFileReadsAlikeOnWorkers' --gtest_brief=1 --gtest_output="xml:$out/read2.xml" || rc=1
    TSAN_OPTIONS=halt_on_error=1 build-ci-tsan/tests/unit/platform_test --gtest_brief=1 \
      --gtest_filter='TextPieces.*:FilePieces.*:ReadOpenFile.*:FileSystemTest.ReadFileBytes*:ProcessorPin.*' \
      --gtest_output="xml:$out/platform.xml" || rc=1
    counts=$(gtest_counts "$out/read.xml" "$out/read2.xml" "$out/platform.xml")
    read -r p f s <<<"$counts"
    # The load fuzzer's seeds, replayed once: one check.
    if TSAN_OPTIONS=halt_on_error=1 build-ci-tsan/fuzz/fuzz_load -runs=0 fuzz/corpus/tempfile \
      tests/data tests/e2e/cases; then
      p=$((p + 1))
    else
      f=$((f + 1))
      rc=1
    fi
  else
    cat "$run_dir/tsan.configure.log"
    rc=1 p=0 f=1 s=0
  fi
  ((rc != 0 && f == 0)) && f=1
  record tsan "$p" "$f" "$s" "$rc" $((SECONDS - t0))
}

fuzz_stage() {
  local t0=$SECONDS rc=0 log=$run_dir/fuzz.log p f
  echo "== fuzzing: 60 s a target (clang, libFuzzer, ASan+UBSan; preset ci-fuzz)"
  K715_FUZZ_BUILD=$root/build-ci-fuzz K715_JOBS=$jobs fuzz/run_bounded.sh 60 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  p=$(grep -cE '^fuzz_[a-z]+: .*no crash$' "$log")
  f=$(grep -cE '^fuzz_[a-z]+: FAILED' "$log")
  ((rc != 0 && f == 0)) && f=1
  record fuzzing "$p" "$f" 0 "$rc" $((SECONDS - t0))
}

ctest_stage gcc ci-gcc
ctest_stage asan ci-asan
tsan_stage
fuzz_stage
ctest_stage mingw ci-mingw

echo
echo "== summary"
total_p=0 total_f=0 total_s=0 failed_stages=()
for line in "${summary[@]}"; do
  read -r name p f s rc secs <<<"$line"
  verdict=ok
  ((rc != 0 || f != 0)) && verdict=FAILED && failed_stages+=("$name")
  printf '%-8s %4d passed, %d failed, %d skipped  (%d s)  %s\n' "$name" "$p" "$f" "$s" "$secs" \
    "$verdict"
  total_p=$((total_p + p)) total_f=$((total_f + f)) total_s=$((total_s + s))
done
if [[ -s $K715_WINE_RETRY_LOG ]]; then
  echo "Wine failed to start $(wc -l <"$K715_WINE_RETRY_LOG") test run(s), each run again:"
  sed 's/^/  /' "$K715_WINE_RETRY_LOG"
fi
elapsed=$((SECONDS - start))
if ((${#failed_stages[@]})); then
  echo "test_all: FAILED (${failed_stages[*]}): $total_p passed, $total_f failed, $total_s skipped" \
    "in $((elapsed / 60)) min $((elapsed % 60)) s"
  exit 1
fi
echo "test_all: $total_p passed, $total_f failed, $total_s skipped in $((elapsed / 60)) min" \
  "$((elapsed % 60)) s"
