#!/usr/bin/env bash
# Runs a Windows program of the cross build under Wine:
#   wine-run.sh [--retry-unstarted] PREFIX PROGRAM [ARGS...]
#
# PREFIX is a Wine prefix of the build tree, created quietly on first use (one creator at a time,
# under a lock, so that parallel tests can share it). Wine's debug output and the Mono and Gecko
# installers are off. The locale is Japanese, so that the process's ANSI code page is 932 as on the
# systems the tool serves; K715_WINE_LANG chooses another (C.UTF-8 gives code page 1252). The
# program's CR LF line ends on standard output become LF, so that GoogleTest's test discovery and
# the logs read as on Linux; the exit status is the program's.
#
# --retry-unstarted is for the test programs, which always print before they end: a run that
# failed without a byte of output never reached the program (Wine failed to start it, which
# happens now and then when many processes start at once), so it is run again, up to three more
# times, with a warning on standard error. Programs whose runs change files (k715.exe) are never run twice.
set -euo pipefail

retry_unstarted=0
if [[ ${1:-} == --retry-unstarted ]]; then
  retry_unstarted=1
  shift
fi
if (($# < 2)); then
  echo "usage: $0 [--retry-unstarted] PREFIX PROGRAM [ARGS...]" >&2
  exit 2
fi
prefix=$1
shift

if [[ -x /usr/lib/wine/wine64 ]]; then
  wine=/usr/lib/wine/wine64
  export WINELOADER=$wine
else
  wine=$(command -v wine64 || command -v wine || true)
  if [[ -z $wine ]]; then
    echo "$0: Wine is not installed (Debian: apt-get install wine64)" >&2
    exit 2
  fi
fi

# The prefix's Wine server stays up 20 s after its last client (Wine's own default is 3 s), so that a
# run of many short test processes never starts one while the server is on its way out: such a
# start failed now and then at the beginning of a parallel test run, without a word of output. An
# existing server is left as it is; the server ends by itself once the tests are over.
start_server() {
  [[ -z $wineserver ]] || "$wineserver" -p20 >/dev/null 2>&1 || true
}
wineserver=$(dirname "$wine")/wineserver
[[ -x $wineserver ]] || wineserver=$(command -v wineserver || true)

lang=${K715_WINE_LANG:-ja_JP.UTF-8}
export WINEPREFIX=$prefix WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="

if [[ ! -f $prefix/.k715-ready ]]; then
  mkdir -p "$(dirname "$prefix")"
  exec 9>"$prefix.lock"
  flock 9
  if [[ ! -f $prefix/.k715-ready ]]; then
    if ! locale -a 2>/dev/null | grep -qix "${lang/UTF-8/utf8}"; then
      echo "$0: warning: locale $lang is not generated (see /etc/locale.gen, locale-gen)" >&2
    fi
    env LANG="$lang" LC_ALL="$lang" "$wine" wineboot.exe -i >/dev/null 2>&1
    # The server that made the prefix lasts Wine's 3 s: it is waited for, so that the lasting one
    # below serves every test from the start.
    [[ -z $wineserver ]] || "$wineserver" -w >/dev/null 2>&1 || true
    touch "$prefix/.k715-ready"
  fi
  flock -u 9
  exec 9>&-
fi
start_server

run() {
  env LANG="$lang" LC_ALL="$lang" "$wine" "$@" | sed -u 's/\r$//'
}

if ((!retry_unstarted)); then
  run "$@"
  exit
fi
out=$(mktemp "${TMPDIR:-/tmp}/k715_wine_run.XXXXXX")
err=$out.err
trap 'rm -f "$out" "$err"' EXIT
# The tries wait 1, 2 and 4 s before they start: whatever kept Wine from starting the program
# (a server on its way out, a burst of starts) has passed by then.
for attempt in 1 2 3 4; do
  rc=0
  run "$@" >"$out" 2>"$err" || rc=$?
  if ((rc == 0)) || [[ -s $out ]] || ((attempt == 4)); then
    break
  fi
  echo "$0: Wine ended with status $rc before $1 printed anything; running it again" >&2
  # A log of the runs tried again, for the summary of a whole test run (scripts/test_all.sh).
  [[ -z ${K715_WINE_RETRY_LOG:-} ]] || echo "status $rc: $*" >>"$K715_WINE_RETRY_LOG"
  cat "$err" >&2
  sleep $((1 << (attempt - 1)))
done
cat "$out"
cat "$err" >&2
exit "$rc"
