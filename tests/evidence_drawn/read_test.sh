#!/usr/bin/env bash
# Replays the pictures of tests/evidence_drawn, tests/smooth_drawn, tests/unread_drawn and
# tests/no_text through the native tool:
#   - the listed pictures of text must read exactly (the list holds those that read today; the
#     others are printed with their reading, without failing);
#   - every picture of tests/smooth_drawn (Pillow's smoothed text) must read exactly;
#   - the listed pictures without text must read nothing (the others are printed);
#   - the characters invented per class (the insertions and substitutions of the alignment,
#     bench/text_score.py: every character read from a picture without text) stay at or below
#     the bound set here, for the smoothed text the tool has no patterns for and for the
#     pictures without text.
# bench/evidence-drawn.sh scores the same folders beside Tesseract.
#
# The greyscale patterns follow fontconfig's rendering settings, so the test does not take the
# machine's: the evidence pictures are read with a database drawn with full hinting (Pillow's
# smoothed runs are hinted so), the others with one drawn with the slight hinting of the
# Debian desktop, which the Pillow pictures of tests/unread_drawn do not follow.
# Usage: read_test.sh QLET
set -euo pipefail

# Invented characters allowed per class. Smoothed text without its patterns: at most 1 % of its
# 716 characters. Pictures without text: only the figures and ticks of the ruler of WordPad's
# empty window (none-wordpad-empty), whose figures 1 to 14 are text after all.
max_invented_unread=0
max_invented_none=79

qlet=$1
tests=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

exact=(
  # the descenders of one line on the capitals of the next, in another colour
  touching-dejavu-sans-13-shipping touching-dejavu-serif-13-yearly touching-liberation-serif-11-happy
  touching-wordpad-dejavu-sans-13 touching-wordpad-liberation-sans-11 touching-wordpad-liberation-serif-13
  # WordPad's caret right after a red or blue word
  caret-wordpad-dejavu-mono-13-red caret-wordpad-dejavu-sans-13-blue caret-wordpad-liberation-mono-11-blue
  caret-wordpad-liberation-sans-13-red caret-wordpad-liberation-serif-13-blue
  # WordPad's documents without smoothing
  wordmono-dejavu-mono-13-green wordmono-dejavu-sans-11-blue wordmono-dejavu-sans-13 wordmono-dejavu-serif-13
  wordmono-liberation-mono-11-navy wordmono-liberation-sans-11-mixed wordmono-liberation-sans-13-red
  wordmono-liberation-serif-11
  # a smoothed line right above or below a monochrome one, and the two on one row
  mixedrow-dejavu-sans-13-smooth-above mixedrow-liberation-sans-13-smooth-above
  mixedrow-dejavu-serif-11-smooth-below mixedrow-dejavu-mono-13-smooth-first mixedrow-dejavu-sans-13-mono-first
)
# Pictures without text that read nothing.
blank=(
  none-controls-sliders none-gradient-panel none-controls-empty-fields none-controls-scroll-bars
  none-gradient-caption none-icons-16-classic none-icons-24-classic none-icons-24-modern none-photo-hills
)

QLET_EXTRA_INI=  # the settings of the tool's defaults, whatever the caller's environment says
source "$tests/replay.sh"
# The evidence pictures with full hinting, the others with the desktop's slight hinting.
replay_read "$qlet" "$work" full hintfull "$tests/evidence_drawn" "$tests/smooth_drawn"
replay_read "$qlet" "$work" slight hintslight "$tests/unread_drawn" "$tests/no_text"

failed=0
for name in "${exact[@]}"; do
  got=$(replay_reading "$work/full.out" "$tests/evidence_drawn/$name.png")
  want=$(cat "$tests/evidence_drawn/$name.txt")
  if [ "$got" != "$want" ]; then
    echo "FAIL: $name.png read '$got', drawn '$want'"
    failed=1
  fi
done
# Pillow's smoothed text in three colour pairs (bench/smooth-drawn.sh): every picture exactly.
for picture in "$tests"/smooth_drawn/*.png; do
  got=$(replay_reading "$work/full.out" "$picture")
  want=$(cat "${picture%.png}.txt")
  if [ "$got" != "$want" ]; then
    echo "FAIL: $(basename "$picture") read '$got', drawn '$want'"
    failed=1
  fi
done
for picture in "$tests"/evidence_drawn/*.png; do
  name=$(basename "$picture" .png)
  [[ " ${exact[*]} " == *" $name "* ]] && continue
  got=$(replay_reading "$work/full.out" "$picture")
  [ "$got" = "$(cat "${picture%.png}.txt")" ] && echo "reads now, list it: $name" ||
    echo "not read exactly (not listed): $name read '${got//$'\n'/ / }'"
done

for picture in "$tests"/no_text/*.png; do
  name=$(basename "$picture" .png)
  got=$(replay_reading "$work/slight.out" "$picture")
  if [[ " ${blank[*]} " == *" $name "* ]]; then
    [ -z "${got//[[:space:]]/}" ] || { echo "FAIL: $name.png holds no text, read '$got'"; failed=1; }
  elif [ -z "${got//[[:space:]]/}" ]; then
    echo "reads nothing now, list it: $name"
  fi
done

for class in unread none; do
  if [ "$class" = unread ]; then folder=$tests/unread_drawn; else folder=$tests/no_text; fi
  bound_name=max_invented_$class
  replay_bound "$class" "${!bound_name}" "$work/slight.out" "$folder"/*.png || failed=1
done
exit "$failed"
