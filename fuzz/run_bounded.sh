#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (K715_FUZZ, with AddressSanitizer and
# UndefinedBehaviorSanitizer) and fuzzes each for a bounded time, all at once. Fails when any
# target crashes, leaks, hangs (-timeout) or runs out of memory (-rss_limit_mb); the input that
# did it is kept under the work folder and its path printed, ready to become a regression fixture
# (tests/data/regress_*).
#
# Each target starts from its seed folders and from the corpus that earlier long runs grew
# (fuzz/corpus/grown/TARGET.tar.gz, unpacked into the work folder).
#
# Usage: fuzz/run_bounded.sh [SECONDS]     (default 60 per target)
#   K715_FUZZ_BUILD  build folder (default build-ci-fuzz beside the sources)
#   K715_FUZZ_WORK   work folder for the grown corpora and crash inputs (default: a new temporary
#                    folder, removed after a clean run); a second run with the same folder goes on
#                    where the first stopped
#   K715_JOBS        build jobs (default: the number of processors)
#   K715_FUZZ_GROW   set to 1 to write the corpora back, minimised, into fuzz/corpus/grown after
#                    a clean run (for a long run, to be committed)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${K715_FUZZ_BUILD:-$root/build-ci-fuzz}
targets=(fuzz_load fuzz_roundtrip fuzz_numbers fuzz_settings)

# The fuzz preset: optimised, with debug information and with the assertions (no NDEBUG), for
# more inputs a second.
(cd "$root" && cmake --preset fuzz -B "$build" >/dev/null)
cmake --build "$build" -j"${K715_JOBS:-$(nproc)}" --target "${targets[@]}"

keep_work=${K715_FUZZ_WORK:+1}
work=${K715_FUZZ_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/k715_fuzz.XXXXXX")}
mkdir -p "$work"
# The targets write their scratch files into TMPDIR: memory is faster than the disk for that.
scratch=$work/scratch
[[ -d /dev/shm && -w /dev/shm ]] && scratch=$(mktemp -d /dev/shm/k715_fuzz.XXXXXX)
mkdir -p "$scratch"

seeds_temp=("$root/fuzz/corpus/tempfile" "$root/tests/data" "$root/tests/e2e/cases")
declare -A seeds=(
  [fuzz_load]="${seeds_temp[*]}"
  [fuzz_roundtrip]="${seeds_temp[*]}"
  [fuzz_numbers]="$root/fuzz/corpus/numbers"
  [fuzz_settings]="$root/fuzz/corpus/settings $root/tests/e2e/cases"
)
declare -A dict=(
  [fuzz_load]=jwc_temp.dict [fuzz_roundtrip]=jwc_temp.dict
  [fuzz_numbers]=numbers.dict [fuzz_settings]=numbers.dict
)

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$work/$t/corpus" "$work/$t/crashes"
  grown=$root/fuzz/corpus/grown/$t.tar.gz
  if [[ -f $grown && -z $(ls -A "$work/$t/corpus") ]]; then
    tar -xzf "$grown" -C "$work/$t/corpus"
  fi
  # New inputs go to the first folder (the work corpus); the seed folders are only read.
  # shellcheck disable=SC2086
  TMPDIR=$scratch "$build/fuzz/$t" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    -max_len=16384 -print_final_stats=1 -dict="$root/fuzz/${dict[$t]}" \
    -artifact_prefix="$work/$t/crashes/" "$work/$t/corpus" ${seeds[$t]} >"$work/$t/log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "$t: $(grep -E '^Done [0-9]+ runs' "$work/$t/log" || echo finished), no crash"
  else
    failed=1
    echo "$t: FAILED; log $work/$t/log; inputs:"
    ls -1 "$work/$t/crashes/" | sed "s|^|  $work/$t/crashes/|" || true
    grep -E 'ERROR|SUMMARY|fuzz check failed|runtime error|ParseDictionaryFile' "$work/$t/log" |
      head -5 | sed 's/^/  /' || true
  fi
done
[[ $scratch == /dev/shm/* ]] && rm -rf "$scratch"
if ((failed)); then
  echo "fuzzing found a failure; its inputs are kept in $work"
  exit 1
fi
if [[ ${K715_FUZZ_GROW:-} == 1 ]]; then
  mkdir -p "$root/fuzz/corpus/grown"
  for t in "${targets[@]}"; do
    rm -rf "$work/$t/merged" && mkdir -p "$work/$t/merged"
    TMPDIR=$work "$build/fuzz/$t" -merge=1 "$work/$t/merged" "$work/$t/corpus" >/dev/null 2>&1
    tar -czf "$root/fuzz/corpus/grown/$t.tar.gz" -C "$work/$t/merged" .
    echo "$t: $(ls "$work/$t/merged" | wc -l) inputs kept in fuzz/corpus/grown/$t.tar.gz"
  done
fi
[[ -n $keep_work ]] || rm -rf "$work"
echo "fuzzing: ${#targets[@]} targets, ${seconds} s each, no crash"
