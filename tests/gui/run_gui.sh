#!/usr/bin/env bash
# The line-attribute dialog in a real window: k715 run without parameters under Xvfb, driven
# with xdotool by mouse and keyboard, its settings file checked after each close. Screenshots of
# the dialog are kept in ARTIFACT_DIR. The first cases run without a window manager, the later
# ones under openbox (skipped when it is missing), as a user's desktop has one.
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
wm_pid=""
app_pid=""
cleanup() {
  [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null
  [[ -n "$wm_pid" ]] && kill "$wm_pid" 2>/dev/null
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
# shellcheck source=tests/gui/common.sh
source "$(dirname "$0")/common.sh"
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

# ---- Under a window manager ----

if ! command -v openbox >/dev/null || ! command -v xwininfo >/dev/null || ! command -v xprop >/dev/null
then
  echo "SKIP: the cases under a window manager (openbox, xwininfo or xprop is missing)"
else
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  # openbox has taken over once it has set its check window on the root.
  for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.05
  done
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" ||
    fail "openbox did not start"
fi

# Sets client_x, client_y to the place of the client area on the screen (xdotool reports it
# wrongly for a window in a manager's frame).
read_client() {
  local info
  info=$(xwininfo -id "$win" 2>/dev/null)
  client_x=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")
  client_y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")
}

# Starts the dialog under the window manager, waits until it has the keyboard focus, and leaves
# the pointer over the upper panel (between the boxes and the buttons).
start_managed() {
  start_dialog
  for _ in $(seq 100); do
    [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$win" ]] && break
    xdotool windowactivate "$win" 2>/dev/null
    sleep 0.05
  done
  xdotool mousemove --window "$win" 188 55
  sleep 0.2
  read_client
}

# The colour of a pixel of the client area in a screenshot, as hex.
pixel() {
  convert "$1" -format "%[hex:p{$((client_x + $2)),$((client_y + $3))}]" info: 2>/dev/null
}
pixel_is() { [[ "$(pixel "$4" "$1" "$2")" == "$3" ]]; }
# A dotted line through x, y: one of two neighbouring pixels is not the list's white.
marked_at() { [[ "$(pixel "$3" "$1" "$2")$(pixel "$3" $(($1 + 1)) "$2")" != FFFFFFFFFFFF ]]; }

if [[ -n "$wm_pid" ]]; then
  # 6. Enter with the pointer over the upper panel, after a pick in the colour list: OK, whatever
  # the pointer. The window's frame stands at 0, 0 and is saved there, although the client area
  # lies inside the frame.
  write_dat 0 0 3 0 25
  start_managed
  frame=$(xprop -id "$win" _NET_FRAME_EXTENTS | sed -n 's/.*= \([0-9]*\), [0-9]*, \([0-9]*\),.*/\1 \2/p')
  read -r frame_left frame_top <<<"$frame"
  [[ -n "$frame_top" ]] && ((frame_top > 0)) || fail "no frame from the window manager: '$frame'"
  ((client_x == frame_left && client_y == frame_top)) ||
    fail "frame not at 0,0: client area at $client_x,$client_y with frame $frame"
  xdotool mousemove --window "$win" 120 21 click 1 # open the colour list
  expect_list "colour list by a click" 9
  shot k715_wm_colour_list
  xdotool key Down Return # 線色4
  expect_list_closed "colour list picked"
  xdotool mousemove --window "$win" 120 21 # the pointer back over the box
  sleep 0.1
  xdotool key Return
  wait_closed "Enter after a pick"
  expect_dat "Enter after a pick" 0 0 0 0 4 0 25 0

  # 7. Enter on a focused button clicks it (登録→ registers, 削除← with nothing selected does
  # nothing) and leaves the dialog open; the focused button shows itself as the one Enter
  # clicks, OK otherwise.
  write_dat 120 70 4 0 25
  start_managed
  shot_until k715_wm_default_ok pixel_is 4 120 000000 || fail "default frame: OK has none"
  [[ "$(pixel "$artifacts/k715_wm_default_ok.png" 192 25)" != 000000 ]] ||
    fail "default frame: 登録→ has one before it has the focus"
  xdotool key Tab Tab Tab # 登録→
  # Focused, it shows the frame that OK has lost.
  shot_until k715_wm_default_register pixel_is 192 25 000000 ||
    fail "default frame: the focused 登録→ has no frame"
  [[ "$(pixel "$artifacts/k715_wm_default_register.png" 4 120)" != 000000 ]] ||
    fail "default frame: OK keeps its frame while 登録→ has the focus"
  xdotool key Return Tab Return # register, then 削除← with no preset selected
  sleep 0.2
  kill -0 "$app_pid" 2>/dev/null || fail "Enter on a button closed the dialog"
  xdotool key Escape
  wait_closed "Enter on buttons"
  expect_dat "Enter on buttons" 120 70 0 0 4 0 25 1 "C=4 L=0 W=25"

  # 8. The drop-down lists at the keyboard, as on Windows: Up and Down step through a closed
  # list, End and Home go to its ends; Down in the width box steps from the selected entry (none
  # for a text set or typed: the first, the empty one). Alt+Down, F4 and Space open a list, on
  # the entry its text begins; the keys in the open list select at once, Esc closes it leaving
  # what they selected, Enter and F4 pick.
  write_dat 0 0 3 0 25
  start_managed
  xdotool key Down Down Up              # colour 4
  xdotool key Tab End Up Home Down Down # line type 2
  xdotool key Tab Down Down             # width: the empty entry, then "10"
  sleep 0.2
  shot k715_wm_stepped
  kill -0 "$app_pid" 2>/dev/null || fail "stepping closed the dialog"
  xdotool key alt+Down # open the width list on "10"
  expect_list "width list by Alt+Down" 69
  shot k715_wm_width_list
  xdotool key Down Return # "15"
  expect_list_closed "width list picked"
  xdotool key shift+Tab F4 # the line-type list
  expect_list "line-type list by F4" 39
  xdotool key Down Down Escape # line type 4, selected by the keys
  expect_list_closed "line-type list by Esc"
  xdotool key shift+Tab space # the colour list
  expect_list "colour list by Space" 9
  xdotool key Down F4 # colour 5
  expect_list_closed "colour list by F4"
  xdotool key Return
  wait_closed "drop-down keys"
  expect_dat "drop-down keys" 0 0 0 0 5 4 15 0

  # 9. The preset list: focused with nothing selected it marks its first row; Down selects and
  # applies the first preset; a long preset is clipped (no horizontal scroll bar); deleting a
  # preset keeps the list where it was scrolled to.
  write_dat 0 0 0 0 -1 "C=1 L=1 W=10" "C=2 L=2 W=20" "C=3 L=3 W=30 and a long text past the edge" \
    "C=4 L=4 W=40" "C=5 L=5 W=50" "C=6 L=6 W=80" "C=7 L=7 W=100" "C=8 L=8 W=15"
  start_managed
  shot k715_wm_presets
  xdotool key Tab Tab Tab Tab Tab # the preset list
  # The focus mark: a dotted line on the first row's top edge, over the white list.
  shot_until k715_wm_presets_focused marked_at 280 11 ||
    fail "preset list: no focus mark on the first row"
  marked_at 280 11 "$artifacts/k715_wm_presets.png" &&
    fail "preset list: the first row's edge is marked before the list has the focus"
  # No horizontal scroll bar: the bottom rows are the list's white.
  [[ "$(pixel "$artifacts/k715_wm_presets.png" 340 89)" == FFFFFF ]] ||
    fail "preset list: a horizontal scroll bar at the bottom ($(pixel "$artifacts/k715_wm_presets.png" 340 89))"
  xdotool key Down # selects and applies the first preset
  xdotool key alt+y
  wait_closed "preset list, Down"
  expect_dat "preset list, Down" 0 0 0 0 1 1 10 8 "C=1 L=1 W=10" "C=2 L=2 W=20" \
    "C=3 L=3 W=30 and a long text past the edge" "C=4 L=4 W=40" "C=5 L=5 W=50" "C=6 L=6 W=80" \
    "C=7 L=7 W=100" "C=8 L=8 W=15"

  start_managed
  xdotool key Tab Tab Tab Tab Tab End # the last preset, scrolled into view
  xdotool mousemove --window "$win" 228 79 click 1 # 削除← deletes "C=8 L=8 W=15"
  sleep 0.2
  shot k715_wm_presets_deleted
  # The list stays scrolled down: its first visible row is not the first preset.
  xdotool mousemove --window "$win" 320 19 click 1
  xdotool key alt+y
  wait_closed "preset list, deleting"
  applied=$(sed -n '5,7p' "$work/k715.dat" | tr -d '\r' | tr '\n' ' ')
  read -r applied_col applied_ltp _ <<<"$applied"
  [[ "$applied_col" =~ ^[2-7]$ && "$applied_ltp" == "$applied_col" ]] ||
    fail "preset list: the first visible row after deleting applied '$applied' (scrolled back to the top?)"
  sed -n '1s/^\xEF\xBB\xBF//;1,2p;8p' "$work/k715.dat" | tr -d '\r' | tr '\n' ' ' | grep -qx '0 0 7 ' ||
    fail "preset list: not seven presets left at 0, 0"

  # 10. The place never drifts: saved at 120, 70 and opened there again.
  write_dat 120 70 0 0 -1
  for round in 1 2; do
    start_managed
    ((client_x == 120 + frame_left && client_y == 70 + frame_top)) ||
      fail "round $round: client area at $client_x,$client_y, not inside a frame at 120,70"
    xdotool key Escape
    wait_closed "place round $round"
    expect_dat "place round $round" 120 70 0 0 0 0 -1 0
  done

  # 11. The legacy title properties hold the caption in an X encoding, not UTF-8 read as Latin-1.
  write_dat 0 0 0 0 -1
  start_managed
  for property in WM_NAME WM_ICON_NAME; do
    got=$(LC_ALL=C.UTF-8 xprop -id "$win" "$property")
    [[ "$got" == "$property(COMPOUND_TEXT) = \"k715 - 線の作図\"" ]] || fail "$property is: $got"
  done
  xdotool key Escape
  wait_closed "title"
fi

if ((failures == 0)); then
  echo "gui: every check passed"
else
  echo "gui: $failures check(s) failed"
  exit 1
fi
