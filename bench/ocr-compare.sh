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
# Usage: bench/ocr-compare.sh [WORKDIR]   (default build/ocr-compare; QLET=path overrides the tool)
set -euo pipefail
cd "$(dirname "$0")/.."
work=${1:-build/ocr-compare}
source bench/kit.sh
work=$(kit_workdir "$work")

kit_need tesseract:tesseract-ocr convert:imagemagick fc-list:fontconfig
scripts/install-deps.sh native

kit_qlet native "$work"
qlet=$QLET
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

# best_ms COMMAND...: runs COMMAND three times and prints the best wall-clock time in
# milliseconds.
best_ms() {
  local best='' t0 t1 ms
  for _ in 1 2 3; do
    t0=$(date +%s%N)
    "$@" >"$work/run.log" 2>&1 || { cat "$work/run.log" >&2; return 1; }
    t1=$(date +%s%N)
    ms=$(((t1 - t0) / 1000000))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

# qlet_read OUT: the tool's reading of the test screen.
qlet_read() {
  "$qlet" recognize "$screen" --ini "$ini" --db "$db" --format text >"$1"
}

# run NAME READING COMMAND...: times COMMAND, best of three, and scores READING, the text its
# last run left, against the drawn text: the character error rate (bench/text_score.py cer:
# Levenshtein distance over bytes, newlines included, divided by the length of the reference;
# both texts with blanks at both ends dropped, inner runs of blanks made one, empty lines dropped).
results=()
run() {
  local name=$1 reading=$2 ms score distance length rate
  shift 2
  ms=$(best_ms "$@")
  score=$(kit_score cer "$reference" "$reading")
  read -r distance length rate <<<"$score"
  results+=("$(printf '%-34s %7s %9s %8s ms' "$name" "$rate%" "$distance/$length" "$ms")")
}

echo "=== recognising"
run "qlet recognize (1x)" "$work/qlet.txt" qlet_read "$work/qlet.txt"
run "tesseract (1x)" "$work/tesseract1x/screen.txt" tesseract_pictures "$work/tesseract1x" 100 "$work/screen.png"
run "tesseract (3x, scaled for it)" "$work/tesseract3x/screen3x.txt" \
  tesseract_pictures "$work/tesseract3x" 100 "$work/screen3x.png"

echo
echo "Character error rate (edits / reference characters) and wall-clock time, best of 3:"
printf '%-34s %7s %9s %11s\n' "engine" "CER" "edits" "time"
for r in "${results[@]}"; do echo "$r"; done
echo
echo "Tesseract is made for scanned print at 300 dpi; on 96-dpi screen text it reads badly,"
echo "so the 3x row (the picture scaled to 300% first) is the fairer comparison."
echo "Times include start-up (qlet: loading the pattern database; Tesseract: its language model)."
echo "Outputs and pictures: $work"
