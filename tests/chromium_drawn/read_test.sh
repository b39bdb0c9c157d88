#!/usr/bin/env bash
# Replays the pages of tests/chromium_drawn (headless Chromium: greyscale, slight hinting, glyphs
# at fractions of a pixel; generate.py) through the native tool, with a database of the six faces
# at the size codes of the pages' 11 to 15 pixels and the side sets of the tool's defaults,
# fontconfig set to the Debian desktop's slight hinting that Chromium follows:
#   - the listed pictures must read exactly (the list holds those that read today; the others
#     are printed with their reading, without failing);
#   - the characters invented per class (the insertions and substitutions of the alignment,
#     bench/text_score.py) stay at or below the bound set here for the class; a class without
#     a bound fails.
# bench/chromium-drawn.sh scores the folder beside Tesseract. The pictures are committed: the
# test needs no browser.
# Usage: read_test.sh QLET
set -euo pipefail

# 11, 12, 13, 14 and 15 pixels.
settings="Recognition|Sizes=8,9,10,2,11"

# Characters invented per class, at most: today's figures. Raise one only with the reading that
# earns it; lower the bounds of the classes it reads as well.
max_invented_light=0
max_invented_dark=0
max_invented_links=0
max_invented_colour=0
# an "I" read in the stems of lineheight-dejavu-sans-13
max_invented_lineheight=1

# None reads exactly today: the glyphs' fractional positions have no patterns yet.
exact=()

qlet=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

QLET_EXTRA_INI=$settings
source "$here/../replay.sh"
replay_read "$qlet" "$work" slight hintslight "$here"

replay_classes "$work/slight.out" "$here"
