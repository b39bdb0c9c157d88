#!/usr/bin/env bash
# Replays the pictures of tests/smoothing_drawn (smoothed text: WordPad's ClearType in RGB and
# BGR order and its greyscale, Pillow's antialiased text with the basic layout and with raqm's
# ligatures, FreeType's subpixel, unhinted and light-hinted text) through the native tool, with a
# database of the six faces and the side sets a native build writes (greyscale and subpixel in
# both stripe orders, at every hinting), fontconfig set to the Debian desktop's slight hinting:
#   - the listed pictures must read exactly (the list holds those that read today; the others
#     are printed with their reading, without failing);
#   - the characters invented per class (the insertions and substitutions of the alignment,
#     bench/text_score.py) stay at or below the bound set here for the class; a class without
#     a bound fails.
# bench/evidence-drawn.sh scores the folder beside Tesseract.
# Usage: read_test.sh QLET
set -euo pipefail

# The settings the database is built with, beyond the six faces at the size codes 8 and 10:
# SECTION|NAME=VALUE entries separated by ";" (bench/qlet-database.sh: qlet_extra_settings),
# such as the pattern sets a build writes.
settings=""

# Characters invented per class, at most: today's figures, none. Raise one only with the
# reading that earns it; lower the bounds of the classes it reads as well.
max_invented_cleartype=0
max_invented_cleartypebgr=0
max_invented_wordsmooth=0
max_invented_pillowaa=0
max_invented_ligature=0
max_invented_lcd=0
max_invented_nohint=0
max_invented_slight=0

exact=(
  # FreeType's light hinting is the database's own: the faces drawn alike
  slight-dejavu-mono-11-black slight-dejavu-sans-11-cream slight-dejavu-sans-13-black
  slight-dejavu-serif-13-black slight-liberation-mono-13-red slight-liberation-sans-13-blue
  # WordPad draws the Liberation faces bi-level at these sizes, even with smoothing on
  wordsmooth-liberation-mono-13 wordsmooth-liberation-sans-11-navy wordsmooth-liberation-sans-13-blue
  wordsmooth-liberation-serif-13
  # WordPad's ClearType, read with FreeType's LCD patterns
  cleartype-dejavu-mono-11-green cleartype-dejavu-sans-11-mixed cleartype-dejavu-sans-13
  cleartype-dejavu-serif-11 cleartype-liberation-mono-13 cleartype-liberation-sans-13-blue
  cleartype-liberation-serif-13 cleartype-liberation-sans-11-navy
  # the same in BGR order
  cleartypebgr-dejavu-sans-13 cleartypebgr-dejavu-serif-11 cleartypebgr-liberation-sans-13-blue
  # FreeType's LCD rendering at light and normal hinting
  lcd-dejavu-mono-11-blue-light lcd-dejavu-sans-11-black-normal lcd-dejavu-sans-13-black-light
  lcd-dejavu-serif-13-black-normal lcd-liberation-mono-13-black-normal lcd-liberation-sans-13-black-light
  lcd-liberation-serif-11-cream-light lcd-liberation-sans-11-red-normal
  # raqm's shaped text, its fi, fl, ff, ffi and ffl glyphs
  ligature-dejavu-sans-11-black ligature-dejavu-sans-11-red ligature-dejavu-sans-13-black
  ligature-dejavu-sans-13-cream ligature-dejavu-serif-11-blue ligature-dejavu-serif-11-green
  ligature-dejavu-serif-13-black ligature-dejavu-serif-13-dark
  # FreeType's unhinted greyscale
  nohint-dejavu-mono-13-green nohint-dejavu-sans-11-dark nohint-dejavu-sans-13-black
  nohint-dejavu-serif-11-black nohint-liberation-mono-11-cream nohint-liberation-sans-11-black
  # Pillow's basic layout (FreeType's normal hinting)
  pillowaa-dejavu-mono-13-blue pillowaa-dejavu-sans-11-dark pillowaa-dejavu-sans-13-black
  pillowaa-dejavu-serif-11-black pillowaa-liberation-mono-11-black pillowaa-liberation-sans-11-red
  pillowaa-liberation-sans-13-green pillowaa-liberation-serif-13-cream
  # FreeType's light hinting
  slight-liberation-sans-11-dark slight-liberation-serif-11-black
)

qlet=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

QLET_EXTRA_INI=$settings
source "$here/../replay.sh"
replay_read "$qlet" "$work" slight hintslight "$here"

replay_classes "$work/slight.out" "$here"
