#!/usr/bin/env bash
# File-system faults met by the built tool, run as a process in a folder of its own with the
# host's file JWC_TEMP.TXT and the settings file k715.dat:
#   - every system call that reads or writes one of the two files failing in turn, and the
#     process killed at each of them (strace's fault injection; skipped without strace);
#   - a read-only folder, a full disk and a disk without free inodes (a small tmpfs; skipped
#     where mounting is not allowed);
#   - an unreadable settings file (real permissions, the tool run as "nobody");
#   - a hostile user's conditions: memory limits (ulimit -v) while the settings file or a large or
#     sparse host's file is read, a folder that refuses new files (as "nobody"), a start through
#     a symbolic link, a folder path and an executable name near the system's limits, files of
#     restricted modes and a read-only settings file, ten runs at once in one folder.
# The rules hold in every case: the tool exits with status 0 unless it was killed; JWC_TEMP.TXT
# is absent or a complete file, never a torn one, and a failed save leaves none; the settings
# file is the old one, intact, or the complete new one; a failure leaves no other file behind,
# and a killed run at most the temporary file of the write it was killed in and its lock file.
#
# With K715_LAUNCHER (the Windows build under Wine) the cases that Wine can set up run: the folder
# that refuses new files (as "nobody", in a Wine prefix of its own), the symbolic link, the long
# executable name, the read-only settings file and the concurrent runs.
#
# Usage: faults.sh EXECUTABLE           exit status 0 passed, 1 failed, 77 skipped
set -uo pipefail

exe=${1:?usage: faults.sh EXECUTABLE}
read -r -a launcher <<<"${K715_LAUNCHER:-}"
wine_mode=${K715_LAUNCHER:+yes}
if [[ $(uname -s) != Linux || ($exe == *.exe && -z $wine_mode) ]]; then
  echo "SKIP: the fault cases need Linux (and a launcher for the Windows build)"
  exit 77
fi
exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")
exe_name=k715${wine_mode:+.exe}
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
  cp "$exe" "$dir/$exe_name"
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
    (cd "$dir" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$@" "${launcher[@]}" \
      "./$exe_name" /R0) >"$dir.out" 2>&1 </dev/null &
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
    # Under the sanitizers the count of a system call can differ by a few from run to run (their
    # own calls), so the kill may miss: a run that it did not reach must be a fault-free one.
    kill)
      [[ $rc -eq 137 ]] || { [[ $rc -eq 0 ]] && is "$temp" good_temp && is "$dat" good_dat; } ||
        problems+=("status $rc, not killed") ;;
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
      "$exe_name" | JWC_TEMP.TXT | k715.dat) ;;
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

# ---- A hostile user's conditions ----
#
# Each case names the pairs of files that a run may leave: the host's file and the settings file
# must come from the same run (the settings record only a line the host was handed), so "absent
# with the old settings" is one outcome, "the answer with the new settings" another.

