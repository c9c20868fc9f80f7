#!/usr/bin/env bash
# Builds the benchmarks in Release and prints every figure next to its baseline, with the ratio
# and the goal. Every baseline is measured in the same run, whole processes against whole
# processes, each pair in turn (A B A B ...). Usage: bash bench/run.sh [--quick]
#   --quick   fewer repetitions and process runs (a rough look, not figures to record)
# Environment: K715_BENCH_BUILD (build folder, default build-bench), CXX as for any build.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${K715_BENCH_BUILD:-$root/build-bench}
data=$build/bench-data
out=$build/bench-results
quick=0
[[ "${1:-}" == "--quick" ]] && quick=1

if ((quick)); then
  reps=1 warm=5 runs=40 bigruns=5 xrounds=2 spin=100
else
  reps=5 warm=20 runs=300 bigruns=21 xrounds=9 spin=200
fi

# The tools the benchmark needs beyond the build: iconv (the baseline), taskset (the pinned
# rows) and an X server without a screen (the rows with a display), with the X client library
# that the Esc key's reader loads.
missing=()
command -v iconv >/dev/null || missing+=(libc-bin)
command -v taskset >/dev/null || missing+=(util-linux)
command -v Xvfb >/dev/null || missing+=(xvfb)
ldconfig -p 2>/dev/null | grep -q 'libX11\.so\.6' || missing+=(libx11-6)
if ((${#missing[@]})); then
  echo "== Installing ${missing[*]}"
  if [[ $(id -u) == 0 ]]; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "run as root, or install: ${missing[*]}" >&2
    exit 1
  fi
fi

loadavg_start=$(cut -d' ' -f1-3 /proc/loadavg)
echo "== Building (Release) in $build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DK715_BENCH=ON -DK715_TESTS=OFF \
  >"$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" --target k715 gen_tempfile bench_library tempfile_process trivial_cpp \
  proc_timer >"$build.build.log" 2>&1 || { tail -50 "$build.build.log"; exit 1; }
rm -f "$build.configure.log" "$build.build.log"

bin=$build/bench
tool=$build/tool/k715
iconv_bin=$(command -v iconv)
mkdir -p "$data" "$out"

# The Esc key is read through the X server when there is one; the figures are taken without one,
# as on the machines that run the tests, and the rows with a display against an Xvfb of our own.
unset DISPLAY

# Everything the run leaves behind goes when it ends, however it ends: the X server first.
xvfb_pid="" run_dir="" shm_dir=""
cleanup() {
  if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  [[ -n "$run_dir" ]] && rm -rf "$run_dir"
  [[ -n "$shm_dir" ]] && rm -rf "$shm_dir"
  return 0
}
trap cleanup EXIT
trap 'exit 130' INT TERM

echo "== Generating temp files in $data"
gen() { [[ -s "$data/$1" ]] || "$bin/gen_tempfile" "${@:2}"; }
gen selection-1000000-cp932.txt selection "$data/selection-1000000-cp932.txt" 1000000 715 cp932
gen selection-100000-cp932.txt selection "$data/selection-100000-cp932.txt" 100000 715 cp932
gen selection-1000000-utf8.txt selection "$data/selection-1000000-utf8.txt" 1000000 715 utf8
gen selection-100000-utf8.txt selection "$data/selection-100000-utf8.txt" 100000 715 utf8
gen polylines-10000x10-cp932.txt polylines "$data/polylines-10000x10-cp932.txt" 10000 10 715 cp932
gen polylines-1000x10-cp932.txt polylines "$data/polylines-1000x10-cp932.txt" 1000 10 715 cp932
gen points-99-cp932.txt points "$data/points-99-cp932.txt" 99 715 cp932

# The processors for the pinned rows: the n least busy over one second of those this shell may
# use (taskset then gives the load as many workers as it has processors, less one).
allowed=$(taskset -cp $$ | sed 's/.*: //' | awk -F, '{
  for (i = 1; i <= NF; i++) { n = split($i, r, "-"); for (c = r[1]; c <= r[n]; c++) printf "%d\n", c } }')
idle_of() { awk '/^cpu[0-9]/ { print substr($1, 4), $5 + $6 }' /proc/stat; }
idle_a=$(idle_of)
sleep 1
idle_b=$(idle_of)
by_idle=$(join <(sort <<<"$idle_a") <(sort <<<"$idle_b") | awk '{ print $1, $3 - $2 }' |
  join - <(sort <<<"$allowed") | sort -k2,2nr | awk '{ print $1 }')
cpus_of() { head -n "$1" <<<"$by_idle" | sort -n | paste -sd, -; }
one_cpu=$(cpus_of 1)
two_cpus=$(cpus_of 2)
[[ "$two_cpus" == *,* ]] || two_cpus=""

# The repetitions of all the library's benchmarks run in a random order, not each benchmark's in a
# row, so that a drift of the machine's speed falls on both sides of a ratio alike.
echo "== Library benchmarks (Google Benchmark, median of $reps, repetitions interleaved)"
"$bin/bench_library" --data_dir="$data" --benchmark_repetitions="$reps" --benchmark_min_warmup_time=0.2 \
  --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_out="$out/library.csv" \
  --benchmark_out_format=csv | tee "$out/library.txt"

# The median real time of a benchmark (its only time with one repetition), in milliseconds, from
# the library's results or the CSV file given.
lib_ms() {
  awk -F, -v name="\"$1_median\"" -v single="\"$1\"" '
    $1 == name || $1 == single {
      t = $3; u = $5
      if (u == "ns") t /= 1e6; else if (u == "us") t /= 1e3; else if (u == "s") t *= 1e3
      printf "%.9f", t; found = 1
    }
    END { if (!found) { print "NaN"; exit 1 } }' "${2:-$out/library.csv}"
}

# A field of one of proc_timer's lines (median_ms, min_ms, maxrss_kib, ...); line k of several.
field() { sed -E "s/(^|.* )$1=([0-9.]+).*/\2/" <<<"$2"; }
line() { sed -n "$1p" <<<"$2"; }
proc() { "$bin/proc_timer" "$@"; }
# The whole-process rows of the large files keep their processors busy for a while before each
# run (outside the timing): on this kind of machine a processor that rested runs the first tenth
# of a second or so at about half its speed, which would time the program and its baseline at
# speeds that depend on the pause before each (bench/README.md). The rows pinned to processors
# run the timer itself under taskset (pin), so that it keeps those busy.
# They also write and give back 256 MiB of fresh memory in large pages right before each run: this
# machine hands memory that has been free for two seconds back to its host, and a program's large
# pages taken from such memory cost the host's faults for every 4 KiB of them (bench/README.md).
pin=()
spun() { "${pin[@]}" "$bin/proc_timer" --spin "$spin" --warm-memory 256 "$@"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "== Whole processes: the load and the round trip against iconv, on all, two and one processors"
f1m=$data/selection-1000000-cp932.txt
"$iconv_bin" -f CP932 -t UTF-16LE "$f1m" -o "$data/selection-1000000-utf16le.txt"
declare -A load_all=() trip_all=()
for cores in all 2 1; do
  case $cores in
    all) pin=() ;;
    2) [[ -n "$two_cpus" ]] || continue; pin=(taskset -c "$two_cpus") ;;
    1) pin=(taskset -c "$one_cpu") ;;
  esac
  load_all[$cores]=$(spun --warmup 2 --runs "$bigruns" \
    -- "$bin/tempfile_process" load "$f1m" \
    --vs "$iconv_bin" -f CP932 -t UTF-16LE "$f1m" -o /dev/null)
  trip_all[$cores]=$(spun --warmup 2 --runs "$bigruns" \
    -- "$bin/tempfile_process" roundtrip "$f1m" "$data/roundtrip-out.txt" \
    --vs "$iconv_bin" -f CP932 -t UTF-16LE "$f1m" -o /dev/null \
    --vs "$iconv_bin" -f UTF-16LE -t CP932 "$data/selection-1000000-utf16le.txt" -o /dev/null)
  echo "  $cores: load ${load_all[$cores]//$'\n'/ | }"
done
pin=()
f100k=$data/selection-100000-cp932.txt
"$iconv_bin" -f CP932 -t UTF-16LE "$f100k" -o "$data/selection-100000-utf16le.txt"
load_100k=$(spun --warmup 2 --runs "$bigruns" -- "$bin/tempfile_process" load "$f100k" \
  --vs "$iconv_bin" -f CP932 -t UTF-16LE "$f100k" -o /dev/null)
trip_100k=$(spun --warmup 2 --runs "$bigruns" \
  -- "$bin/tempfile_process" roundtrip "$f100k" "$data/roundtrip-out.txt" \
  --vs "$iconv_bin" -f CP932 -t UTF-16LE "$f100k" -o /dev/null \
  --vs "$iconv_bin" -f UTF-16LE -t CP932 "$data/selection-100000-utf16le.txt" -o /dev/null)
rm -f "$data/roundtrip-out.txt" "$data/selection-1000000-utf16le.txt" "$data/selection-100000-utf16le.txt"

echo "== With an X display (an Xvfb of our own)"
xvfb_fd=$(mktemp)
Xvfb -displayfd 3 -nolisten tcp -screen 0 640x480x24 3>"$xvfb_fd" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s "$xvfb_fd" ]] && break; sleep 0.05; done
xdisplay=:$(tr -dc 0-9 <"$xvfb_fd")
rm -f "$xvfb_fd"
[[ "$xdisplay" != ":" ]] || { echo "Xvfb did not start" >&2; exit 1; }
# Short rounds of the write-back without and with the display in turn, so that the machine's
# drift falls on both alike; the median of the rounds.
entall_no=() entall_x=() entallp_no=() entallp_x=()
for r in $(seq "$xrounds"); do
  for d in no x; do
    csv=$out/xdisplay-$d-$r.csv
    if [[ $d == x ]]; then env=(env DISPLAY="$xdisplay"); else env=(env -u DISPLAY); fi
    "${env[@]}" "$bin/bench_library" --data_dir="$data" --benchmark_filter='BM_S_EntAllp?/curves:10000/' \
      --benchmark_min_time=0.5 --benchmark_out="$csv" --benchmark_out_format=csv \
      >/dev/null 2>"$out/xdisplay-$d-$r.log"
    eval "entall_$d+=(\"$(lib_ms BM_S_EntAll/curves:10000/per:10 "$csv")\")"
    eval "entallp_$d+=(\"$(lib_ms BM_S_EntAllp/curves:10000/per:10 "$csv")\")"
  done
