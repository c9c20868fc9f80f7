#!/usr/bin/env bash
# Builds the benchmarks in Release and prints every figure next to its baseline, with the ratio
# and the goal. Usage: bash bench/run.sh [--quick]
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
  reps=1 warm=5 runs=40 bigruns=3
else
  reps=5 warm=20 runs=300 bigruns=10
fi

echo "== Building (Release) in $build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DK715_BENCH=ON -DK715_TESTS=OFF \
  >"$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" --target k715 gen_tempfile bench_library roundtrip_peak trivial_cpp proc_timer \
  >"$build.build.log" 2>&1 || { tail -50 "$build.build.log"; exit 1; }
rm -f "$build.configure.log" "$build.build.log"

bin=$build/bench
tool=$build/tool/k715
iconv_bin=$(command -v iconv)
mkdir -p "$data" "$out"

# The Esc key is read through the X server when there is one; the figures are taken without one,
# as on the machines that run the tests.
unset DISPLAY

echo "== Generating temp files in $data"
gen() { [[ -s "$data/$1" ]] || "$bin/gen_tempfile" "${@:2}"; }
gen selection-1000000-cp932.txt selection "$data/selection-1000000-cp932.txt" 1000000 715 cp932
gen selection-100000-cp932.txt selection "$data/selection-100000-cp932.txt" 100000 715 cp932
gen selection-1000000-utf8.txt selection "$data/selection-1000000-utf8.txt" 1000000 715 utf8
gen selection-100000-utf8.txt selection "$data/selection-100000-utf8.txt" 100000 715 utf8
gen polylines-10000x10-cp932.txt polylines "$data/polylines-10000x10-cp932.txt" 10000 10 715 cp932
gen polylines-1000x10-cp932.txt polylines "$data/polylines-1000x10-cp932.txt" 1000 10 715 cp932
gen points-99-cp932.txt points "$data/points-99-cp932.txt" 99 715 cp932

echo "== Library benchmarks (Google Benchmark, median of $reps)"
"$bin/bench_library" --data_dir="$data" --benchmark_repetitions="$reps" --benchmark_min_warmup_time=0.2 \
  --benchmark_report_aggregates_only=true --benchmark_out="$out/library.csv" \
  --benchmark_out_format=csv | tee "$out/library.txt"

# The median real time of a benchmark (its only time with one repetition), in milliseconds.
lib_ms() {
  awk -F, -v name="\"$1_median\"" -v single="\"$1\"" '
    $1 == name || $1 == single {
      t = $3; u = $5
      if (u == "ns") t /= 1e6; else if (u == "us") t /= 1e3; else if (u == "s") t *= 1e3
      printf "%.9f", t; found = 1
    }
    END { if (!found) { print "NaN"; exit 1 } }' "$out/library.csv"
}

# proc_timer's median in milliseconds, or its peak memory in KiB.
field() { sed -E "s/.*$1=([0-9.]+).*/\1/" <<<"$2"; }
proc() { "$bin/proc_timer" "$@"; }

echo "== Whole processes"
for n in 1000000 100000; do
  f=$data/selection-$n-cp932.txt
  # The baseline's UTF-16 text, for the encoding half of the round trip.
  "$iconv_bin" -f CP932 -t UTF-16LE "$f" -o "$data/selection-$n-utf16le.txt"
  declare "iconv_dec_$n=$(proc --warmup 2 --runs "$bigruns" -- "$iconv_bin" -f CP932 -t UTF-16LE "$f" -o /dev/null)"
  declare "iconv_enc_$n=$(proc --warmup 2 --runs "$bigruns" -- "$iconv_bin" -f UTF-16LE -t CP932 "$data/selection-$n-utf16le.txt" -o /dev/null)"
  declare "peak_$n=$("$bin/roundtrip_peak" "$f" "$data/roundtrip-$n-out.txt")"
  rm -f "$data/roundtrip-$n-out.txt" "$data/selection-$n-utf16le.txt"
done

# A mode run of the tool as the host starts it: the program in its own folder with the host's
# JWC_TEMP.TXT (the header and 99 indicated points), restored before every run because the tool
# replaces it with its answer.
run_dir=$(mktemp -d)
trap 'rm -rf "$run_dir"' EXIT
cp "$tool" "$run_dir/k715"
[[ -e "$build/tool/k715_fltk.so" ]] && cp "$build/tool/k715_fltk.so" "$run_dir/"
cp "$data/points-99-cp932.txt" "$run_dir/JWC_TEMP.in"
cp "$bin/trivial_cpp" "$run_dir/trivial_cpp"
tool_run=$(proc --warmup "$warm" --runs "$runs" --restore "$run_dir/JWC_TEMP.in" "$run_dir/JWC_TEMP.TXT" \
  -- "$run_dir/k715" /R1)
lines_out=$(wc -l <"$run_dir/JWC_TEMP.TXT")
trivial_run=$(proc --warmup "$warm" --runs "$runs" --restore "$run_dir/JWC_TEMP.in" "$run_dir/JWC_TEMP.TXT" \
  -- "$run_dir/trivial_cpp" /R1)

