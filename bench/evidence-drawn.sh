#!/usr/bin/env bash
# Scores the recognition on the pictures that test what a reader may claim (tests/evidence_drawn:
# lines that touch, a caret beside coloured text, WordPad's monochrome documents, monochrome and
# smoothed runs side by side; tests/unread_drawn: smoothed text the tool has no patterns for;
# tests/no_text: pictures without text; tests/smoothing_drawn: ClearType, greyscale of every
# hinting and ligatures, the smoothing the tool is learning) and prints per class the pictures, the exact readings,
# the character error rate and the invented characters (bench/text_score.py), beside Tesseract
# on the same pictures (scaled 3x, --psm 6).
#
# The greyscale patterns follow fontconfig's rendering settings: the evidence pictures are read
# with a database drawn with full hinting (Pillow's smoothed runs are hinted so), the others with
# the slight hinting of the Debian desktop, as tests/evidence_drawn/read_test.sh and
# tests/smoothing_drawn/read_test.sh read them. QLET_EXTRA_INI adds settings to the databases'
# settings file (bench/qlet-database.sh), such as the pattern sets a build writes:
#   QLET_EXTRA_INI="Recognition|Greyscale=0" bench/evidence-drawn.sh build/x tests/smoothing_drawn
# With --wine the win64 tool runs under Wine and builds its databases through GDI
# (bench/other-drawn.sh --wine, the smoothing kept).
#
# Not part of CI. Usage: bench/evidence-drawn.sh [--wine] [WORKDIR [FOLDER...]]
#   (default build/evidence-drawn, or build/evidence-drawn-wine with --wine; all four folders)
set -euo pipefail
cd "$(dirname "$0")/.."
wine=()
if [ "${1:-}" = --wine ]; then
  wine=(--wine)
  shift
fi
if [ "${#wine[@]}" -gt 0 ]; then work=${1:-build/evidence-drawn-wine}; else work=${1:-build/evidence-drawn}; fi
folders=("${@:2}")
[ "${#folders[@]}" -gt 0 ] || folders=(tests/evidence_drawn tests/unread_drawn tests/no_text tests/smoothing_drawn)
source bench/kit.sh
work=$(kit_workdir "$work")

source scripts/fontconfig-file.sh

# The subpixel order fontconfig assigns while the database is built (QLET_BENCH_RGBA, default
# none): under Wine, GDI draws its ClearType patterns only where fontconfig assigns one, as it
# drew WordPad's ClearType pictures:
#   QLET_BENCH_RGBA=rgb QLET_EXTRA_INI="Recognition|Subpixel=rgb" bench/evidence-drawn.sh --wine
rgba=${QLET_BENCH_RGBA:-none}

# score FOLDER HINTSTYLE: the tool's figures and Tesseract's for one folder.
score() {
  local folder=$1 hintstyle=$2
  local dir=$work/$(basename "$folder")
  mkdir -p "$dir"
  fontconfig_file "font: antialias=true hinting=true hintstyle=$hintstyle rgba=$rgba" >"$dir/fonts.conf"
  echo "##### $folder: Q-Let (database with $hintstyle, rgba $rgba)"
  FONTCONFIG_FILE=$dir/fonts.conf QLET_KEEP_SMOOTHING=1 bench/other-drawn.sh "${wine[@]}" "$dir" "$folder"
  echo "##### $folder: Tesseract"
  tesseract_read "$folder" "$dir/tesseract"
}

for folder in "${folders[@]}"; do
  case $(basename "$folder") in
    evidence_drawn) score "$folder" hintfull ;;
    *) score "$folder" hintslight ;;
  esac
done
