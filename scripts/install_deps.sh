#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing need, where they are missing.
# Usage: scripts/install_deps.sh [--windows] [--fresh-machine]
#   --windows        adds the cross compiler and Wine (the Windows build and its tests)
#   --fresh-machine  adds debootstrap (scripts/fresh_machine_check.sh)
#
# apt's output goes to a log file; one line per stage is shown, and when apt fails, the end of
# its log (its error) is shown and the script ends with apt's exit status.
set -euo pipefail

# fluid: FLTK's CMake package file (libfltk1.3-dev) names the fluid executable and stops the
# configure step when that file is missing, but fluid is only a recommendation of the package,
# which --no-install-recommends leaves out.
packages=(cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev libbenchmark-dev
  libfltk1.3-dev fluid fonts-noto-cjk strace xvfb xdotool x11-apps x11-utils imagemagick locales
  openbox libxml2-utils librsvg2-bin pkgconf)
windows=0
for option in "$@"; do
  case $option in
  --windows)
    windows=1
    packages+=(g++-mingw-w64-x86-64 wine64 fonts-wine googletest python3)
    ;;
  --fresh-machine) packages+=(debootstrap) ;;
  *)
    echo "usage: $0 [--windows] [--fresh-machine]" >&2
    exit 2
    ;;
  esac
done

SUDO=""
[[ $(id -u) -eq 0 ]] || SUDO="sudo"

log=""
# Runs one apt stage with its output in the log; on failure shows the log's end and exits.
apt_stage() {
  local what=$1 rc=0
  shift
  echo "install_deps: $what"
  DEBIAN_FRONTEND=noninteractive $SUDO "$@" >>"$log" 2>&1 || rc=$?
  if ((rc != 0)); then
    echo "install_deps: FAILED ($what): $* ended with status $rc; the end of its output:" >&2
    tail -n 40 "$log" | sed 's/^/  /' >&2
    echo "install_deps: the whole output is in $log" >&2
    exit "$rc"
  fi
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  start=$SECONDS
  log=$(mktemp "${TMPDIR:-/tmp}/k715_install_deps.XXXXXX.log")
  echo "install_deps: missing: ${missing[*]}"
  apt_stage "updating the package lists" apt-get update -q
  apt_stage "downloading ${#missing[@]} packages and what they need" \
    apt-get install -y -q --no-install-recommends --download-only "${missing[@]}"
  grep -E '^(Need to get|[0-9]+ upgraded)' "$log" | sed 's/^/install_deps:   /' || true
  apt_stage "unpacking and setting up" \
    apt-get install -y -q --no-install-recommends -o Dpkg::Use-Pty=0 "${missing[@]}"
  echo "install_deps: installed in $((SECONDS - start)) s"
  rm -f "$log"
fi

# Wine runs the Windows build with LANG=ja_JP.UTF-8 (ANSI code page 932); Japanese file names need
# the locale itself.
if ((windows)) && ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
  echo "install_deps: generating the locale ja_JP.UTF-8"
  $SUDO sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  $SUDO locale-gen >/dev/null
fi
