#!/usr/bin/env bash
# The line-attribute dialog in a real window: k715 run without parameters under Xvfb, driven
# with xdotool by mouse and keyboard, its settings file checked after each close. Screenshots of
# the dialog are kept in ARTIFACT_DIR.
#
# Usage: run_gui.sh EXECUTABLE ARTIFACT_DIR
# Exit status 77 (skipped) when Xvfb or xdotool is missing.
set -uo pipefail

exe=${1:?usage: run_gui.sh EXECUTABLE ARTIFACT_DIR}
artifacts=${2:?usage: run_gui.sh EXECUTABLE ARTIFACT_DIR}
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || {
    echo "SKIP: $tool is missing"
    exit 77
  }
done
mkdir -p "$artifacts"

work=$(mktemp -d "${TMPDIR:-/tmp}/k715_gui.XXXXXX")
xvfb_pid=""
app_pid=""
cleanup() {
  [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 640x400x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -s "$work/display" ]] && break
  sleep 0.05
done
[[ -s "$work/display" ]] || {
  echo "FAIL: Xvfb did not start"
  cat "$work/xvfb.log"
  exit 1
}
export DISPLAY=":$(head -1 "$work/display")"
unset WAYLAND_DISPLAY

cp "$exe" "$work/k715"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

shot() {
  local name=$1
  if command -v import >/dev/null; then
    import -window root "$artifacts/$name.png" 2>/dev/null
  elif command -v xwd >/dev/null && command -v convert >/dev/null; then
    xwd -root -silent | convert xwd:- "$artifacts/$name.png" 2>/dev/null
  fi
}

# Starts the dialog and sets win to its window.
start_dialog() {
  (cd "$work" && exec ./k715) >"$work/app.log" 2>&1 &
  app_pid=$!
  win=$(timeout 10 xdotool search --sync --name '^k715 - ' 2>/dev/null | head -1)
  if [[ -z "$win" ]]; then
    fail "no dialog window appeared"
    cat "$work/app.log"
    exit 1
  fi
  xdotool mousemove --window "$win" 300 130
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  sleep 0.2
}

# Waits for the dialog's process to end and checks its exit status.
wait_closed() {
  local what=$1 rc
  for _ in $(seq 100); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$app_pid" 2>/dev/null; then
    fail "$what: the dialog did not close"
    kill "$app_pid"
  fi
  wait "$app_pid"
  rc=$?
  app_pid=""
  [[ $rc -eq 0 ]] || fail "$what: exit status $rc"
}

click() { # x y inside the client area
  xdotool mousemove --window "$win" "$1" "$2" click 1
  sleep 0.15
}

expect_dat() {
  local what=$1
  shift
  { printf '\xEF\xBB\xBF'; printf '%s\r\n' "$@"; } >"$work/expected.dat"
  if ! cmp -s "$work/expected.dat" "$work/k715.dat"; then
    fail "$what: k715.dat differs"
    echo "  expected:"
    od -c "$work/expected.dat" | head -20
    echo "  got:"
    od -c "$work/k715.dat" | head -20
  fi
}

# The window's title, client size and place.
check_window() {
  local what=$1 place=$2 name geometry
  name=$(xdotool getwindowname "$win")
  [[ "$name" == "k715 - 線の作図" ]] || fail "$what: title is '$name'"
  geometry=$(xdotool getwindowgeometry "$win")
  grep -q "Geometry: 422x141" <<<"$geometry" || fail "$what: client area is not 422x141: $geometry"
  grep -q "Position: $place " <<<"$geometry" || fail "$what: window not at $place: $geometry"
}

# The colour of the screen at x, y (through ImageMagick, when it is there).
check_colour() {
  local what=$1 file=$2 x=$3 y=$4 expected=$5 got
  command -v convert >/dev/null && [[ -s "$file" ]] || return 0
  got=$(convert "$file" -format "%[pixel:p{$x,$y}]" info: 2>/dev/null)
  [[ "$got" == "$expected" ]] || fail "$what: colour at $x,$y is $got, not $expected"
}

# 1. A fresh start: title, client size, place; keyboard and mouse register two presets; Alt+Y.
start_dialog
check_window "fresh start" 50,50
shot k715_dialog_fresh
xdotool key Tab Tab # ComboBox1 -> ComboBox2 -> ComboBox3
xdotool type 25
xdotool key Tab space # -> Button3: register "C=0 L=0 W=25"
sleep 0.15
click 120 21 # open the colour list on ComboBox1
xdotool key Down Down Down Return # entry 3
sleep 0.15
click 228 25 # Button3: register "C=3 L=0 W=25"
shot k715_dialog
# The form and both panels in clMoneyGreen (the window's client area starts at 50, 50).
check_colour "Panel1" "$artifacts/k715_dialog.png" 55 55 "srgb(192,220,192)"
check_colour "Panel2" "$artifacts/k715_dialog.png" 145 170 "srgb(192,220,192)"
xdotool key alt+y
wait_closed "OK by Alt+Y"
expect_dat "OK by Alt+Y" 50 50 0 0 3 0 25 2 "C=0 L=0 W=25" "C=3 L=0 W=25"

# 2. Applying and deleting a preset, then Esc: the presets are saved, the choice is not.
start_dialog
click 320 19 # ListBox1, first entry: applies C=0 L=0 W=25
click 228 79 # Button4: deletes it
shot k715_dialog_deleted
xdotool key Escape
wait_closed "Cancel by Esc"
expect_dat "Cancel by Esc" 50 50 0 0 3 0 25 1 "C=3 L=0 W=25"

# 3. Tab order: ComboBox1, 2, 3, Button3, Button4, ListBox1, then Button1 in the lower panel.
start_dialog
xdotool key Tab Tab ctrl+a BackSpace
xdotool type 40
xdotool key Tab Tab Tab Tab space # Button3, Button4, ListBox1, Button1: OK
wait_closed "OK by Tab and Space"
expect_dat "OK by Tab and Space" 50 50 0 0 3 0 40 1 "C=3 L=0 W=25"

# 4. Enter outside a button clicks the default button (OK); Alt+N would be Cancel.
start_dialog
click 80 81 # into the width box
xdotool key ctrl+a BackSpace
xdotool type 15
xdotool key Return
wait_closed "OK by Enter"
expect_dat "OK by Enter" 50 50 0 0 3 0 15 1 "C=3 L=0 W=25"

# 5. The window opens where the settings file says and is saved there again; Alt+N cancels.
{
  printf '\xEF\xBB\xBF'
  printf '%s\r\n' 120 70 1.5 -2 3 0 15 1 "C=3 L=0 W=25"
} >"$work/k715.dat"
start_dialog
check_window "saved place" 120,70
click 80 81
xdotool type 0
xdotool key alt+n
wait_closed "Cancel by Alt+N"
expect_dat "Cancel by Alt+N" 120 70 1.5 -2 3 0 15 1 "C=3 L=0 W=25"

if ((failures == 0)); then
  echo "gui: every check passed"
else
  echo "gui: $failures check(s) failed"
  exit 1
fi