done
x_trip=$(spun --warmup 2 --runs "$bigruns" \
  -- /usr/bin/env DISPLAY="$xdisplay" "$bin/tempfile_process" roundtrip "$f1m" "$data/roundtrip-out.txt" \
  --vs /usr/bin/env -u DISPLAY "$bin/tempfile_process" roundtrip "$f1m" "$data/roundtrip-out.txt")
rm -f "$data/roundtrip-out.txt"
kill "$xvfb_pid" 2>/dev/null || true
wait "$xvfb_pid" 2>/dev/null || true
xvfb_pid=""

echo "== A mode run against the trivial program"
# A mode run of the tool as the host starts it: the program in its own folder with the host's
# JWC_TEMP.TXT (the header and 99 indicated points), restored before every run because the tool
# replaces it with its answer.
run_dir=$(mktemp -d)
cp "$tool" "$run_dir/k715"
[[ -e "$build/tool/k715_fltk.so" ]] && cp "$build/tool/k715_fltk.so" "$run_dir/"
cp "$data/points-99-cp932.txt" "$run_dir/JWC_TEMP.in"
cp "$bin/trivial_cpp" "$run_dir/trivial_cpp"
mode_runs=$(proc --warmup "$warm" --runs "$runs" --restore "$run_dir/JWC_TEMP.in" "$run_dir/JWC_TEMP.TXT" \
  -- "$run_dir/k715" /R1 --vs "$run_dir/trivial_cpp" /R1)
