#!/usr/bin/env bash
# End-to-end cases of the line tool: the built executable run as a process in a temporary folder.
#
# Usage: run_e2e.sh EXECUTABLE [CASES_DIR]
#   K715_LAUNCHER  command put in front of the executable (for example "wine" for k715.exe);
#                  empty: the executable is run directly.
#   K715_E2E_KEEP  set to keep the temporary folders of failed cases.
#
# A case is a folder CASES_DIR/<name> with
#   args                     the parameters, one a line (an empty line is an empty parameter);
#                            an empty or missing file runs the dialog
#   in/JWC_TEMP.TXT          optional: the host's file before the run
#   in/k715.dat              optional: the settings file before the run
#   expected/JWC_TEMP.TXT    the exact bytes afterwards; missing: the file must not exist
#   expected/k715.dat        likewise
# The folder holds the copy of the executable and these files only; a run must leave nothing
# else behind (no temporary file of a save) and must end with exit status 0.
#
# Runs happen without a display (DISPLAY and WAYLAND_DISPLAY unset): a mode run never needs one,
# and a dialog that cannot be shown closes as by Cancel, which is what the dialog cases expect.
set -uo pipefail

exe=${1:?usage: run_e2e.sh EXECUTABLE [CASES_DIR]}
cases_dir=${2:-$(cd "$(dirname "$0")" && pwd)/cases}
read -r -a launcher <<<"${K715_LAUNCHER:-}"
exe_name=$(basename "$exe")
timeout_s=${K715_E2E_TIMEOUT:-60}

passed=0
failed=0
failed_names=()

run_case() {
  local case_dir=$1 name work params=() rc f
  name=$(basename "$case_dir")
  work=$(mktemp -d "${TMPDIR:-/tmp}/k715_e2e_${name}.XXXXXX")
  cp "$exe" "$work/$exe_name"
  for f in JWC_TEMP.TXT k715.dat; do
    [[ -f "$case_dir/in/$f" ]] && cp "$case_dir/in/$f" "$work/$f"
  done
  if [[ -s "$case_dir/args" ]]; then
    mapfile -t params <"$case_dir/args"
  fi

  (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY timeout "$timeout_s" \
    "${launcher[@]}" "./$exe_name" "${params[@]}") >"$work/.stdout" 2>&1 </dev/null
  rc=$?

  local problems=()
  [[ $rc -eq 0 ]] || problems+=("exit status $rc")
  for f in JWC_TEMP.TXT k715.dat; do
    if [[ -f "$case_dir/expected/$f" ]]; then
      if [[ ! -f "$work/$f" ]]; then
        problems+=("$f missing")
      elif ! cmp -s "$case_dir/expected/$f" "$work/$f"; then
        problems+=("$f differs: $(cmp "$case_dir/expected/$f" "$work/$f" 2>&1 | head -1)")
      fi
    elif [[ -e "$work/$f" ]]; then
      problems+=("$f should not exist")
    fi
  done
  local extra
  extra=$(cd "$work" && find . -mindepth 1 -maxdepth 1 ! -name "$exe_name" ! -name JWC_TEMP.TXT \
    ! -name k715.dat ! -name .stdout ! -name '*.so' -printf '%P ')
  [[ -z "$extra" ]] || problems+=("left behind: $extra")

  if ((${#problems[@]} == 0)); then
    echo "PASS $name"
    passed=$((passed + 1))
    rm -rf "$work"
  else
    echo "FAIL $name"
    printf '     %s\n' "${problems[@]}"
    [[ -s "$work/.stdout" ]] && sed 's/^/     | /' "$work/.stdout" | head -20
    failed=$((failed + 1))
    failed_names+=("$name")
    if [[ -n "${K715_E2E_KEEP:-}" ]]; then echo "     kept in $work"; else rm -rf "$work"; fi
  fi
}

[[ -f "$exe" ]] || {
  echo "no executable at $exe"
  exit 1
}
shopt -s nullglob
all=("$cases_dir"/*/)
((${#all[@]})) || {
  echo "no cases in $cases_dir"
  exit 1
}
for case_dir in "${all[@]}"; do
  run_case "${case_dir%/}"
done

echo "e2e: $passed passed, $failed failed"
((failed == 0)) || {
  echo "failed: ${failed_names[*]}"
  exit 1
}
