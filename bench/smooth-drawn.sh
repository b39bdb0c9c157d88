#!/usr/bin/env bash
# Scores the reading of antialiased text that another program drew (tests/smooth_drawn: Pillow
# with its default antialiasing; generate.py there), before and after the greyscale patterns,
# beside Tesseract on the same pictures.
#
# Pillow hints glyphs with FreeType's default target, whatever fontconfig says; the database
# must be built with the rendering settings that drew the text, so this run passes a fontconfig
# file that includes the system one and asks for full hinting (the desktop's own settings are
# what the tool follows otherwise).
#
# "before": the same tool and database with Recognition|Greyscale=0 (the monochrome reading
# alone); "after": the greyscale patterns on. Tesseract (installed when missing, as root) reads
# each picture scaled 3x, which suits it better, with --psm 6.
#
# Not part of CI. Usage: bench/smooth-drawn.sh [WORKDIR]   (default build/smooth-drawn)
set -euo pipefail
cd "$(dirname "$0")/.."
work=${1:-build/smooth-drawn}
corpus=tests/smooth_drawn
source bench/kit.sh
work=$(kit_workdir "$work")

source scripts/fontconfig-file.sh
fontconfig_file "font: hinting=true hintstyle=hintfull" >"$work/fonts.conf"
export FONTCONFIG_FILE=$work/fonts.conf

kit_qlet native "$work"
tool=$QLET

# The tool with the greyscale patterns switched off for recognition.
cat >"$work/qlet-before" <<WRAP
#!/bin/sh
if [ "\$1" = recognize ]; then
  ini=""
  prev=""
  for a in "\$@"; do [ "\$prev" = --ini ] && ini=\$a; prev=\$a; done
  if [ -n "\$ini" ]; then
    cp "\$ini" "\$ini.before"
    "$tool" config --ini "\$ini.before" set "Recognition|Greyscale" 0 >/dev/null || exit 1
    shift
    exec "$tool" recognize "\$@" --ini "\$ini.before"
  fi
fi
exec "$tool" "\$@"
WRAP
chmod +x "$work/qlet-before"

echo "##### before: the monochrome reading alone"
QLET=$work/qlet-before bench/other-drawn.sh "$work" "$corpus" | tee "$work/before.txt"
echo "##### after: with the greyscale patterns"
QLET=$tool bench/other-drawn.sh "$work" "$corpus" | tee "$work/after.txt"

echo "##### Tesseract"
tesseract_read "$corpus" "$work/tesseract"
