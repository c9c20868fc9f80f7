#!/usr/bin/env bash
# The line-attribute dialog of the Windows build in a real window: k715.exe run without
# parameters under Wine and Xvfb, driven with xdotool by mouse and keyboard, its settings file
# checked after each close. Screenshots of the dialog are kept in ARTIFACT_DIR.
#
# Usage: run_gui_wine.sh EXECUTABLE ARTIFACT_DIR WINE_RUN PREFIX
#   WINE_RUN   the Wine runner of the cross build (cmake/wine-run.sh PREFIX PROGRAM ...)
#   PREFIX     the build's Wine prefix, shared with the other tests; the CTest fixture wine_prefix
#              adds the font replacements of wine-fonts.reg (the Japanese system fonts mapped to
#              an installed CJK font) before any test runs
# Without a window manager, Wine's X window is the form's client area, placed where the client
# area of a window at the form's left and top edges is.
# Exit status 77 (skipped) when Wine, Xvfb, xdotool or xprop is missing.
set -uo pipefail

usage="usage: run_gui_wine.sh EXECUTABLE ARTIFACT_DIR WINE_RUN PREFIX"
exe=${1:?$usage}
artifacts=${2:?$usage}
wine_run=${3:?$usage}
prefix=${4:?$usage}
for tool in Xvfb xdotool xprop; do
  command -v "$tool" >/dev/null || {
    echo "SKIP: $tool is missing"
    exit 77
  }
done
if [[ -x /usr/lib/wine/wineserver64 ]]; then
  wineserver=/usr/lib/wine/wineserver64
else
  wineserver=$(command -v wineserver || true)
fi
if [[ -z "$wineserver" ]] || ! { [[ -x /usr/lib/wine/wine64 ]] || command -v wine64 >/dev/null ||
  command -v wine >/dev/null; }; then
  echo "SKIP: Wine is missing"
  exit 77
fi
mkdir -p "$artifacts"
exe=$(realpath "$exe")
artifacts=$(realpath "$artifacts")
wine_run=$(realpath "$wine_run")
prefix=$(realpath -m "$prefix")

