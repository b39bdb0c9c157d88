#!/usr/bin/env bash
# Draws the WordPad pictures of this folder: documents in Wine's WordPad with font smoothing off
# (a fontconfig file that includes the system one and assigns antialias false), photographed on
# the test display and cut to their text (tests/wordpad-photo.sh, tests/wordpad_crop.py):
#
#   touching  a black line whose descenders stand on a line of another colour below it: Wine's
#             WordPad keeps the font's own line spacing whatever the document asks, so the
#             blank rows between the two lines are cut out of the photograph
#   caret     the caret clicked to the end of a line that ends in a red or blue word
#   wordmono  ordinary documents in several faces, sizes and colours
#
# generate.py draws the Pillow pictures beside them. Not part of CI; the pictures are committed.
# Usage: tests/evidence_drawn/wordpad.sh [WORKDIR]   (default build/evidence-wordpad)
set -euo pipefail
cd "$(dirname "$0")/../.."
work=${1:-build/evidence-wordpad}
mkdir -p "$work"
work=$(cd "$work" && pwd)
out=tests/evidence_drawn
rm -f "$out"/*-wordpad-*.png "$out"/*-wordpad-*.txt "$out"/caret-*.* "$out"/wordmono-*.*

source scripts/fontconfig-file.sh
fontconfig_file "scan: antialias=false" "pattern: antialias=false" "font: antialias=false" >"$work/fonts.conf"
export FONTCONFIG_FILE=$work/fonts.conf

source scripts/wine-session.sh
source tests/wordpad-photo.sh
wine_session_start
trap wine_session_stop EXIT

# Black, blue, red, green, navy.
k=0\ 0\ 0 b=0\ 0\ 255 r=192\ 0\ 0 g=0\ 112\ 0 n=0\ 0\ 128

# draw NAME FACE CUT KEYS -- LINES...: one document, its picture and its text (wordpad_draw).
draw() { wordpad_draw "$work" "$out" "$@"; }

# The caret: a click right of the first line (in the window, 590 pixels wide) puts it after
# the line's last glyph.
click="mousemove 560 129 click 1"

# The descenders of the upper line on the capitals of the lower one.
draw touching-wordpad-dejavu-sans-13 "DejaVu Sans" touching "" -- "20|$k|Typing jumpy query" "20|$b|The Blue Kite"
draw touching-wordpad-liberation-serif-13 "Liberation Serif" touching "" -- "20|$k|Happy going yearly" "20|$r|Look Both Ways"
draw touching-wordpad-dejavu-serif-11 "DejaVu Serif" touching "" -- "17|$k|gypsy jogging pays" "17|$b|Total Held Fields"
draw touching-wordpad-liberation-sans-11 "Liberation Sans" touching "" -- "17|$n|grey pygmy gap" "17|$r|Bold Title Here"

FIRST_PARAGRAPH='' draw caret-wordpad-dejavu-sans-13-blue "DejaVu Sans" text "$click" -- "20|$k|Open the +" "20|$b|settings"
FIRST_PARAGRAPH='' draw caret-wordpad-dejavu-sans-11-red "DejaVu Sans" text "$click" -- "17|$k|Disk is +" "17|$r|full"
FIRST_PARAGRAPH='' draw caret-wordpad-liberation-sans-13-red "Liberation Sans" text "$click" -- "20|$k|Status: +" "20|$r|offline"
FIRST_PARAGRAPH='' draw caret-wordpad-liberation-serif-13-blue "Liberation Serif" text "$click" -- "20|$k|Read the +" "20|$b|manual"
FIRST_PARAGRAPH='' draw caret-wordpad-dejavu-serif-11-blue "DejaVu Serif" text "$click" -- "17|$k|Chapter +" "17|$b|seven"
FIRST_PARAGRAPH='' draw caret-wordpad-dejavu-mono-13-red "DejaVu Sans Mono" text "$click" -- "20|$k|x = +" "20|$r|42"
FIRST_PARAGRAPH='' draw caret-wordpad-liberation-mono-11-blue "Liberation Mono" text "$click" -- "17|$k|total = +" "17|$b|sum" "17|$k|done"

draw wordmono-dejavu-sans-13 "DejaVu Sans" text "" -- \
  "20|$k|The quick brown fox jumps over 12 lazy dogs." "20|$k|Settings: Display, Sound (48 kHz) & Network"
draw wordmono-dejavu-sans-11-blue "DejaVu Sans" text "" -- \
  "17|$b|Invoice #2024-117 total \$1,299.50 paid" "17|$b|Please send the signed forms before Friday."
draw wordmono-dejavu-serif-13 "DejaVu Serif" text "" -- \
  "20|$k|It was a bright cold day in April." "20|$k|Chapter 7 describes the old harbour."
draw wordmono-liberation-sans-13-red "Liberation Sans" text "" -- \
  "20|$r|Warning: the disk is almost full (97%)." "20|$r|Free space: 1.2 GB of 64 GB"
draw wordmono-liberation-serif-11 "Liberation Serif" text "" -- \
  "17|$k|A good plan today is better than a perfect plan tomorrow." "17|$k|Orders placed before 3 pm ship today."
draw wordmono-dejavu-mono-13-green "DejaVu Sans Mono" text "" -- \
  "20|$g|total = price * quantity + shipping;" "20|$g|for (i = 0; i < n; ++i) sum += a[i];"
draw wordmono-liberation-mono-11-navy "Liberation Mono" text "" -- \
  "17|$n|Invoice 2026-0413 paid" "17|$k|Backup finished at 23:15"
draw wordmono-liberation-sans-11-mixed "Liberation Sans" text "" -- \
  "17|$k|Name: +" "17|$b|Ada Lovelace" "17|$k|Phone: +" "17|$r|555-0199"
echo "drew the WordPad pictures into $out"