tool_run=$(line 1 "$mode_runs")
trivial_run=$(line 2 "$mode_runs")
cp "$run_dir/JWC_TEMP.in" "$run_dir/JWC_TEMP.TXT"
(cd "$run_dir" && ./k715 /R1)
lines_out=$(wc -l <"$run_dir/JWC_TEMP.TXT")

# The same two runs in a folder on tmpfs, where no disk lies below the rename of JWC_TEMP.TXT (on
# the shared machine's disk its write-back moves the tool's times by milliseconds): the tool's
# own cost, printed for comparison, not the figure.
shm_line="no tmpfs at /dev/shm"
if [[ -d /dev/shm && -w /dev/shm ]] && shm_dir=$(mktemp -d -p /dev/shm 2>/dev/null); then
  cp "$run_dir/k715" "$run_dir/JWC_TEMP.in" "$run_dir/trivial_cpp" "$shm_dir/"
  shm_runs=$(proc --warmup "$warm" --runs "$runs" --restore "$shm_dir/JWC_TEMP.in" \
    "$shm_dir/JWC_TEMP.TXT" -- "$shm_dir/k715" /R1 --vs "$shm_dir/trivial_cpp" /R1)
  shm_tool=$(line 1 "$shm_runs")
  shm_trivial=$(line 2 "$shm_runs")
  shm_line=$(awk -v a="$(field median_ms "$shm_tool")" -v b="$(field median_ms "$shm_trivial")" \
    -v am="$(field min_ms "$shm_tool")" -v bm="$(field min_ms "$shm_trivial")" 'BEGIN {
      printf "k715 /R1 %.3f ms, trivial %.3f ms (%.2fx); fastest %.3f and %.3f ms (%.2fx)",
        a, b, a / b, am, bm, am / bm }')