work=$(mktemp -d "${TMPDIR:-/tmp}/k715_gui_wine.XXXXXX")
xvfb_pid=""
app_pid=""
cleanup() {
  # Ends every process of this prefix (and only of this prefix), then the X server.
  WINEPREFIX="$prefix" "$wineserver" -k 2>/dev/null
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
export WINEDEBUG=-all

# The prefix's server can still be up after the tests before this one, with a desktop that has
# no display: it is ended, so that this run's processes start one of their own on this display.
WINEPREFIX="$prefix" "$wineserver" -k 2>/dev/null
WINEPREFIX="$prefix" "$wineserver" -w 2>/dev/null

cp "$exe" "$work/k715.exe"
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

# Sets origin_x, origin_y to the place of the client area on the screen.
read_origin() {
  local geometry
  geometry=$(xdotool getwindowgeometry "$win")
  origin_x=$(sed -n 's/.*Position: \([0-9-]*\),\([0-9-]*\) .*/\1/p' <<<"$geometry")
  origin_y=$(sed -n 's/.*Position: \([0-9-]*\),\([0-9-]*\) .*/\2/p' <<<"$geometry")
}

# Starts the dialog and sets win to its window, and origin_x, origin_y to its client area's
# place on the screen.
start_dialog() {
  (cd "$work" && exec bash "$wine_run" "$prefix" ./k715.exe) >"$work/app.log" 2>&1 &
  app_pid=$!
  win=$(timeout 60 xdotool search --sync --name '^k715 - ' 2>/dev/null | head -1)
  if [[ -z "$win" ]]; then
    fail "no dialog window appeared"
    cat "$work/app.log"
    exit 1
  fi
  sleep 0.3
  read_origin
  xdotool mousemove --window "$win" 300 130
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  sleep 0.3
}

# Waits for the dialog's process to end and checks its exit status.
wait_closed() {
  local what=$1 rc
  for _ in $(seq 300); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$app_pid" 2>/dev/null; then
    fail "$what: the dialog did not close"
    WINEPREFIX="$prefix" "$wineserver" -k 2>/dev/null
  fi
  wait "$app_pid"
  rc=$?
  app_pid=""
  [[ $rc -eq 0 ]] || fail "$what: exit status $rc"
}

click() { # x y inside the client area
  xdotool mousemove --window "$win" "$1" "$2" click 1
  sleep 0.3
}

keys() {
  xdotool key --delay 60 "$@"
  sleep 0.3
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

# The window's title and client size, and the place of its client area: the window's left and
# top edges are the form's, so the client area lies by the frame's width and caption's height
# further in, the same for every place (frame_x, frame_y: those of the first case).
frame_x=""
frame_y=""
check_window() {
  local what=$1 left=$2 top=$3 name geometry dx dy
  name=$(xdotool getwindowname "$win")
  [[ "$name" == "k715 - 線の作図" ]] || fail "$what: title is '$name'"
  geometry=$(xdotool getwindowgeometry "$win")
  grep -q "Geometry: 422x141" <<<"$geometry" || fail "$what: client area is not 422x141: $geometry"
  read_origin
  dx=$((origin_x - left))
  dy=$((origin_y - top))
  if [[ -z "$frame_x" ]]; then
    frame_x=$dx
    frame_y=$dy
    ((dx >= 0 && dx <= 10 && dy > dx && dy <= 40)) ||
      fail "$what: client area at $origin_x,$origin_y is no frame's width inside $left,$top"
  elif ((dx != frame_x || dy != frame_y)); then
    fail "$what: client area at $origin_x,$origin_y, not at $((left + frame_x)),$((top + frame_y))"
  fi
}

# The colour of the screen at x, y of the client area (through ImageMagick, when it is there).
check_colour() {
  local what=$1 file=$2 x=$3 y=$4 expected=$5 got
  command -v convert >/dev/null && [[ -s "$file" ]] || return 0
  got=$(convert "$file" -format "%[pixel:p{$((origin_x + x)),$((origin_y + y))}]" info: 2>/dev/null)
  [[ "$got" == "$expected" ]] || fail "$what: colour at $x,$y is $got, not $expected"
}

# A control's outline: in the middle of each edge, the pixel on the edge is the control's own and
# the one just outside it is the panel's clMoneyGreen.
check_box() {
  local what=$1 file=$2 x=$3 y=$4 w=$5 h=$6 l t r b cx cy got edge
  command -v convert >/dev/null && [[ -s "$file" ]] || return 0
  l=$((origin_x + x))
  t=$((origin_y + y))
  r=$((l + w - 1))
  b=$((t + h - 1))
  cx=$((l + w / 2))
  cy=$((t + h / 2))
  got=$(convert "$file" -format "%[hex:p{$((l - 1)),$cy}] %[hex:p{$l,$cy}] %[hex:p{$r,$cy}] \
%[hex:p{$((r + 1)),$cy}] %[hex:p{$cx,$((t - 1))}] %[hex:p{$cx,$t}] %[hex:p{$cx,$b}] \
%[hex:p{$cx,$((b + 1))}]" info: 2>/dev/null)
  read -r -a edge <<<"$got"
  [[ ${#edge[@]} -eq 8 && ${edge[0]} == C0DCC0 && ${edge[1]} != C0DCC0 && ${edge[2]} != C0DCC0 &&
    ${edge[3]} == C0DCC0 && ${edge[4]} == C0DCC0 && ${edge[5]} != C0DCC0 &&
    ${edge[6]} != C0DCC0 && ${edge[7]} == C0DCC0 ]] ||
    fail "$what: not at $x,$y with $w x $h (left, right, top, bottom edges: $got)"
}

# 1. A fresh start: title, client size, place; keyboard and mouse register two presets; Alt+Y.
start_dialog
check_window "fresh start" 50 50
shot k715_wine_dialog_fresh
# Every control at its place and size (Panel2's children 100 pixels down).
for box in "ComboBox1 56 9 129 24" "ComboBox2 56 39 129 24" "ComboBox3 56 69 129 24" \
  "Button3 192 9 73 32" "Button4 192 64 73 30" "ListBox1 271 9 146 85" \
  "Button1 4 104 85 35" "Button2 100 104 130 35"; do
  read -r -a spec <<<"$box"
  check_box "${spec[0]}" "$artifacts/k715_wine_dialog_fresh.png" "${spec[@]:1}"
done
keys Tab Tab # ComboBox1 -> ComboBox2 -> ComboBox3
xdotool type --delay 60 25
keys Tab space # -> Button3: register "C=0 L=0 W=25"
click 120 21   # open the colour list on ComboBox1
shot k715_wine_dialog_list
keys Down Down Down Return # entry 3
click 228 25               # Button3: register "C=3 L=0 W=25"
shot k715_wine_dialog
# The form, both panels and the labels in clMoneyGreen.
check_colour "Panel1" "$artifacts/k715_wine_dialog.png" 5 5 "srgb(192,220,192)"
check_colour "Panel2" "$artifacts/k715_wine_dialog.png" 95 120 "srgb(192,220,192)"
check_colour "Label1" "$artifacts/k715_wine_dialog.png" 41 15 "srgb(192,220,192)"
check_colour "form's last pixel" "$artifacts/k715_wine_dialog.png" 421 140 "srgb(192,220,192)"
keys alt+y
wait_closed "OK by Alt+Y"
expect_dat "OK by Alt+Y" 50 50 0 0 3 0 25 2 "C=0 L=0 W=25" "C=3 L=0 W=25"

# 2. Applying and deleting a preset, then Esc: the presets are saved, the choice is not.
start_dialog
click 320 19 # ListBox1, first entry: applies C=0 L=0 W=25
click 228 79 # Button4: deletes it
shot k715_wine_dialog_deleted
keys Escape
wait_closed "Cancel by Esc"
expect_dat "Cancel by Esc" 50 50 0 0 3 0 25 1 "C=3 L=0 W=25"

# 3. Tab order: ComboBox1, 2, 3, Button3, Button4, ListBox1, then Button1 in the lower panel.
start_dialog
keys Tab Tab ctrl+a BackSpace
xdotool type --delay 60 40
keys Tab Tab Tab Tab space # Button3, Button4, ListBox1, Button1: OK
wait_closed "OK by Tab and Space"
expect_dat "OK by Tab and Space" 50 50 0 0 3 0 40 1 "C=3 L=0 W=25"

# 4. Enter outside a button clicks the default button (OK).
start_dialog
click 80 81 # into the width box
keys ctrl+a BackSpace
xdotool type --delay 60 15
keys Return
wait_closed "OK by Enter"
expect_dat "OK by Enter" 50 50 0 0 3 0 15 1 "C=3 L=0 W=25"

# 5. Enter on a button that has the focus clicks that button, not the default one; the close
# key (Alt+F4) closes as Cancel does.
start_dialog
keys Tab Tab Tab Return # Button3: register "C=3 L=0 W=15"
shot k715_wine_dialog_enter_on_button
keys shift+Tab End   # back into the width box, which keeps the key to itself
xdotool type --delay 60 9
keys alt+F4
wait_closed "Close by Alt+F4"
expect_dat "Close by Alt+F4" 50 50 0 0 3 0 15 2 "C=3 L=0 W=25" "C=3 L=0 W=15"

# 6. Typing keeps the caret where it is, also when it removes the selection of an entry picked
# from the list: "19" typed in front of the picked "25" gives "1925".
start_dialog
click 175 81          # the width list's button: the list opens on "15"
keys Down Down Return # "25"
keys Home
xdotool type --delay 60 19
click 228 25 # Button3: register "C=3 L=0 W=1925"
shot k715_wine_dialog_typed
keys Escape
wait_closed "Typing in front"
expect_dat "Typing in front" 50 50 0 0 3 0 15 3 "C=3 L=0 W=25" "C=3 L=0 W=15" "C=3 L=0 W=1925"

# 7. The window opens where the settings file says; moved, it is saved at its new place; Alt+N
# cancels.
{
  printf '\xEF\xBB\xBF'
  printf '%s\r\n' 120 70 1.5 -2 3 0 15 1 "C=3 L=0 W=25"
} >"$work/k715.dat"
start_dialog
check_window "saved place" 120 70
click 80 81
xdotool type --delay 60 0
xdotool windowmove "$win" $((200 + frame_x)) $((100 + frame_y))
sleep 0.5
xdotool windowfocus --sync "$win" 2>/dev/null || true
keys alt+n
wait_closed "Cancel by Alt+N"
expect_dat "Cancel by Alt+N" 200 100 1.5 -2 3 0 15 1 "C=3 L=0 W=25"

# Whether Wine shows the window as minimised (its X window stays mapped without a window manager,
# but its hints say what the Windows side is in).
iconic() {
  xprop -id "$win" WM_HINTS 2>/dev/null | grep -q "Iconic State"
}

# The system menu by keyboard: Alt+Space, then the item's access key ("アイコン化(N)" minimises,
# "元のサイズに戻す(R)" restores). The focus is on a button first: Wine's combo boxes keep
# Alt+Space to themselves.
system_menu() {
  keys alt+space
  sleep 0.3
  keys "$1"
  sleep 0.5
}

# 8. Minimised, the window keeps its restored place, which a close while minimised saves.
start_dialog
keys Tab Tab Tab # Button3
system_menu n
iconic || fail "minimise: the window is not minimised"
keys alt+F4
wait_closed "Close while minimised"
expect_dat "Close while minimised" 200 100 1.5 -2 3 0 15 1 "C=3 L=0 W=25"

# 9. Minimised and restored: back at its place, the focus where it was; Esc cancels.
start_dialog
keys Tab Tab Tab # Button3
system_menu n
iconic || fail "minimise and restore: the window is not minimised"
system_menu r
iconic && fail "minimise and restore: the window is not restored"
check_window "restored" 200 100
keys Return # Button3 has the focus again: register "C=3 L=0 W=15"
shot k715_wine_dialog_restored
keys Escape
wait_closed "Cancel after restoring"
expect_dat "Cancel after restoring" 200 100 1.5 -2 3 0 15 2 "C=3 L=0 W=25" "C=3 L=0 W=15"

# Starts the dialog with the pointer over the upper panel (between the boxes and the buttons);
# client_x, client_y: its client area's place, as the drop-down lists' checks want it.
start_over_panel() {
  start_dialog
  xdotool mousemove --window "$win" 188 55
  sleep 0.3
  client_x=$origin_x
  client_y=$origin_y
}

# 10. Enter with the pointer over the upper panel, after a pick in the colour list: OK.
write_dat 50 50 3 0 25
start_over_panel
xdotool mousemove --window "$win" 120 21 click 1 # open the colour list
expect_list "colour list by a click" 9
keys Down Return # 線色4
expect_list_closed "colour list picked"
xdotool mousemove --window "$win" 120 21 # the pointer back over the box
keys Return
wait_closed "Enter after a pick"
expect_dat "Enter after a pick" 50 50 0 0 4 0 25 0

# 11. Enter on a focused button clicks it (登録→ registers, 削除← with nothing selected does
# nothing), whatever the pointer, and leaves the dialog open.
start_over_panel
keys Tab Tab Tab Return Tab Return
kill -0 "$app_pid" 2>/dev/null || fail "Enter on a button closed the dialog"
keys Escape
wait_closed "Enter on buttons"
expect_dat "Enter on buttons" 50 50 0 0 4 0 25 1 "C=4 L=0 W=25"

# 12. The drop-down lists at the keyboard, the same keys as in the Linux dialog's case: Up and
# Down step through a closed list, End and Home go to its ends; Down in the width box steps from
# the selected entry (none for a text set or typed: the first, the empty one). Alt+Down and F4
# open a list, on the entry its text begins; the keys in the open list select at once, Esc
# closes it leaving what they selected, Enter and F4 pick.
write_dat 50 50 3 0 25
start_over_panel
keys Down Down Up              # colour 4
keys Tab End Up Home Down Down # line type 2
keys Tab Down Down             # width: the empty entry, then "10"
keys alt+Down                  # open the width list on "10"
expect_list "width list by Alt+Down" 69
shot k715_wine_width_list
keys Down Return # "15"
expect_list_closed "width list picked"
keys shift+Tab F4 # the line-type list
expect_list "line-type list by F4" 39
keys Down Down Escape # line type 4, selected by the keys
expect_list_closed "line-type list by Esc"
keys shift+Tab F4 # the colour list
expect_list "colour list by F4" 9
keys Down F4 # colour 5
expect_list_closed "colour list closed by F4"
keys Return
wait_closed "drop-down keys"
expect_dat "drop-down keys" 50 50 0 0 5 4 15 0

# Sets text_top, text_bottom to the first and last rows (from the box's top) of the box at x, y
# (129 x 24 in the client area) that hold the text's pixels, between the box's left edge and
# its arrow: dark ones (ink "dark") or light ones ("light", on a highlighted field); both -1
# when there are none.
text_rows() {
  local file=$1 x=$2 y=$3 ink=$4
  read -r text_top text_bottom < <(convert "$file" -crop "100x20+$((origin_x + x + 3))+$((origin_y + y + 2))" \
    -colorspace gray -depth 8 txt:- 2>/dev/null | awk -v ink="$ink" -F'[,:() ]+' '
      NR > 1 {
        v = $3 + 0
        if ((ink == "dark" && v < 200) || (ink == "light" && v > 200)) {
          r = $2 + 2; if (top == "") top = r; if (r > bottom) bottom = r
        }
      }
      END { if (top == "") print -1, -1; else print top, bottom }')
}

# The text of a box in the middle of its height, within a pixel.
check_centred() {
  local what=$1 file=$2 x=$3 y=$4 ink=$5
  command -v convert >/dev/null && [[ -s "$file" ]] || return 0
  text_rows "$file" "$x" "$y" "$ink"
  if ((text_top < 0)); then
    fail "$what: no text found in the box at $x,$y"
  elif ((text_top - (23 - text_bottom) > 1 || (23 - text_bottom) - text_top > 1)); then
    fail "$what: text at rows $text_top to $text_bottom of 24, not in the middle"
  fi
}

# 13. The combo boxes' texts stand in the middle of their fields, a focused drop-down list's
# inside its focus rectangle; a pick in the width list leaves no highlighted text once the focus
# has moved on.
write_dat 50 50 3 0 25
start_over_panel
xdotool mousemove --window "$win" 175 81 click 1 # the width list
expect_list "width list by a click" 69
keys Down Return # "30", highlighted in the field
expect_list_closed "width list picked by Enter"
keys Tab # 登録→
xdotool mousemove --window "$win" 300 130
sleep 0.3
shot k715_wine_fields
check_centred "colour box" "$artifacts/k715_wine_fields.png" 56 9 dark
check_centred "line-type box" "$artifacts/k715_wine_fields.png" 56 39 dark
check_centred "width box" "$artifacts/k715_wine_fields.png" 56 69 dark
# Wine's highlight colour (COLOR_HIGHLIGHT) behind a selected text.
highlighted=$(convert "$artifacts/k715_wine_fields.png" -crop "100x20+$((origin_x + 59))+$((origin_y + 71))" \
  txt:- 2>/dev/null | grep -c "#3096FA")
((highlighted <= 2)) || fail "width box: highlighted text once the focus has left"
keys shift+Tab shift+Tab shift+Tab # the colour box: its field highlighted, with the focus rectangle
shot k715_wine_field_focused
# The focus rectangle's dotted rows (the highlight inverted) and the rows of the white text.
rows=$(convert "$artifacts/k715_wine_field_focused.png" -crop "100x24+$((origin_x + 59))+$((origin_y + 9))" \
  -depth 8 txt:- 2>/dev/null | awk -F'[,:() ]+' '
    NR > 1 {
      if ($3 > 200 && $4 > 200 && $5 > 200) text[$2]++
      else if ($3 > 150 && $5 < 100) dots[$2]++
    }
    END {
      for (r = 0; r < 24; r++) {
        if (dots[r] >= 20) { if (first == "") first = r; last = r }
        if (text[r] >= 4 && text[r] < 95) { if (top == "") top = r; bottom = r }
      }
      print first, last, top, bottom
    }')
read -r rect_top rect_bottom glyph_top glyph_bottom <<<"$rows"
[[ -n "$glyph_bottom" ]] && ((rect_top < glyph_top && glyph_bottom < rect_bottom)) ||
  fail "focused colour box: text rows $glyph_top to $glyph_bottom not inside the focus rectangle's $rect_top to $rect_bottom"
keys Escape
wait_closed "combo fields"

if ((failures == 0)); then
  echo "gui_wine: every check passed"
else
  echo "gui_wine: $failures check(s) failed"
  exit 1
fi
