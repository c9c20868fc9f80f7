#!/usr/bin/env bash
# Sets up the machine, builds k715 and runs its main job on the bundled example: a "/R1" run that
# draws a chain of lines through the indicated points of examples/JWC_TEMP.TXT, then prints what
# the tool wrote back for the host.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install_deps.sh"
cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DK715_TESTS=OFF >/dev/null
cmake --build "$root/build-release" --target k715 >/dev/null
work=$(mktemp -d)
cp "$root/build-release/tool/k715" "$root/examples/JWC_TEMP.TXT" "$work/"
cp "$root"/build-release/tool/*.so "$work/" 2>/dev/null || true
echo "== $work/JWC_TEMP.TXT as the host wrote it"
cat "$work/JWC_TEMP.TXT"
(cd "$work" && ./k715 /R1)
echo
echo "== JWC_TEMP.TXT as k715 /R1 wrote it back"
cat "$work/JWC_TEMP.TXT"
echo "== k715.dat"
cat "$work/k715.dat"