fi

# What a mode run loads: never the dialog's toolkit nor X11.
cp "$run_dir/JWC_TEMP.in" "$run_dir/JWC_TEMP.TXT"
loaded=$(cd "$run_dir" && LD_DEBUG=libs ./k715 /R1 2>&1 | sed -nE 's/.*calling init: ([^ ]+).*/\1/p' |
  xargs -r -n1 basename | sort -u | tr '\n' ' ')
if grep -qiE 'fltk|X11|xcb' <<<"$loaded"; then gui_loaded="YES (wrong)"; else gui_loaded="no"; fi
loadavg_end=$(cut -d' ' -f1-3 /proc/loadavg)

# ---- The table ----

goals_met=0 goals_missed=0
row() {  # caption, figure, baseline caption, baseline, unit, goal ratio ("-": none, printed only)
  local verdict
  verdict=$(awk -v c="$1" -v f="$2" -v bc="$3" -v b="$4" -v u="$5" -v g="$6" 'BEGIN {
    r = (b > 0) ? f / b : 0
    if (g == "-") { goal = "-"; v = "" } else { goal = sprintf("<= %.1fx", g); v = (r <= g) ? "met" : "MISS" }
    printf "| %-58s | %10.3f %-3s | %-38s | %10.3f %-3s | %6.2fx | %-7s | %-4s |\n",
      c, f, u, bc, b, u, r, goal, v
  }')
  echo "$verdict"
  case $verdict in *"| met  |") goals_met=$((goals_met + 1)) ;; *"| MISS |") goals_missed=$((goals_missed + 1)) ;; esac
}
sum() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.6f", a + b }'; }
kib_to_mib() { awk -v k="$1" 'BEGIN { printf "%.3f", k / 1024 }'; }
bytes_to_mib() { awk -v k="$1" 'BEGIN { printf "%.3f", k / 1048576 }'; }
cores_label() {
  case $1 in all) echo "all $(nproc) cores" ;; 2) echo "2 cores ($two_cpus)" ;; 1) echo "1 core ($one_cpu)" ;; esac
}

