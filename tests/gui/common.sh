# shellcheck shell=bash disable=SC2154
# Helpers of the GUI cases that both dialogs share, sourced by run_gui.sh and run_gui_wine.sh.
# They use what the sourcing script defines: work (its folder), artifacts, fail, shot, and
# client_x, client_y (the dialog's client area on the screen).

# Writes k715.dat: left, top, colour, line type, width, then the presets.
write_dat() {
  local left=$1 top=$2 col=$3 ltp=$4 wid=$5
  shift 5
  {
    printf '\xEF\xBB\xBF'
    printf '%s\r\n' "$left" "$top" 0 0 "$col" "$ltp" "$wid" $# "$@"
  } >"$work/k715.dat"
}

# Sets list_x, list_y, list_w, list_h to the open drop-down list: the mapped top-level window as
# wide as a combo box (129 pixels). Returns 1 when there is none.
find_list() {
  local id info
  for id in $(xwininfo -root -children 2>/dev/null | awk '$0 ~ / 129x[0-9]+\+/ {print $1}'); do
    info=$(xwininfo -id "$id" 2>/dev/null)
    grep -q "IsViewable" <<<"$info" || continue
    list_x=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")
    list_y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")
    list_w=$(awk '/^  Width:/ {print $2}' <<<"$info")
    list_h=$(awk '/^  Height:/ {print $2}' <<<"$info")
    return 0
  done
  return 1
}

# Waits for the drop-down list of the box at box_top in the upper panel to open, and checks that
# it lies just under the box (whose client area is at client_x, client_y), as wide as the box,
# with eight rows.
expect_list() {
  local what=$1 box_top=$2
  for _ in $(seq 100); do
    find_list && break
    sleep 0.05
  done
  if ! find_list; then
    fail "$what: no drop-down list opened"
    return 1
  fi
  ((list_x == client_x + 56 && list_y == client_y + box_top + 24)) ||
    fail "$what: list at $list_x,$list_y, not under the box at $((client_x + 56)),$((client_y + box_top))"
  # Eight rows of a 13-pixel font, each at least 14 and at most 24 pixels high, and a border.
  ((list_w == 129 && list_h >= 8 * 14 + 2 && list_h <= 8 * 24 + 2 && (list_h - 2) % 8 == 0)) ||
    fail "$what: list is $list_w x $list_h, not 129 wide with eight rows"
  return 0
}

expect_list_closed() {
  local what=$1
  for _ in $(seq 100); do
    find_list || return 0
    sleep 0.05
  done
  fail "$what: the drop-down list stayed open"
}

# Takes the screenshot name until the command given after it succeeds on the file, for up to
# 5 s (the dialog may not have drawn the last keys' effect yet); 1 when it never does.
shot_until() {
  local name=$1
  shift
  for _ in $(seq 50); do
    shot "$name"
    "$@" "$artifacts/$name.png" && return 0
    sleep 0.1
  done
  return 1
}
