#!/usr/bin/env bash
# Proves the set-up on a fresh Debian 12 machine: a minimal root file system (debootstrap
# --variant=minbase with git and ca-certificates, from this machine's own package sources) gets a
# clone of the committed HEAD of this repository; in it, as root, the README's first command
# (scripts/demo.sh) must print the tool's answer, then the install step of the test command
# (scripts/install_deps.sh --windows) must succeed and every configure preset must configure.
#
# Usage: scripts/fresh_machine_check.sh   (as root; installs debootstrap when missing)
#   K715_FRESH_CACHE  folder kept between runs (default /var/cache/k715-fresh): the base system
#                     as a tarball, and the packages apt downloaded; delete it to start afresh
#   K715_JOBS         build jobs inside the fresh system (default: the number of processors)
#   K715_FRESH_KEEP   set to 1 to keep the fresh system after a failure, for a look inside
#
# Each run unpacks the base tarball into a new folder, so every run starts from the same fresh
# system. Whatever happens, the file systems mounted into it are unmounted and every process
# left running in it is ended before the folder is removed. Any failure ends the script with a
# non-zero status and a line starting with "fresh machine: FAILED".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${K715_FRESH_CACHE:-/var/cache/k715-fresh}
jobs=${K715_JOBS:-$(nproc)}
suite=bookworm
base=$cache/$suite-minbase-git.tar
start=$SECONDS

say() { echo "fresh machine: $*"; }
fail() {
  echo "fresh machine: FAILED: $*" >&2
  exit 1
}

[[ $(id -u) -eq 0 ]] || fail "run as root (debootstrap, mount and chroot need it)"
"$root/scripts/install_deps.sh" --fresh-machine || fail "scripts/install_deps.sh --fresh-machine"
git -C "$root" rev-parse --verify -q HEAD >/dev/null || fail "$root is no git repository"
if [[ -n $(git -C "$root" status --porcelain --untracked-files=no) ]]; then
  say "note: uncommitted changes in $root are not part of the check (it clones HEAD)"
fi