# pair_is NAME DIR RC TEMP_REF:DAT_REF...: the rules for a run that ended with status RC, and the
# two files one of the pairs of references ("absent" for no file).
pair_is() {
  local name=$1 dir=$2 rc=$3 pair problems=() f others=()
  shift 3
  [[ $rc -eq 0 ]] || problems+=("exit status $rc")
  local matched=
  for pair in "$@"; do
    if is "$dir/JWC_TEMP.TXT" "${pair%%:*}" && is "$dir/k715.dat" "${pair##*:}"; then
      matched=$pair
      break
    fi
  done
  [[ -n $matched ]] || problems+=("JWC_TEMP.TXT $(state "$dir/JWC_TEMP.TXT" old_temp good_temp \
    empty_temp default_temp) with k715.dat $(state "$dir/k715.dat" old_dat good_dat empty_dat \
    big_dat big_good_dat), not one of: $*")
  for f in "$dir"/* "$dir"/.[!.]*; do
    [[ -e $f ]] || continue
    case ${f##*/} in
      "$exe_name" | JWC_TEMP.TXT | k715.dat | "${exempt:-$exe_name}") ;;
      *) others+=("${f##*/}") ;;
    esac
  done
  ((${#others[@]} == 0)) || problems+=("left behind: ${others[*]}")
  if ((${#problems[@]})); then
    echo "FAIL $name: ${problems[*]}"
    ((failed++))
  else
    echo "ok   $name: $matched"
    ((passed++))
  fi
}

# Under AddressSanitizer the address space is reserved whole: a limit on it cannot be set.
limits_allowed() {
  ! grep -q __asan_init "$exe" 2>/dev/null
}

memory_cases() {
  if ! limits_allowed; then
    echo "SKIP memory limits: the executable is built with AddressSanitizer"
    ((skipped++))
    return
  fi
  local dir limit
  # A settings file of 400,001 presets (5.8 MB): whatever part of reading it runs out of
  # memory, it is left as it is, and the run draws with the values before reading.
  {
    printf '\xEF\xBB\xBF10\r\n20\r\n7.5\r\n-8.5\r\n3\r\n4\r\n25\r\n400001\r\n'
    yes $'C=3 L=4 W=25\r' | head -n 400001
  } >"$ref/big_dat"
  # The same settings after a complete run: the new end point, everything else as it was.
  sed '3s/.*/3\r/;4s/.*/4\r/' "$ref/big_dat" >"$ref/big_good_dat"
  for limit in 20000 40000 80000 160000; do
    dir=$(new_case "big_dat_$limit")
    cp "$ref/big_dat" "$dir/k715.dat"
    run_tool "$dir" bash -c "ulimit -v $limit && exec \"\$@\"" limit
    pair_is "settings file of 400,001 presets, ulimit -v $limit" "$dir" $? \
      default_temp:big_dat good_temp:big_good_dat good_temp:big_dat absent:big_dat
  done
  # A host's file of 2 million entity lines (90 MB) after its two points: a load that runs out
  # of memory draws from nothing and still answers; never the host's input is left.
  {
    printf '%s' "$old_temp"
    yes $'12345.6789 23456.7891 34567.8912 45678.9123\r' | head -n 2000000
  } >"$root/big_temp"
  # (Below about 8000 KB the process cannot even start.)
  for limit in 8000 200000 400000 820000 4000000; do
    dir=$(new_case "big_temp_$limit")
    cp "$root/big_temp" "$dir/JWC_TEMP.TXT"
    run_tool "$dir" bash -c "ulimit -v $limit && exec \"\$@\"" limit
    pair_is "host's file of 2 million lines, ulimit -v $limit" "$dir" $? \
      good_temp:good_dat empty_temp:empty_dat absent:old_dat
  done
  rm -f "$root/big_temp"
  # A sparse host's file of 2.6 GB holding its two points: read by what it holds.
  dir=$(new_case sparse)
  truncate -s 2600M "$dir/JWC_TEMP.TXT"
  run_tool "$dir" bash -c 'ulimit -v 500000 && exec "$@"' limit
  pair_is "sparse host's file of 2.6 GB, ulimit -v 500000" "$dir" $? good_temp:good_dat
}

# A folder that refuses new files, whose files may be written, as an unprivileged user: the
# answer is written in place, and the settings file stays as it was.
folder_cases() {
  if [[ $(id -u) -ne 0 ]] || ! command -v setpriv >/dev/null; then
    echo "SKIP folder refusing new files: needs root and setpriv"
    ((skipped++))
    return
  fi
  local dir as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  if [[ -n $wine_mode ]]; then
    # Wine refuses a prefix that is not the user's own: "nobody" gets a copy of the build's, its
    # folders and the files Wine writes its own, the rest linked.
    local prefix=$root/nobody_prefix f
    cp -al "${launcher[1]}" "$prefix" 2>/dev/null || {
      echo "SKIP folder refusing new files: cannot copy the Wine prefix"
      ((skipped++))
      return
    }
    find "$prefix" -type d -exec chown 65534:65534 {} +
    for f in "$prefix"/* "$prefix"/.[!.]*; do
      [[ -f $f ]] && cp --remove-destination "$f" "$f.copy" && mv "$f.copy" "$f" &&
        chown 65534:65534 "$f"
    done
    mkdir -p "$root/nobody_tmp" && chown 65534:65534 "$root/nobody_tmp"
    as_nobody+=(env HOME="$root/nobody_tmp" TMPDIR="$root/nobody_tmp")
    local saved=("${launcher[@]}")
    launcher[1]=$prefix
  fi
  dir=$(new_case unwritable_folder)
  chmod 755 "$dir" && chmod 666 "$dir/JWC_TEMP.TXT" "$dir/k715.dat"
  run_tool "$dir" "${as_nobody[@]}"
  pair_is "folder refusing new files" "$dir" $? good_temp:old_dat
  [[ -n $wine_mode ]] && launcher=("${saved[@]}")
}

# Started through a symbolic link (by its path, and found in PATH): the tool works in the link's
# folder, and the link target's folder is left as it was.
link_cases() {
  local dir target how rc hows=(path search)
  [[ -n $wine_mode ]] && hows=(path)  # Wine searches its own path, not PATH
  for how in "${hows[@]}"; do
    target=$root/elsewhere_$how
    mkdir -p "$target"
    cp "$exe" "$target/$exe_name"
    printf 'not for the tool\r\n' >"$target/JWC_TEMP.TXT"
    dir=$(new_case "link_$how")
    rm "$dir/$exe_name"
    if ! ln -s "$target/$exe_name" "$dir/$exe_name" 2>/dev/null; then
      echo "SKIP symbolic link: cannot make one here"
      ((skipped++))
      return
    fi
    if [[ $how == path ]]; then
      run_tool "$dir"
    else
      {
        (cd "$root" && env -u DISPLAY PATH="$dir:$PATH" timeout 60 k715 /R0) >"$dir.out" 2>&1 \
          </dev/null &
        wait $!
      } 2>/dev/null
    fi
    rc=$?
    pair_is "started through a symbolic link ($how)" "$dir" $rc good_temp:good_dat
    if [[ -e $target/k715.dat || $(cat "$target/JWC_TEMP.TXT") != $'not for the tool\r' ]]; then
      echo "FAIL started through a symbolic link ($how): the link target's folder was written"
      ((failed++))
    fi
  done
}

# Started through a descriptor that the program does not keep (fexecve of a close-on-exec one):
# the system records "/dev/fd/N" as the path executed, which names nothing in the new process, or
# another file once the descriptor is reused. The tool works beside the executable itself.
descriptor_case() {
  local dir rc
  command -v python3 >/dev/null || {
    echo "SKIP started through a descriptor: no python3"
    ((skipped++))
    return
  }
  dir=$(new_case descriptor)
  # python3 -c SCRIPT ./k715 /R0: the tool opened close-on-exec and executed through its descriptor.
  run_tool "$dir" python3 -c '
import os, sys
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_CLOEXEC)
os.execve(fd, ["/dev/fd/%d" % fd] + sys.argv[2:], os.environ)'
  rc=$?
  pair_is "started through a descriptor" "$dir" $rc good_temp:good_dat
}

# A folder path near the system's limit, and an executable name near the name limit: the
# temporary files take short names, nothing is lost and nothing left.
long_name_cases() {
  local dir name
  # A folder path near the limit of the system's paths is a Linux case: Wine's drive letters add
  # to the path.
  [[ -z $wine_mode ]] && long_folder_case
  printf -v name '%0245d' 0
  name=k${name:1}
  [[ -n $wine_mode ]] && name=${name:0:241}.exe
  dir=$(new_case long_exe)
  mv "$dir/$exe_name" "$dir/$name"
  mv "$dir/k715.dat" "$dir/${name%.exe}.dat"
  {
    (cd "$dir" && env -u DISPLAY timeout 60 "${launcher[@]}" "./$name" /R0) >"$dir.out" 2>&1 \
      </dev/null &
    wait $!
  } 2>/dev/null
  local rc=$?
  mv "$dir/${name%.exe}.dat" "$dir/k715.dat" 2>/dev/null
  exempt=$name pair_is "executable name of ${#name} characters" "$dir" $rc good_temp:good_dat
}

long_folder_case() {
  local dir=$root/long part
  printf -v part '%0200d' 0
  while ((${#dir} + 201 <= 4078)); do dir+=/$part; done
  printf -v part '%0*d' $((4078 - ${#dir} - 1)) 0
  dir+=/$part
  if ! mkdir -p "$dir" 2>/dev/null; then
    echo "SKIP long folder path: cannot make one here"
    ((skipped++))
  else
    cp "$exe" "$dir/$exe_name" && printf '%s' "$old_temp" >"$dir/JWC_TEMP.TXT" &&
      printf '%s' "$old_dat" >"$dir/k715.dat"
    run_tool "$dir"
    pair_is "folder path of ${#dir} characters" "$dir" $? good_temp:good_dat
  fi
}

# Permissions: a replaced file keeps its mode and group; a read-only settings file is left alone.
permission_keeping_cases() {
  local dir mode modes group modes_kept=(600 640 444)
  group=$(getent group daemon | cut -d: -f3)
  # Under Wine a file has no mode of its own beyond the read-only attribute.
  [[ -n $wine_mode ]] && modes_kept=(444) group=
  for mode in "${modes_kept[@]}"; do
    dir=$(new_case "mode_$mode")
    chmod "$mode" "$dir/k715.dat"
    chmod "${mode/444/600}" "$dir/JWC_TEMP.TXT"
    [[ -n $group ]] && chgrp "$group" "$dir/k715.dat" "$dir/JWC_TEMP.TXT"
    run_tool "$dir"
    local rc=$?
    modes=$(stat -c '%a %g' "$dir/JWC_TEMP.TXT")/$(stat -c '%a %g' "$dir/k715.dat")
    if [[ $mode == 444 ]]; then
      pair_is "read-only settings file" "$dir" $rc good_temp:old_dat
    else
      pair_is "files of mode $mode" "$dir" $rc good_temp:good_dat
    fi
    if [[ -n $group && $modes != "${mode/444/600} $group/$mode $group" ]]; then
      echo "FAIL files of mode $mode: came back as $modes"
      ((failed++))
    fi
  done
}

# Runs in one folder take turns: in rounds of ten concurrent runs, each drawing a line of its
# own, the host's file and the settings file always come from the same run.
concurrency_cases() {
  local dir round i mismatched=0 torn=0 rounds=20
  [[ -n $wine_mode ]] && rounds=5
  dir=$(new_case concurrent)
  for round in $(seq 1 "$rounds"); do
    for i in $(seq 1 10); do
      (cd "$dir" && env -u DISPLAY timeout 60 "${launcher[@]}" "./$exe_name" /R3 0 0 "$i" "$i" \
        >/dev/null 2>&1 </dev/null) &
    done
    wait
    local last end
    last=$(tail -n 1 "$dir/JWC_TEMP.TXT" | tr -d '\r')
    end=$(sed -n '3p;4p' "$dir/k715.dat" | tr -d '\r' | paste -sd' ')
    [[ $last == "0 0 "* ]] || ((torn++))
    [[ ${last#0 0 } == "$end" ]] || ((mismatched++))
  done
  if ((mismatched + torn)); then
    echo "FAIL concurrent runs: $mismatched of $rounds rounds with a mismatched pair, $torn torn"
    ((failed++))
  else
    echo "ok   concurrent runs: $rounds rounds of 10, every pair from one run"
    ((passed++))
  fi
}

baseline || {
  echo "FAIL: the fault-free runs did not complete"
  exit 1
}
if [[ -z $wine_mode ]]; then
  syscall_cases
  mount_cases
  permission_cases
  memory_cases
  descriptor_case
fi
folder_cases
link_cases
long_name_cases
permission_keeping_cases
concurrency_cases

echo "$passed passed, $failed failed, $skipped skipped"
((failed == 0)) || exit 1
((passed > 0)) || exit 77
exit 0
