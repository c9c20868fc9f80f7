#!/usr/bin/env bash
# File-system faults met by the built tool, run as a process in a folder of its own with the
# host's file JWC_TEMP.TXT and the settings file k715.dat:
#   - every system call that reads or writes one of the two files failing in turn, and the
#     process killed at each of them (strace's fault injection; skipped without strace);
#   - a read-only folder, a full disk and a disk without free inodes (a small tmpfs; skipped
#     where mounting is not allowed);
#   - an unreadable settings file (real permissions, the tool run as "nobody").
# The rules hold in every case: the tool exits with status 0 unless it was killed; JWC_TEMP.TXT
# is absent or a complete file, never a torn one, and a failed save leaves none; the settings
# file is the old one, intact, or the complete new one; a failure leaves no other file behind,
# and a killed run at most the temporary file of the write it was killed in and its lock file.
#
# Usage: faults.sh EXECUTABLE           exit status 0 passed, 1 failed, 77 skipped
set -uo pipefail

exe=${1:?usage: faults.sh EXECUTABLE}
if [[ $(uname -s) != Linux || $exe == *.exe || -n ${K715_LAUNCHER:-} ]]; then
  echo "SKIP: the fault cases need Linux and the native executable"
  exit 77
fi
exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")
root=$(mktemp -d "${TMPDIR:-/tmp}/k715_faults.XXXXXX")
chmod 755 "$root"  # "nobody" must reach the folders below
mounts=()
cleanup() {
  local m
  for m in "${mounts[@]}"; do umount "$m" 2>/dev/null; done
  rm -rf "$root"
}
trap cleanup EXIT

old_temp=$'hp1 1 2\r\nhp2 3 4\r\n'
old_dat=$'\xEF\xBB\xBF10\r\n20\r\n7.5\r\n-8.5\r\n3\r\n4\r\n25\r\n1\r\nC=3 L=4 W=25\r\n'
passed=0
failed=0
skipped=0

# case_dir NAME: a fresh folder with the executable, the old host's file and the old settings.
new_case() {
  local dir=$root/$1
  mkdir -p "$dir"
  cp "$exe" "$dir/k715"
  printf '%s' "$old_temp" >"$dir/JWC_TEMP.TXT"
  printf '%s' "$old_dat" >"$dir/k715.dat"
  echo "$dir"
}

