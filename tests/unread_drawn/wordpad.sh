#!/usr/bin/env bash
# Draws the WordPad pictures of this folder (unread-cleartype): documents in Wine's WordPad with
# ClearType-like subpixel smoothing (a fontconfig file that includes the system one and assigns
# rgba rgb and lcdfilter lcddefault), photographed on the test display and cut to their text
# (tests/wordpad-photo.sh, tests/wordpad_crop.py). The tool has no subpixel patterns: it should
# invent nothing here.
#
# generate.py draws the Pillow and Chromium pictures beside them. Not part of CI; the pictures
# are committed. Usage: tests/unread_drawn/wordpad.sh [WORKDIR]   (default build/unread-wordpad)
set -euo pipefail
cd "$(dirname "$0")/../.."
work=${1:-build/unread-wordpad}
mkdir -p "$work"
work=$(cd "$work" && pwd)
out=tests/unread_drawn
rm -f "$out"/unread-cleartype-*

source scripts/fontconfig-file.sh
fontconfig_file "font: antialias=true rgba=rgb lcdfilter=lcddefault" >"$work/fonts.conf"
export FONTCONFIG_FILE=$work/fonts.conf

source scripts/wine-session.sh
source tests/wordpad-photo.sh
wine_session_start
trap wine_session_stop EXIT

# draw NAME FACE LINES...: one document (SIZE|R G B|TEXT lines), its picture and its text
# (wordpad_draw).
draw() { wordpad_draw "$work" "$out" "$1" "$2" text "" -- "${@:3}"; }

draw unread-cleartype-dejavu-sans-13 "DejaVu Sans" \
  "20|0 0 0|The quick brown fox jumps over 12 lazy dogs." "20|0 0 0|Settings: Display, Sound (48 kHz) & Network"
draw unread-cleartype-liberation-serif-13 "Liberation Serif" "20|0 0 0|It was a bright cold day in April."
draw unread-cleartype-liberation-sans-11 "Liberation Sans" "17|192 0 0|Warning: the disk is almost full (97%)."
draw unread-cleartype-dejavu-mono-11 "DejaVu Sans Mono" "17|16 64 192|total = price * quantity + shipping;"
echo "drew the ClearType pictures into $out"
