#!/usr/bin/env bash
# Every allocation of the whole process failing in turn: the built tool runs a mode run ("/R1",
# a chain through three points) on a small host's file with a text in code page 932 and a
# settings file with a preset, with the preloaded library fail_alloc.so failing its N-th malloc,
# calloc or realloc after main has started, for every N the fault-free run went through; then
# the same with every allocation from the N-th on failing. After each run the rules hold: the
# tool exits with status 0, never aborted; JWC_TEMP.TXT is absent or a complete answer (that of
# the fault-free run, or that of a failed load or of settings that could not be read), never the
# host's own input; k715.dat is the old file byte for byte, or the new one of the fault-free run
# and then only with its answer delivered (the settings record no end point of a line the host
# was not handed); nothing else is left in the folder but the lock file.
#
# Usage: alloc_sweep.sh EXECUTABLE FAIL_ALLOC_LIBRARY [STRIDE]
#   STRIDE: every how many points a run is made (default: every point, up to some 500 runs)
#   exit status 0 passed, 1 failed, 77 skipped (not Linux with glibc)
set -uo pipefail

exe=${1:?usage: alloc_sweep.sh EXECUTABLE FAIL_ALLOC_LIBRARY [STRIDE]}
shim=${2:?usage: alloc_sweep.sh EXECUTABLE FAIL_ALLOC_LIBRARY [STRIDE]}
stride=${3:-}
if [[ $(uname -s) != Linux || $exe == *.exe ]] || ! getconf GNU_LIBC_VERSION >/dev/null 2>&1; then
  echo "SKIP: the allocation sweep needs Linux with glibc"
  exit 77
fi
exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")
shim=$(cd "$(dirname "$shim")" && pwd)/$(basename "$shim")
root=$(mktemp -d "${TMPDIR:-/tmp}/k715_alloc.XXXXXX")
trap 'rm -rf "$root"' EXIT

# A text in code page 932 (the host's own encoding) takes the decoder along.
host=$'hp1 1 2\r\nhp2 3 4\r\nhp3 5 6\r\nch 0 0 1 0 "\x93\xfa\x96\x7b\r\n'
# The settings of an earlier run, as the tool writes them (so that a run that changes nothing
# leaves the file byte for byte), with a last end point the chain does not end at.
dat=$'\xEF\xBB\xBF10\r\n20\r\n7.5\r\n-8.5\r\n3\r\n4\r\n25\r\n1\r\nC=3 L=4 W=25\r\n'

# run DIR [VAR=VALUE...]: one mode run in a fresh DIR; its status in DIR.rc. Without the host's
# file or the settings file when NO_HOST or NO_DAT is set.
run() {
  local dir=$1
  shift
  rm -rf "$dir" && mkdir -p "$dir" && cp "$exe" "$dir/k715" || return 1
  [[ -n ${NO_HOST:-} ]] || printf '%s' "$host" >"$dir/JWC_TEMP.TXT"
  [[ -n ${NO_DAT:-} ]] || printf '%s' "$dat" >"$dir/k715.dat"
  (cd "$dir" && timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY "$@" LD_PRELOAD="$shim" ./k715 /R1) \
    >"$dir.out" 2>&1 </dev/null
  echo $? >"$dir.rc"
}

run "$root/base" K715_FAIL_REPORT="$root/base.count"
points=$(cat "$root/base.count" 2>/dev/null)
if [[ $(cat "$root/base.rc") != 0 || -z $points ]] || ! grep -q $'^1 2 3 4\r$' "$root/base/JWC_TEMP.TXT"; then
  echo "FAIL: the fault-free run: status $(cat "$root/base.rc"), $points allocations"
  cat "$root/base.out"
  exit 1
fi
answer=$root/base/JWC_TEMP.TXT
new_dat=$root/base/k715.dat
# The other complete answers: a load that failed (the model as it starts: the chain draws
# nothing), settings that could not be read (the values before reading), and both.
NO_HOST=1 run "$root/no_host"
NO_DAT=1 run "$root/no_dat"
NO_HOST=1 NO_DAT=1 run "$root/no_both"
fallbacks=("$root/no_host/JWC_TEMP.TXT" "$root/no_dat/JWC_TEMP.TXT" "$root/no_both/JWC_TEMP.TXT")
printf '%s' "$dat" >"$root/old_dat"
printf '%s' "$host" >"$root/host"
cmp -s "$new_dat" "$root/old_dat" && {
  echo "FAIL: the fault-free run left the settings as they were"
  exit 1
}

[[ -n $stride ]] || stride=$((points / 250 + 1))
failed=0
swept=0
# check WHAT DIR: the rules after one run.
check() {
  local what=$1 dir=$2 rc problems=() f
  rc=$(cat "$dir.rc")
  [[ $rc == 0 ]] || problems+=("status $rc")
  if [[ -e $dir/JWC_TEMP.TXT ]] && cmp -s "$dir/JWC_TEMP.TXT" "$answer"; then
    cmp -s "$dir/k715.dat" "$root/old_dat" || cmp -s "$dir/k715.dat" "$new_dat" ||
      problems+=("k715.dat neither the old nor the new file")
  else
    if [[ -e $dir/JWC_TEMP.TXT ]]; then
      if cmp -s "$dir/JWC_TEMP.TXT" "$root/host"; then
        problems+=("the host's own input left")
      elif ! cmp -s "$dir/JWC_TEMP.TXT" "${fallbacks[0]}" &&
        ! cmp -s "$dir/JWC_TEMP.TXT" "${fallbacks[1]}" &&
        ! cmp -s "$dir/JWC_TEMP.TXT" "${fallbacks[2]}"; then
        problems+=("JWC_TEMP.TXT not a complete answer")
      fi
    fi
    # No line of this run reached the host: the settings keep the end point they had.
    cmp -s "$dir/k715.dat" "$root/old_dat" || problems+=("k715.dat not the old file")
  fi
  for f in "$dir"/* "$dir"/.[!.]*; do
    [[ -e $f ]] || continue
    case ${f##*/} in
      k715 | JWC_TEMP.TXT | k715.dat | k715.lck) ;;
      *) problems+=("left behind: ${f##*/}") ;;
    esac
  done
  if ((${#problems[@]} > 0)); then
    ((failed++))
    local IFS=';'
    echo "FAIL: $what: ${problems[*]}"
    sed 's/^/    /' "$dir.out" | head -5
  fi
  ((swept++))
}

for from in 0 1; do
  for ((n = 1; n <= points; n += stride)); do
    run "$root/run" K715_FAIL_AT=$n K715_FAIL_FROM=$from
    check "allocation $n$([[ $from == 1 ]] && echo ' and on') failing" "$root/run"
  done
done

echo "allocation sweep of a /R1 run: $points allocation points, $swept runs (stride $stride), $failed broke the rules"
((failed == 0))