# run_tool DIR [COMMAND...]: runs the tool as a mode run ("/R0") in DIR, with COMMAND in front.
run_tool() {
  local dir=$1
  shift
  # Waited for in the background, so that the shell's notice of a killed run stays quiet.
  {
    (cd "$dir" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$@" ./k715 /R0) \
      >"$dir.out" 2>&1 </dev/null &
    wait $!
  } 2>/dev/null
}

# The files to compare with: the old ones, and the outputs of fault-free runs with both files,
# without the host's file (the line then ends at (0, 0)) and without the settings file.
ref=$root/ref
baseline() {
  local dir
  mkdir -p "$ref"
  printf '%s' "$old_temp" >"$ref/old_temp" && printf '%s' "$old_dat" >"$ref/old_dat" &&
    dir=$(new_case base) && run_tool "$dir" && cp "$dir/JWC_TEMP.TXT" "$ref/good_temp" &&
    cp "$dir/k715.dat" "$ref/good_dat" &&
    dir=$(new_case base_no_temp) && rm "$dir/JWC_TEMP.TXT" && run_tool "$dir" &&
    cp "$dir/JWC_TEMP.TXT" "$ref/empty_temp" && cp "$dir/k715.dat" "$ref/empty_dat" &&
    dir=$(new_case base_no_dat) && rm "$dir/k715.dat" && run_tool "$dir" &&
    cp "$dir/JWC_TEMP.TXT" "$ref/default_temp"
}

# is FILE REF...: whether FILE is byte for byte one of the references ("absent": no file).
is() {
  local file=$1 r
  shift
  for r in "$@"; do
    if [[ $r == absent ]]; then
      [[ -e $file ]] || return 0
    elif [[ -f $file ]] && cmp -s "$file" "$ref/$r"; then
      return 0
    fi
  done
  return 1
}

# state FILE REF...: the first reference that FILE is, for the log ("absent" when missing).
state() {
  local file=$1 r
  shift
  [[ -e $file ]] || {
    echo absent
    return
  }
  for r in "$@"; do
    cmp -s "$file" "$ref/$r" && {
      echo "${r%_*}"
      return
    }
  done
  echo other
}

# check NAME DIR RC KIND: the rules for a run that ended with status RC. KIND is "error" (a
# system call failed), "kill" (the process was killed) or "ro" (nothing could change).
check() {
  local name=$1 dir=$2 rc=$3 kind=$4 problems=() f others=()
  local temp=$dir/JWC_TEMP.TXT dat=$dir/k715.dat
  case $kind in
    kill) [[ $rc -eq 137 ]] || problems+=("status $rc, not killed") ;;
    *) [[ $rc -eq 0 ]] || problems+=("exit status $rc") ;;
  esac
  case $kind in
    error)
      is "$temp" absent good_temp empty_temp default_temp ||
        problems+=("JWC_TEMP.TXT neither absent nor complete") ;;
    kill)
      is "$temp" old_temp good_temp || problems+=("JWC_TEMP.TXT neither the old nor the new file") ;;
    ro) is "$temp" old_temp || problems+=("JWC_TEMP.TXT changed") ;;
  esac
  if [[ $kind == ro ]]; then
    is "$dat" old_dat || problems+=("k715.dat changed")
  else
    is "$dat" old_dat good_dat empty_dat ||
      problems+=("k715.dat neither the old one intact nor the new one")
  fi
  for f in "$dir"/* "$dir"/.[!.]*; do
    [[ -e $f ]] || continue
    case ${f##*/} in
      k715 | JWC_TEMP.TXT | k715.dat) ;;
      *) others+=("${f##*/}") ;;
    esac
  done
  if [[ $kind == kill ]]; then
    # A killed run may leave its lock file (which the system let go of, so it locks nothing) and
    # the temporary file of the write it was killed in.
    local tmps=()
    for f in "${others[@]}"; do
      [[ $f == k715.lck ]] && continue
      tmps+=("$f")
      [[ $f == JWC_TEMP.TXT.tmp* || $f == k715.dat.tmp* ]] || problems+=("left behind: $f")
    done
    ((${#tmps[@]} <= 1)) || problems+=("left behind: ${tmps[*]}")
  else
    ((${#others[@]} == 0)) || problems+=("left behind: ${others[*]}")
  fi
  if ((${#problems[@]})); then
    echo "FAIL $name: ${problems[*]}"
    ((failed++))
  else
    echo "ok   $name: JWC_TEMP.TXT $(state "$temp" old_temp good_temp empty_temp default_temp)," \
      "k715.dat $(state "$dat" old_dat good_dat empty_dat)${others:+, left: ${others[*]}}"
    ((passed++))
  fi
}

# ---- System calls failing, and the process killed, at each of them ----

# The system calls of a fault-free run that touch the two files, as "name ordinal what": the
# ordinal counts that system call from the start of the process, as strace's when= does.
touching_calls() {
  awk '
    {
      sub(/^[0-9]+ +/, "")
      name = $0; sub(/\(.*/, "", name)
      n = ++count[name]
      if (name == "openat" && ($0 ~ /JWC_TEMP\.TXT|k715\.dat/)) {
        fd = $0; sub(/.*= /, "", fd)
        what = ($0 ~ /O_CREAT/) ? "create" : "open"
        file = ($0 ~ /JWC_TEMP/) ? "temp" : "dat"
        mine[fd] = what " " file
        print name, n, what, file
      } else if (name ~ /^(read|pread64|write|fsync|close)$/) {
        fd = $0; sub(/^[a-z]+\(/, "", fd); sub(/[,)].*/, "", fd)
        if (fd in mine) {
          split(mine[fd], part, " ")
          print name, n, part[1], part[2]
          if (name == "close") delete mine[fd]
        }
      } else if (name ~ /^rename/ && $0 ~ /\.tmp/) {
        file = ($0 ~ /JWC_TEMP/) ? "temp" : "dat"
        print name, n, "create", file
      }
    }' "$1"
}

error_for() {
  case $1 in
    openat) echo ENOSPC ;;
    write) echo ENOSPC ;;
    read | pread64 | fsync | close) echo EIO ;;
    rename*) echo EROFS ;;
  esac
}

syscall_cases() {
  if ! command -v strace >/dev/null; then
    echo "SKIP system calls: no strace"
    ((skipped++))
    return
  fi
  local dir calls=(openat read pread64 write fsync close rename renameat renameat2)
  # LeakSanitizer refuses to run under a tracer; the other sanitizers stay on.
  local ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
  export ASAN_OPTIONS
  dir=$(new_case trace)
  if ! (cd "$dir" && env -u DISPLAY strace -f -qq -o "$root/trace.log" \
    -e trace="$(IFS=,; echo "${calls[*]}")" ./k715 /R0) >/dev/null 2>&1; then
    echo "SKIP system calls: strace cannot trace here"
    ((skipped++))
    return
  fi
  local name ord what file n=0 rc
  while read -r name ord what file; do
    n=$((n + 1))
    # A failing call.
    local label="$name #$ord ($what $file)"
    dir=$(new_case "call$n")
    run_tool "$dir" strace -f -qq -o /dev/null -e trace="$name" \
      -e inject="$name:error=$(error_for "$name"):when=$ord"
    rc=$?
    check "$label failing" "$dir" "$rc" error
    # The process killed as it makes the call.
    dir=$(new_case "kill$n")
    run_tool "$dir" strace -f -qq -o /dev/null -e trace="$name" \
      -e inject="$name:signal=SIGKILL:when=$ord"
    rc=$?
    check "killed at $label" "$dir" "$rc" kill
  done < <(touching_calls "$root/trace.log")
  ((n > 0)) || {
    echo "FAIL system calls: no call touching the files was found in the trace"
    ((failed++))
  }
}

# ---- Small file systems ----

# mount_tmpfs DIR OPTIONS: a tmpfs of our own at DIR; false where mounting is not allowed.
mount_tmpfs() {
  mkdir -p "$1"
  mount -t tmpfs -o "$2" tmpfs "$1" 2>/dev/null || return 1
  mounts+=("$1")
}

mount_cases() {
  local dir size
  size=$(($(stat -c %s "$exe") / 1024 + 256))
  dir=$root/ro
  if ! mount_tmpfs "$dir" "size=${size}k"; then
    echo "SKIP read-only folder, full disk, no inodes: mounting a tmpfs is not allowed here"
    ((skipped++))
    return
  fi
  cp "$exe" "$dir/k715" && printf '%s' "$old_temp" >"$dir/JWC_TEMP.TXT" &&
    printf '%s' "$old_dat" >"$dir/k715.dat"
  mount -o remount,ro "$dir"
  run_tool "$dir"
  check "read-only folder" "$dir" $? ro

  # A full disk with no page, one page and two pages free.
  local free
  for free in 0 1 2; do
    dir=$root/full$free
    mount_tmpfs "$dir" "size=${size}k" || continue
    cp "$exe" "$dir/k715" && printf '%s' "$old_temp" >"$dir/JWC_TEMP.TXT" &&
      printf '%s' "$old_dat" >"$dir/k715.dat"
    local avail
    avail=$(df --output=avail -B4096 "$dir" | tail -1)
    if ((avail > free)); then
      head -c $(((avail - free) * 4096)) /dev/zero >"$dir/.filler" 2>/dev/null
    fi
    run_tool "$dir"
    local rc=$?
    rm -f "$dir/.filler"
    check "full disk, $free pages free" "$dir" $rc error
  done

  # A full disk without a host's file to make room: the host's file takes the last page, and
  # the settings file cannot be written.
  dir=$root/full_no_temp
  if mount_tmpfs "$dir" "size=${size}k"; then
    cp "$exe" "$dir/k715" && printf '%s' "$old_dat" >"$dir/k715.dat"
    avail=$(df --output=avail -B4096 "$dir" | tail -1)
    ((avail > 1)) && head -c $(((avail - 1) * 4096)) /dev/zero >"$dir/.filler" 2>/dev/null
    run_tool "$dir"
    rc=$?
    rm -f "$dir/.filler"
    check "full disk, 1 page free, no host's file" "$dir" $rc error
  fi

  # No inode left: the temporary file cannot be created.
  dir=$root/inodes
  mount_tmpfs "$dir" "size=${size}k,nr_inodes=4" || return
  cp "$exe" "$dir/k715" && printf '%s' "$old_temp" >"$dir/JWC_TEMP.TXT" &&
    printf '%s' "$old_dat" >"$dir/k715.dat"
  run_tool "$dir"
  check "no free inode" "$dir" $? error
}

# ---- Permissions ----

permission_cases() {
  if [[ $(id -u) -ne 0 ]] || ! command -v setpriv >/dev/null; then
    echo "SKIP unreadable settings file: needs root and setpriv"
    ((skipped++))
    return
  fi
  local dir
  dir=$(new_case unreadable)
  chmod 777 "$dir" && chmod 666 "$dir/JWC_TEMP.TXT" && chmod 000 "$dir/k715.dat"
  run_tool "$dir" setpriv --reuid=65534 --regid=65534 --clear-groups
  local rc=$?
  chmod 644 "$dir/k715.dat" 2>/dev/null
  check "unreadable settings file" "$dir" $rc error
}

baseline || {
  echo "FAIL: the fault-free runs did not complete"
  exit 1
}
syscall_cases
mount_cases
permission_cases

echo "$passed passed, $failed failed, $skipped skipped"
((failed == 0)) || exit 1
((passed > 0)) || exit 77
exit 0
