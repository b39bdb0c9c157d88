#!/usr/bin/env bash
# Photographs the empty window of Wine's WordPad for this folder (none-wordpad-empty): its tool
# bar, its ruler and the empty page under them, without the menu bar and the format bar, whose
# names are text (tests/wordpad-photo.sh, tests/wordpad_crop.py). The ruler's small figures
# are all that is left of text: a reading of them counts as invented.
#
# generate.py draws the other pictures of this folder. Not part of CI; the picture is committed.
# Usage: tests/no_text/wordpad.sh [WORKDIR]   (default build/no-text-wordpad)
set -euo pipefail
cd "$(dirname "$0")/../.."
work=${1:-build/no-text-wordpad}
mkdir -p "$work"
work=$(cd "$work" && pwd)

source scripts/wine-session.sh
source tests/wordpad-photo.sh
wine_session_start
trap wine_session_stop EXIT

printf '{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 DejaVu Sans;}}\\f0\\fs20 }' >"$work/empty.rtf"
wordpad_photograph "$work/empty.rtf" "$work/empty-screen.png"
/usr/bin/python3 tests/wordpad_crop.py "$work/empty-screen.png" tests/no_text/none-wordpad-empty.png window
: >tests/no_text/none-wordpad-empty.txt
echo "drew tests/no_text/none-wordpad-empty.png"
