#!/usr/bin/env bash
# Compares the qlet recognition with Tesseract on one test screen: several lines of ordinary
# English text and numbers drawn in DejaVu and Liberation faces at sizes 8 and 10 by
# 'qlet render', stacked into one picture. Prints each one's character error rate against the
# drawn text and its wall-clock time (best of three runs, start-up and database or model
# loading included). Tesseract is also run on the picture scaled 3x, which suits it better.
#
# The pattern database is built once per work directory and reused while the installed fonts
# and the settings file stay as they were: a fingerprint of both is kept beside it
# (qlet.Pat.fingerprint; bench/qlet-database.sh), and any change builds the database again.
#
# Not part of CI. Installs tesseract-ocr, imagemagick and fontconfig when missing (as root).
# Usage: bench/ocr-compare.sh [WORKDIR]   (default build/ocr-compare)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
work=${1:-build/ocr-compare}
mkdir -p "$work"
work=$(cd "$work" && pwd)

need_packages=()
command -v tesseract >/dev/null || need_packages+=(tesseract-ocr)
command -v convert >/dev/null || need_packages+=(imagemagick)
command -v fc-list >/dev/null || need_packages+=(fontconfig)
if [ ${#need_packages[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "ocr-compare: run as root, or install ${need_packages[*]} first" >&2
    exit 1
  fi
  echo "=== installing ${need_packages[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${need_packages[@]}" >/dev/null ||
    { DEBIAN_FRONTEND=noninteractive apt-get update -q >/dev/null &&
      DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${need_packages[@]}" >/dev/null; }
fi
scripts/install-deps.sh native

echo "=== building qlet (native)"
[ -f build/native/CMakeCache.txt ] || cmake --preset native >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; exit 1; }
cmake --build --preset native --target qlet >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; exit 1; }
qlet=$root/build/native/tools/qlet/qlet
source bench/qlet-database.sh
qlet_database "$qlet" "$work"
ini=$work/qlet.Ini
db=$work/qlet.Pat

# The test screen: one block of lines per face and size, stacked top to bottom.
blocks=(
  "DejaVu Sans|8|The meeting starts at 9:30 in room 214 on the second floor."
  "DejaVu Sans|8|Please bring the report for the third quarter and your notes."
  "DejaVu Sans|10|Total sales rose by 17 percent to 48,250 units last year."
  "DejaVu Sans|10|The new office opens on Monday, 3 March, near the station."
  "Liberation Serif|10|Chapter 12 tells how the old harbour town grew into a city."
  "Liberation Serif|10|In 1887 the railway reached the valley and trade doubled."
  "Liberation Sans|10|Orders placed before 4 pm are shipped on the same day."
  "Liberation Sans|10|Call 555 0199 for help with your account or your bill."
  "DejaVu Serif|10|A good plan today is better than a perfect plan tomorrow."
  "Liberation Mono|10|Invoice 2026-0413: 3 items, 129.95 EUR, paid in full."
  "Liberation Serif|8|The library is open from 8 am to 6 pm on every weekday."
)
reference=$work/reference.txt
: >"$reference"
pictures=()
i=0
for block in "${blocks[@]}"; do
  IFS='|' read -r face size text <<<"$block"
  picture=$work/line$i.bmp
  "$qlet" render --font "$face" --size "$size" "$text" -o "$picture"
  printf '%s\n' "$text" >>"$reference"
  pictures+=("$picture")
  i=$((i + 1))
done
screen=$work/screen.bmp
# Each line on a white strip with some space above and below, as on a screen.
convert -background white "${pictures[@]}" -gravity south -splice 0x4 +gravity -append -bordercolor white -border 8 \
  -type TrueColor "BMP3:$screen"
convert "$screen" "$work/screen.png"
convert "$screen" -scale 300% "$work/screen3x.png"
size=$(identify -format '%wx%h' "$screen")
echo "=== test screen: $size, ${#blocks[@]} lines, $(tr -d '\n' <"$reference" | wc -c) characters"

# Runs a command three times, keeps the output of the last run in $2 and prints the best
# wall-clock time in milliseconds.
best_ms() {
  local out=$1 best=
  shift
  for _ in 1 2 3; do
    local t0 t1 ms
    t0=$(date +%s%N)
    "$@" >"$out" 2>"$out.err" || { cat "$out.err" >&2; return 1; }
    t1=$(date +%s%N)
    ms=$(((t1 - t0) / 1000000))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

# Text compared line by line: blanks at both ends dropped, inner runs of blanks made one,
# empty lines dropped.
normalise() {
  LC_ALL=C sed -e 's/[[:space:]]\{1,\}/ /g' -e 's/^ //' -e 's/ $//' "$1" | LC_ALL=C grep -v '^$' || true
}

# Character error rate: Levenshtein distance (over bytes, newlines included) divided by the
# length of the reference.
cer() {
  LC_ALL=C awk -v RS='\001' '
    NR == 1 { ref = $0; next }
    { hyp = $0 }
    END {
      sub(/\n$/, "", ref); sub(/\n$/, "", hyp)
      n = length(ref); m = length(hyp)
      for (j = 0; j <= m; j++) prev[j] = j
      for (i = 1; i <= n; i++) {
        cur[0] = i; a = substr(ref, i, 1)
        for (j = 1; j <= m; j++) {
          cost = (a == substr(hyp, j, 1)) ? 0 : 1
          v = prev[j - 1] + cost
          if (prev[j] + 1 < v) v = prev[j] + 1
          if (cur[j - 1] + 1 < v) v = cur[j - 1] + 1
          cur[j] = v
        }
        for (j = 0; j <= m; j++) prev[j] = cur[j]
      }
      printf "%d %d %.2f\n", prev[m], n, n ? 100 * prev[m] / n : 0
    }' <(normalise "$1") <(normalise "$2")
}

results=()
run() {
  local name=$1 out=$work/$2
  shift 2
  local ms
  ms=$(best_ms "$out" "$@")
  read -r distance length rate < <(cer "$reference" "$out")
  results+=("$(printf '%-34s %7s %9s %8s ms' "$name" "$rate%" "$distance/$length" "$ms")")
}

echo "=== recognising"
run "qlet recognize (1x)" qlet.txt "$qlet" recognize "$screen" --ini "$ini" --db "$db" --format text
run "tesseract (1x)" tesseract1x.txt tesseract "$work/screen.png" stdout --psm 6
run "tesseract (3x, scaled for it)" tesseract3x.txt tesseract "$work/screen3x.png" stdout --psm 6

echo
echo "Character error rate (edits / reference characters) and wall-clock time, best of 3:"
printf '%-34s %7s %9s %11s\n' "engine" "CER" "edits" "time"
for r in "${results[@]}"; do echo "$r"; done
echo
echo "Tesseract is made for scanned print at 300 dpi; on 96-dpi screen text it reads badly,"
echo "so the 3x row (the picture scaled to 300% first) is the fairer comparison."
echo "Times include start-up (qlet: loading the pattern database; Tesseract: its language model)."
echo "Outputs and pictures: $work"
