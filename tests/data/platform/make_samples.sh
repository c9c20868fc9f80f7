#!/usr/bin/env bash
# Writes the sample model in the four encodings that loading recognises. Run once from this
# folder; the generated files are kept in the repository. Every line ends in CR LF.
set -euo pipefail
cd "$(dirname "$0")"

text=$(cat <<'TEXT'
h# 線の作図
file=C:\図面\表示ソ.jww
hk 0
hzs 420 297
lgn 0 "線色"
lyn 2 "ＭＳ ゴシック"

hp1 10 20
hp2- 110 20
ch 0 0 2 3 0 "ｱｲ文字"
TEXT
)
crlf=$(printf '%s\n' "$text" | sed 's/$/\r/')

{ printf '\xEF\xBB\xBF'; printf '%s\n' "$crlf"; } > sample_utf8.txt
{ printf '\xFF\xFE'; printf '%s\n' "$crlf" | iconv -f UTF-8 -t UTF-16LE; } > sample_utf16le.txt
{ printf '\xFE\xFF'; printf '%s\n' "$crlf" | iconv -f UTF-8 -t UTF-16BE; } > sample_utf16be.txt
printf '%s\n' "$crlf" | iconv -f UTF-8 -t CP932 > sample_cp932.txt