echo
echo "== Figures ($(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(uname -m); medians)"
echo "Load average: $loadavg_start at the start, $loadavg_end at the end (1, 5, 15 minutes)"
printf "| %-58s | %14s | %-38s | %14s | %7s | %-7s | %-4s |\n" figure value baseline value ratio goal ""
printf "|%s|%s|%s|%s|%s|%s|%s|\n" "$(printf -- '-%.0s' {1..60})" "$(printf -- '-%.0s' {1..16})" \
  "$(printf -- '-%.0s' {1..40})" "$(printf -- '-%.0s' {1..16})" "---------" "---------" "------"
declare -A load_goal=([all]=0.6 [2]=1.0 [1]=1.5) trip_goal=([all]=2.0 [2]=- [1]=3.0)
for cores in all 2 1; do
  [[ -n "${load_all[$cores]:-}" ]] || continue
  row "load 1M CP932 as a process, $(cores_label $cores)" "$(field median_ms "$(line 1 "${load_all[$cores]}")")" \
    "iconv -f CP932 -t UTF-16LE, same cores" "$(field median_ms "$(line 2 "${load_all[$cores]}")")" ms \
    "${load_goal[$cores]}"
done
row "  OpenTempFile 1M in the process, warm, all cores" \
  "$(lib_ms "BM_OpenTempFile/lines:1000000/utf8:0/real_time")" "iconv as a process, all cores" \
  "$(field median_ms "$(line 2 "${load_all[all]}")")" ms -
for cores in all 2 1; do
  [[ -n "${trip_all[$cores]:-}" ]] || continue
  t=${trip_all[$cores]}
  row "load+S_Init+S_EntAll+save 1M as a process, $(cores_label $cores)" \
    "$(field median_ms "$(line 1 "$t")")" "iconv decode + encode, same cores" \
    "$(sum "$(field median_ms "$(line 2 "$t")")" "$(field median_ms "$(line 3 "$t")")")" ms \
    "${trip_goal[$cores]}"
done
row "  the same round trip in the process, warm, all cores" \
  "$(lib_ms "BM_RoundTrip/lines:1000000/utf8:0/real_time")" "iconv decode + encode, all cores" \
  "$(sum "$(field median_ms "$(line 2 "${trip_all[all]}")")" "$(field median_ms "$(line 3 "${trip_all[all]}")")")" ms -
row "peak memory of the round trip, 1M" "$(kib_to_mib "$(field maxrss_kib "$(line 1 "${trip_all[all]}")")")" \
  "input file size" "$(bytes_to_mib "$(stat -c %s "$f1m")")" MiB 4.0
row "load 100k as a process, all cores" "$(field median_ms "$(line 1 "$load_100k")")" \
  "iconv -f CP932 -t UTF-16LE" "$(field median_ms "$(line 2 "$load_100k")")" ms -
row "round trip 100k as a process, all cores" "$(field median_ms "$(line 1 "$trip_100k")")" \
  "iconv decode + encode" \
  "$(sum "$(field median_ms "$(line 2 "$trip_100k")")" "$(field median_ms "$(line 3 "$trip_100k")")")" ms -
row "peak memory of the round trip, 100k" "$(kib_to_mib "$(field maxrss_kib "$(line 1 "$trip_100k")")")" \
  "input file size" "$(bytes_to_mib "$(stat -c %s "$f100k")")" MiB -
row "S_EntAll, 100,000 lines, DISPLAY set (Xvfb)" "$(printf '%s\n' "${entall_x[@]}" | median)" \
  "the same without DISPLAY" "$(printf '%s\n' "${entall_no[@]}" | median)" ms 1.2
row "S_EntAllp, 100,000 lines in 10,000 polylines, DISPLAY set" "$(printf '%s\n' "${entallp_x[@]}" | median)" \
  "the same without DISPLAY" "$(printf '%s\n' "${entallp_no[@]}" | median)" ms 1.2
row "round trip 1M as a process, DISPLAY set" "$(field median_ms "$(line 1 "$x_trip")")" \
  "the same without DISPLAY" "$(field median_ms "$(line 2 "$x_trip")")" ms 1.2