# The same two runs in a folder on tmpfs, where no disk lies below the rename of JWC_TEMP.TXT (on
# the shared machine's disk its write-back moves the tool's times by milliseconds): the tool's
# own cost, printed for comparison, not the figure.
shm_line="no tmpfs at /dev/shm"
if [[ -d /dev/shm && -w /dev/shm ]] && shm_dir=$(mktemp -d -p /dev/shm 2>/dev/null); then
  trap 'rm -rf "$run_dir" "$shm_dir"' EXIT
  cp "$run_dir/k715" "$run_dir/JWC_TEMP.in" "$run_dir/trivial_cpp" "$shm_dir/"
  shm_tool=$(proc --warmup "$warm" --runs "$runs" --restore "$shm_dir/JWC_TEMP.in" \
    "$shm_dir/JWC_TEMP.TXT" -- "$shm_dir/k715" /R1)
  shm_trivial=$(proc --warmup "$warm" --runs "$runs" --restore "$shm_dir/JWC_TEMP.in" \
    "$shm_dir/JWC_TEMP.TXT" -- "$shm_dir/trivial_cpp" /R1)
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

# ---- The table ----

row() {  # caption, figure, baseline caption, baseline, unit, goal ratio
  awk -v c="$1" -v f="$2" -v bc="$3" -v b="$4" -v u="$5" -v g="$6" 'BEGIN {
    r = (b > 0) ? f / b : 0
    printf "| %-52s | %10.3f %-3s | %-34s | %10.3f %-3s | %6.2fx | <= %.1fx | %-4s |\n",
      c, f, u, bc, b, u, r, g, (r <= g ? "met" : "MISS")
  }'
}
sum() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.6f", a + b }'; }
kib_to_mib() { awk -v k="$1" 'BEGIN { printf "%.3f", k / 1024 }'; }
bytes_to_mib() { awk -v k="$1" 'BEGIN { printf "%.3f", k / 1048576 }'; }

echo
echo "== Figures ($(date -u +%Y-%m-%d), $(nproc) cores, $(uname -m); medians)"
printf "| %-52s | %14s | %-34s | %14s | %7s | %7s | %-4s |\n" figure value baseline value ratio goal ""
printf "|%s|%s|%s|%s|%s|%s|%s|\n" "$(printf -- '-%.0s' {1..54})" "$(printf -- '-%.0s' {1..16})" \
  "$(printf -- '-%.0s' {1..36})" "$(printf -- '-%.0s' {1..16})" "---------" "---------" "------"
for n in 1000000 100000; do
  label=$([[ $n == 1000000 ]] && echo "1M" || echo "100k")
  dec=iconv_dec_$n enc=iconv_enc_$n peak=peak_$n
  dec_ms=$(field median_ms "${!dec}")
  enc_ms=$(field median_ms "${!enc}")
  row "OpenTempFile, $label-line CP932 file" "$(lib_ms "BM_OpenTempFile/lines:$n/utf8:0/real_time")" \
    "iconv -f CP932 -t UTF-16LE" "$dec_ms" ms 1.0
  row "load+S_Init+S_EntAll(all kept)+SaveTempFile, $label" \
    "$(lib_ms "BM_RoundTrip/lines:$n/utf8:0/real_time")" "iconv decode + encode" \
    "$(sum "$dec_ms" "$enc_ms")" ms 2.0
  row "peak memory of the round trip, $label" "$(kib_to_mib "$(field peak_kib "${!peak}")")" \
    "input file size" "$(bytes_to_mib "$(field input_bytes "${!peak}")")" MiB 8.0
done
for c in 10000 1000; do
  row "S_EntAllp, $((c * 10)) lines in $c polylines" "$(lib_ms "BM_S_EntAllp/curves:$c/per:10")" \
    "S_EntAll on the same model" "$(lib_ms "BM_S_EntAll/curves:$c/per:10")" ms 1.5
done
row "whole k715 /R1 process, 99 points" "$(field median_ms "$tool_run")" \
  "trivial C++ program, same flags" "$(field median_ms "$trivial_run")" ms 2.0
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

echo
echo "Linear cost, 1M lines against 100k lines (10.0 is linear):"
for b in BM_OpenTempFile BM_RoundTrip; do
  awk -v a="$(lib_ms "$b/lines:1000000/utf8:0/real_time")" -v z="$(lib_ms "$b/lines:100000/utf8:0/real_time")" \
    -v n="$b" 'BEGIN { printf "  %-16s %6.2fx\n", n, a / z }'
done
awk -v a="$(field peak_kib "$peak_1000000")" -v z="$(field peak_kib "$peak_100000")" \
  'BEGIN { printf "  %-16s %6.2fx\n", "peak memory", a / z }'
awk -v a="$(lib_ms "BM_S_EntAllp/curves:10000/per:10")" -v z="$(lib_ms "BM_S_EntAllp/curves:1000/per:10")" \
  'BEGIN { printf "  %-16s %6.2fx (100,000 against 10,000 lines)\n", "S_EntAllp", a / z }'
echo
echo "UTF-8 files (with mark): OpenTempFile 1M $(lib_ms "BM_OpenTempFile/lines:1000000/utf8:1/real_time") ms," \
  "round trip 1M $(lib_ms "BM_RoundTrip/lines:1000000/utf8:1/real_time") ms"
echo "Fastest runs: k715 /R1 $(field min_ms "$tool_run") ms, trivial $(field min_ms "$trivial_run") ms;" \
  "iconv decode 1M $(field min_ms "$iconv_dec_1000000") ms, encode 1M $(field min_ms "$iconv_enc_1000000") ms"
echo "Whole process in a folder on tmpfs (medians): $shm_line"
echo "k715 /R1 wrote $lines_out lines; libraries initialised in a mode run: $loaded"
echo "FLTK or X11 loaded by a mode run: $gui_loaded"
echo "Raw results: $out"
