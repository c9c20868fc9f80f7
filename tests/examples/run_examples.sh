#!/usr/bin/env bash
# The example tools of TJGdata run as processes on a small selection of every entity kind.
#
# Usage: run_examples.sh OFFSET DUMP VIEW OFFSET_CHECK DATA_DIR OUT_DIR
#   K715_LAUNCHER  command put in front of the programs (the Wine runner for the Windows build)
#   DATA_DIR       selection.txt (a host's file), dump_expected.json, view_expected.svg
#   OUT_DIR        keeps the pictures (selection.svg, selection.png, answer.svg, answer.png)
#
# offset: the answer, loaded again, is the selection moved and handed back (offset_check); a file
# that cannot be read is answered with the empty answer; bad parameters change nothing.
# dump: its JSON is exactly dump_expected.json.
# view: the SVG is well-formed XML and, in canonical form, exactly view_expected.svg; the picture
# of offset's answer (its commands) has the same entities; rsvg-convert renders both to PNG.
set -uo pipefail

if (($# != 6)); then
  echo "usage: $0 OFFSET DUMP VIEW OFFSET_CHECK DATA_DIR OUT_DIR" >&2
  exit 2
fi
mkdir -p "$6"
offset=$(realpath "$1") dump=$(realpath "$2") view=$(realpath "$3") check=$(realpath "$4")
data=$(realpath "$5") out=$(realpath "$6")
read -r -a launcher <<<"${K715_LAUNCHER:-}"
work=$(mktemp -d "${TMPDIR:-/tmp}/k715_examples.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAIL $*"
  failed=$((failed + 1))
}
run() { (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY "${launcher[@]}" "$@") </dev/null; }

# ---- offset ----
cp "$data/selection.txt" "$work/JWC_TEMP.TXT"
run "$offset" 0.1 -2.5 JWC_TEMP.TXT
rc=$?
if ((rc == 0)); then
  cp "$work/JWC_TEMP.TXT" "$work/answer.txt"
  run "$check" "$data/selection.txt" answer.txt 0.1 -2.5 || fail "offset: the answer is not the moved selection"
else
  fail "offset: exit status $rc"
fi
printf 'hq\r\n' >"$work/hq.txt"
rm -f "$work/JWC_TEMP.TXT"
run "$offset" 1 1 JWC_TEMP.TXT 2>/dev/null
rc=$?
[[ $rc -eq 1 ]] || fail "offset without a file: exit status $rc, not 1"
cmp -s "$work/JWC_TEMP.TXT" "$work/hq.txt" || fail "offset without a file: the answer is not the empty one"
for params in "1" "1 x" "x 1" "1 2 JWC_TEMP.TXT extra"; do
  cp "$data/selection.txt" "$work/JWC_TEMP.TXT"
  read -r -a words <<<"$params"
  run "$offset" "${words[@]}" 2>/dev/null
  rc=$?
  [[ $rc -eq 2 ]] || fail "offset $params: exit status $rc, not 2"
  cmp -s "$work/JWC_TEMP.TXT" "$data/selection.txt" || fail "offset $params: the host's file changed"
done
((failed == 0)) && echo "PASS offset"

# ---- dump ----
before=$failed
run "$dump" "$data/selection.txt" >"$work/dump.json"
rc=$?
if ((rc == 0)); then
  tr -d '\r' <"$work/dump.json" >"$work/dump.lf.json"
  diff -u "$data/dump_expected.json" "$work/dump.lf.json" || fail "dump: differs from dump_expected.json"
else
  fail "dump: exit status $rc"
fi
run "$dump" missing.txt >"$work/missing.json" 2>/dev/null
rc=$?
[[ $rc -eq 1 && ! -s "$work/missing.json" ]] || fail "dump of a missing file: exit status $rc"
((failed == before)) && echo "PASS dump"

# ---- view ----
before=$failed
# The number of elements of each class in a picture.
census() {
  local svg=$1 class
  for class in line circle arc text point mark dimension solid; do
    printf '%s %s\n' "$class" "$(xmllint --xpath "count(//*[local-name()='g' and @class='layer']//*[@class='$class'])" "$svg")"
  done
  printf 'indicated %s\n' "$(xmllint --xpath "count(//*[@class='indicated-points']/*[local-name()='circle'])" "$svg")"
}
picture() {  # picture NAME INPUT: the SVG of INPUT, checked as XML and rendered to PNG
  local name=$1 input=$2 rc
  run "$view" "$input" >"$work/$name.svg"
  rc=$?
  if ((rc != 0)); then
    fail "view $name: exit status $rc"
    return 1
  fi
  tr -d '\r' <"$work/$name.svg" >"$out/$name.svg"
  if ! xmllint --noout "$out/$name.svg"; then
    fail "view $name: not well-formed XML"
    return 1
  fi
  if ! rsvg-convert -o "$out/$name.png" "$out/$name.svg" ||
    [[ $(head -c 8 "$out/$name.png" | od -An -tx1 | tr -d ' \n') != 89504e470d0a1a0a ]]; then
    fail "view $name: rsvg-convert made no PNG"
  fi
}
if picture selection "$data/selection.txt"; then
  xmllint --c14n "$data/view_expected.svg" >"$work/want.c14n"
  xmllint --c14n "$out/selection.svg" >"$work/got.c14n"
  diff -u "$work/want.c14n" "$work/got.c14n" || fail "view: differs from view_expected.svg"
  census "$out/selection.svg" >"$work/selection.census"
fi
if [[ -f "$work/answer.txt" ]] && picture answer "$work/answer.txt"; then
  # offset's answer holds commands only: the same entities but the block, no indicated point.
  sed 's/^indicated .*/indicated 0/' "$work/selection.census" >"$work/want.census"
  census "$out/answer.svg" >"$work/answer.census"
  diff -u "$work/want.census" "$work/answer.census" || fail "view of offset's answer: other entities"
fi
((failed == before)) && echo "PASS view"

((failed == 0))