for c in 10000 1000; do
  row "S_EntAllp, $((c * 10)) lines in $c polylines" "$(lib_ms "BM_S_EntAllp/curves:$c/per:10")" \
    "S_EntAll on the same model" "$(lib_ms "BM_S_EntAll/curves:$c/per:10")" ms 1.5
done
row "whole k715 /R1 process, 99 points" "$(field median_ms "$tool_run")" \
  "trivial C++ program, same flags" "$(field median_ms "$trivial_run")" ms 1.6
sets=("coordinates" "whole numbers" "15 digits" "exponents")
for s in 0 1 2 3; do
  to=$(lib_ms "BM_ToChars15/set:$s")
  row "FloatToText (${sets[$s]})" "$(awk -v t="$(lib_ms "BM_FloatToText/set:$s")" 'BEGIN{print t*1e6}')" \
    "std::to_chars (general, 15 digits)" "$(awk -v t="$to" 'BEGIN{print t*1e6}')" ns 2.0
  row "AppendFloatText, reused buffer (${sets[$s]})" \
    "$(awk -v t="$(lib_ms "BM_AppendFloatText/set:$s")" 'BEGIN{print t*1e6}')" \
    "std::to_chars (general, 15 digits)" "$(awk -v t="$to" 'BEGIN{print t*1e6}')" ns 2.0
  row "TextToFloat (${sets[$s]})" "$(awk -v t="$(lib_ms "BM_TextToFloat/set:$s")" 'BEGIN{print t*1e6}')" \
    "std::from_chars" "$(awk -v t="$(lib_ms "BM_FromChars/set:$s")" 'BEGIN{print t*1e6}')" ns 2.0
done
echo "Goals: $goals_met met, $goals_missed missed"

echo
echo "Linear cost, 1M lines against 100k lines (10.0 is linear):"
for b in BM_OpenTempFile BM_RoundTrip; do
  awk -v a="$(lib_ms "$b/lines:1000000/utf8:0/real_time")" -v z="$(lib_ms "$b/lines:100000/utf8:0/real_time")" \
    -v n="$b" 'BEGIN { printf "  %-16s %6.2fx\n", n, a / z }'
done
awk -v a="$(field maxrss_kib "$(line 1 "${trip_all[all]}")")" -v z="$(field maxrss_kib "$(line 1 "$trip_100k")")" \
  'BEGIN { printf "  %-16s %6.2fx\n", "peak memory", a / z }'
awk -v a="$(lib_ms "BM_S_EntAllp/curves:10000/per:10")" -v z="$(lib_ms "BM_S_EntAllp/curves:1000/per:10")" \
  'BEGIN { printf "  %-16s %6.2fx (100,000 against 10,000 lines)\n", "S_EntAllp", a / z }'
echo
echo "UTF-8 files (with mark), warm in the process: OpenTempFile 1M" \
  "$(lib_ms "BM_OpenTempFile/lines:1000000/utf8:1/real_time") ms," \
  "round trip 1M $(lib_ms "BM_RoundTrip/lines:1000000/utf8:1/real_time") ms"
for cores in all 2 1; do
  [[ -n "${load_all[$cores]:-}" ]] || continue
  echo "Fastest runs, $(cores_label $cores): load 1M $(field min_ms "$(line 1 "${load_all[$cores]}")") ms," \
    "iconv decode $(field min_ms "$(line 2 "${load_all[$cores]}")") ms;" \
    "round trip $(field min_ms "$(line 1 "${trip_all[$cores]}")") ms," \
    "iconv encode $(field min_ms "$(line 3 "${trip_all[$cores]}")") ms"
done
echo "Fastest runs: k715 /R1 $(field min_ms "$tool_run") ms, trivial $(field min_ms "$trivial_run") ms"
echo "Whole process in a folder on tmpfs (medians): $shm_line"
echo "k715 /R1 wrote $lines_out lines; libraries initialised in a mode run: $loaded"
echo "FLTK or X11 loaded by a mode run: $gui_loaded"
echo "Raw results: $out"
