#!/usr/bin/env bash
# The dialog run of the built tool with a module of another build beside it (stale_module.cpp
# named as the tool's own module): the tool must pass it over, take the module of its build, and
# end as a dialog without a display does, closed as by Cancel, status 0, k715.dat written.
#
# Usage: stale_module.sh EXECUTABLE STALE_MODULE MODULE_NAME
set -uo pipefail

exe=${1:?usage: stale_module.sh EXECUTABLE STALE_MODULE MODULE_NAME}
stale=${2:?}
module_name=${3:?}
work=$(mktemp -d "${TMPDIR:-/tmp}/k715_stale_module.XXXXXX")
trap 'rm -rf "$work"' EXIT

cp "$exe" "$work/k715"
cp "$stale" "$work/$module_name"
(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 ./k715) </dev/null >"$work/.out" 2>&1
rc=$?
if [[ $rc -ne 0 ]]; then
  echo "stale_module: exit status $rc (the stale module's entry was called?)"
  cat "$work/.out"
  exit 1
fi
if [[ ! -f "$work/k715.dat" ]]; then
  echo "stale_module: k715.dat was not written"
  exit 1
fi
echo "stale_module: passed over, the dialog ended as without a display"