# The first deb.debian.org-style mirror of this machine's sources for the suite.
mirror() {
  local uri
  uri=$(awk 'tolower($1) == "uris:" { print $2; exit }' /etc/apt/sources.list.d/*.sources \
    2>/dev/null || true)
  if [[ -z $uri && -f /etc/apt/sources.list ]]; then
    uri=$(awk '$1 == "deb" && $0 !~ /security/ { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }' \
      /etc/apt/sources.list)
  fi
  echo "${uri:-http://deb.debian.org/debian}"
}

# Mount points at or under the folder $1, deepest first.
mounts_under() {
  awk -v dir="$1" '$5 == dir || index($5, dir "/") == 1 { print $5 }' /proc/self/mountinfo |
    sort -r
}

# Ends every process whose root directory lies in the folder $1 (started in the fresh system by
# this script), then unmounts everything mounted there. Fails when something stays mounted.
release() {
  local dir=$1 pid link pids=() m
  for _ in 1 2 3; do
    pids=()
    for link in /proc/[0-9]*/root; do
      pid=${link#/proc/}
      pid=${pid%/root}
      [[ $(readlink "$link" 2>/dev/null) == "$dir"* ]] && pids+=("$pid")
    done
    ((${#pids[@]})) || break
    say "ending ${#pids[@]} process(es) left in the fresh system: ${pids[*]}"
    kill -TERM "${pids[@]}" 2>/dev/null || true
    sleep 1
    kill -KILL "${pids[@]}" 2>/dev/null || true
    sleep 0.5
  done
  for m in $(mounts_under "$dir"); do
    umount "$m" 2>/dev/null || umount -l "$m" || true
  done
  [[ -z $(mounts_under "$dir") ]]
}

# Removes the folder $1 only when nothing is mounted in it any more (a mounted /dev or cache
# must never be deleted through it).
remove_tree() {
  local dir=$1
  [[ -d $dir ]] || return 0
  if release "$dir"; then
    rm -rf --one-file-system "$dir"
  else
    echo "fresh machine: FAILED: still mounted under $dir (not removed):" >&2
    mounts_under "$dir" >&2
    return 1
  fi
}

mkdir -p "$cache"
exec 8>"$cache/lock"
flock -n 8 || fail "another check is running (lock $cache/lock)"

# The script's own output, for the clean-up: a signal can come while a step's output goes to a log.
exec 3>&1 4>&2
run=""
cleanup() {
  local rc=$?
  trap - EXIT INT TERM
  exec 1>&3 2>&4
  if [[ -n $run && -d $run ]]; then
    if ((rc != 0)) && [[ ${K715_FRESH_KEEP:-} == 1 ]]; then
      release "$run/root" || rc=1
      say "the fresh system is kept in $run/root"
    else
      remove_tree "$run" || rc=1
    fi
  fi
  for staging in "$cache"/base.*; do
    [[ -d $staging ]] && { remove_tree "$staging" || rc=1; }
  done
  if ((rc != 0)); then
    echo "fresh machine: FAILED (status $rc) after $((SECONDS - start)) s" >&2
  fi
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# 1. The base system, made once and kept as a tarball.
if [[ ! -f $base ]]; then
  staging=$(mktemp -d "$cache/base.XXXXXX")
  say "making the base system with debootstrap from $(mirror) (once; kept in $base)"
  if ! debootstrap --variant=minbase --include=git,ca-certificates "$suite" "$staging/root" \
    "$(mirror)" >"$staging/debootstrap.log" 2>&1; then
    tail -n 30 "$staging/debootstrap.log" | sed 's/^/  /' >&2
    fail "debootstrap failed"
  fi
  release "$staging/root" || fail "debootstrap left mounts in $staging/root"
  rm -rf "$staging/root/var/cache/apt/archives/"*.deb
  tar -C "$staging/root" -cf "$base.part" .
  mv "$base.part" "$base"
  remove_tree "$staging"
fi

# 2. A fresh system from it, with this machine's package sources and name resolution.
run=$(mktemp -d "$cache/run.XXXXXX")
fresh=$run/root
mkdir "$fresh"
say "unpacking the base system into $fresh"
tar -C "$fresh" -xf "$base"
rm -f "$fresh/etc/apt/sources.list"
cp /etc/apt/sources.list.d/*.sources "$fresh/etc/apt/sources.list.d/" 2>/dev/null || true
[[ -f /etc/apt/sources.list ]] && cp /etc/apt/sources.list "$fresh/etc/apt/"
cp -L /etc/resolv.conf "$fresh/etc/resolv.conf"
# No service of an installed package is started inside the chroot.
printf '#!/bin/sh\nexit 101\n' >"$fresh/usr/sbin/policy-rc.d"
chmod +x "$fresh/usr/sbin/policy-rc.d"

# The packages apt downloads are kept between runs (the system itself is fresh every time).
mkdir -p "$cache/archives/partial"
mkdir -p "$fresh/dev/pts" "$fresh/dev/shm"
mount -t proc proc "$fresh/proc"
mount -t sysfs -o ro sysfs "$fresh/sys"
mount -t devpts -o newinstance,ptmxmode=0666 devpts "$fresh/dev/pts"
mount -t tmpfs -o mode=1777 tmpfs "$fresh/dev/shm"
mount --bind "$cache/archives" "$fresh/var/cache/apt/archives"

# Runs a command line in the fresh system as root, in a login-like clean environment. It runs in
# the background and is waited for, so that a signal to this script is handled at once (its trap
# then ends what runs in the fresh system).
in_fresh() {
  chroot "$fresh" /usr/bin/env -i HOME=/root TERM=dumb CMAKE_BUILD_PARALLEL_LEVEL="$jobs" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin /bin/bash -c "$1" </dev/null &
  wait $!
}

# 3. The project, cloned with the fresh system's git from a bundle of HEAD.
git -C "$root" bundle create "$fresh/root/k715.bundle" HEAD 2>/dev/null
in_fresh 'cd /root && git -c advice.detachedHead=false clone -q k715.bundle k715 && rm k715.bundle'
say "cloned $(git -C "$root" log -1 --format='%h %s' HEAD)"

# 4. The README's first command, and its answer: the example's file as the tool wrote it back
# (the end-to-end case example_r1 holds the bytes it must be).
say "running scripts/demo.sh (the README's first command)"
if ! in_fresh 'cd /root/k715 && bash scripts/demo.sh' >"$run/demo.log" 2>&1; then
  tail -n 40 "$run/demo.log" | sed 's/^/  /' >&2
  fail "scripts/demo.sh failed on the fresh system"
fi
sed 's/^/  | /' "$run/demo.log"
expected=$fresh/root/k715/tests/e2e/cases/example_r1/expected/JWC_TEMP.TXT
answer=$fresh/root/k715/build-release/demo/JWC_TEMP.TXT
cmp -s "$expected" "$answer" || fail "the demo's answer $answer differs from $expected"
# The printed answer: the lines between its heading and the next one.
sed -n '/^== JWC_TEMP.TXT as k715 \/R1 wrote it back$/,/^== /p' "$run/demo.log" | sed '1d;$d' \
  >"$run/printed"
cmp -s "$run/printed" <(sed '$a\' "$expected") || fail "scripts/demo.sh did not print the tool's answer"
say "the demo printed the tool's answer"

# 5. The install step of the test command, then every configure preset once.
say "running scripts/install_deps.sh --windows"
if ! in_fresh 'cd /root/k715 && bash scripts/install_deps.sh --windows' >"$run/deps.log" 2>&1; then
  tail -n 40 "$run/deps.log" | sed 's/^/  /' >&2
  fail "scripts/install_deps.sh --windows failed on the fresh system"
fi
sed 's/^/  | /' "$run/deps.log"
presets=$(in_fresh 'cd /root/k715 && cmake --list-presets=configure' |
  sed -n 's/^ *"\([^"]*\)".*/\1/p')
[[ -n $presets ]] || fail "cmake --list-presets found no configure preset"
for p in $presets; do
  if in_fresh "cd /root/k715 && cmake --preset '$p'" >"$run/configure-$p.log" 2>&1; then
    say "configure preset $p: configured"
  else
    tail -n 30 "$run/configure-$p.log" | sed 's/^/  /' >&2
    fail "configure preset $p failed on the fresh system"
  fi
done
# Downloaded packages that no mirror offers any more are dropped from the cache.
in_fresh 'apt-get autoclean -qq' >/dev/null 2>&1 || true

say "passed in $((SECONDS - start)) s"
