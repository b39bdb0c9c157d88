#!/usr/bin/env bash
# Scores the recognition on pages drawn by headless Chromium (tests/chromium_drawn: Skia over
# FreeType, greyscale, slight hinting, glyphs at fractions of a pixel; classes light, dark,
# links, colour, lineheight) and prints per class the pictures, the exact readings, the character
# error rate and the invented characters (bench/text_score.py), beside Tesseract on the same
# pictures as they are and scaled 3x (--psm 6), as bench/ocr-compare.sh runs it.
#
# The database holds the six faces of the pages at the size codes of their pixel sizes (8, 9,
# 10, 2 and 11: 11, 12, 13, 14 and 15 pixels) with the side sets of the tool's defaults
# (Greyscale=1), drawn with the slight hinting of the Debian desktop that Chromium follows.
# QLET_EXTRA_INI adds settings to the database's settings file (bench/qlet-database.sh):
#   QLET_EXTRA_INI="Recognition|Greyscale=0" bench/chromium-drawn.sh build/x
# With --wine the win64 tool runs under Wine and builds its database through GDI
# (bench/other-drawn.sh --wine, the smoothing kept).
#
# Not part of CI. Installs tesseract-ocr and imagemagick when missing (as root).
# Usage: bench/chromium-drawn.sh [--wine] [WORKDIR]
#   (default build/chromium-drawn, or build/chromium-drawn-wine with --wine)
set -euo pipefail
cd "$(dirname "$0")/.."
wine=()
if [ "${1:-}" = --wine ]; then
  wine=(--wine)
  shift
fi
if [ "${#wine[@]}" -gt 0 ]; then work=${1:-build/chromium-drawn-wine}; else work=${1:-build/chromium-drawn}; fi
corpus=tests/chromium_drawn
source bench/kit.sh
work=$(kit_workdir "$work")
kit_need tesseract:tesseract-ocr convert:imagemagick

source scripts/fontconfig-file.sh
fontconfig_file "font: antialias=true hinting=true hintstyle=hintslight rgba=none" >"$work/fonts.conf"

echo "##### $corpus: Q-Let (sizes 11 to 15 pixels, slight hinting)"
FONTCONFIG_FILE=$work/fonts.conf QLET_KEEP_SMOOTHING=1 \
  QLET_EXTRA_INI="Recognition|Sizes=8,9,10,2,11${QLET_EXTRA_INI:+;$QLET_EXTRA_INI}" \
  bench/other-drawn.sh "${wine[@]}" "$work/qlet" "$corpus"

echo "##### $corpus: Tesseract (1x)"
start=$(date +%s.%N)
tesseract_pictures "$work/tesseract1x" 100 "$corpus"/*.png
kit_score tesseract "$corpus" "$work/tesseract1x" "$start" "$(date +%s.%N)"

echo "##### $corpus: Tesseract (3x, scaled for it)"
tesseract_read "$corpus" "$work/tesseract3x"
