#!/usr/bin/env bash
# Sets up the machine, builds k715 and runs its main job on the bundled example: a "/R1" run that
# draws a chain of lines through the indicated points of examples/JWC_TEMP.TXT, then prints what
# the tool wrote back for the host and its settings file. The run happens in build-release/demo,
# which each run makes anew and leaves for a look.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install_deps.sh"
echo "== building k715 (preset release, in build-release)"
(cd "$root" && cmake --preset release -DK715_TESTS=OFF >/dev/null)
cmake --build "$root/build-release" --target k715 >/dev/null
work=$root/build-release/demo
rm -rf "$work"
mkdir -p "$work"
cp "$root/build-release/tool/k715" "$root/examples/JWC_TEMP.TXT" "$work/"
cp "$root"/build-release/tool/*.so "$work/" 2>/dev/null || true

# Prints a file as it stands, with a line end after its last line.
show() { sed '$a\' "$1"; }

echo "== JWC_TEMP.TXT as the host wrote it"
show "$work/JWC_TEMP.TXT"
(cd "$work" && ./k715 /R1)
echo "== JWC_TEMP.TXT as k715 /R1 wrote it back"
show "$work/JWC_TEMP.TXT"
echo "== k715.dat"
# One value a line (UTF-8 with a byte-order mark, CR LF), then one line per preset.
labels=("window left" "window top" "last end point x" "last end point y" "colour" "line type"
  "width" "preset count")
n=0
while IFS= read -r line || [[ -n $line ]]; do
  line=${line#$'\xEF\xBB\xBF'}
  line=${line%$'\r'}
  if ((n < ${#labels[@]})); then
    printf '%-17s %s\n' "${labels[$n]}:" "$line"
  else
    printf '%-17s %s\n' "preset $((n - ${#labels[@]} + 1)):" "$line"
  fi
  n=$((n + 1))
done <"$work/k715.dat"
echo "== the demo's files are in $work"
