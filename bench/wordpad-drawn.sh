#!/usr/bin/env bash
# Scores the reading of antialiased text that WordPad draws under Wine: Wine draws the faces that
# fontconfig supplies (DejaVu, Liberation) antialiased, so a document in such a face is smoothed
# text drawn by another program through GDI. Each document is opened in Wine's WordPad on the
# test display, the window is photographed once its title names the document and its pixels
# have stopped changing, and its white document area is cut out; the pictures
# (WORKDIR/corpus/NAME.png with NAME.txt; with --write-corpus they replace those of
# tests/wordpad_drawn) are then scored by bench/other-drawn.sh --wine with the smoothing kept,
# beside Tesseract when it is installed.
#
# WordPad sizes fonts by truncating twips to pixels: 10 points are drawn 13 pixels high, the
# size code 10 of the tool's database. The caret stands on a first paragraph of one point,
# which the cut leaves out.
#
# Not part of CI. Usage: bench/wordpad-drawn.sh [--write-corpus] [WORKDIR]   (default build/wordpad-drawn)
set -euo pipefail
cd "$(dirname "$0")/.."
write_corpus=0
if [ "${1:-}" = --write-corpus ]; then
  write_corpus=1
  shift
fi
source bench/kit.sh
work=$(kit_workdir "${1:-build/wordpad-drawn}")
mkdir -p "$work/corpus" "$work/documents"
rm -f "$work"/corpus/*
kit_need xdotool:xdotool import:imagemagick

# name|face|colour (R G B)|text of the lines (separated by "/")
documents=(
  "black-dejavu-sans|DejaVu Sans|0 0 0|The quick brown fox jumps over 12 lazy dogs./Settings: Display, Sound (48 kHz) & Network"
  "blue-dejavu-sans|DejaVu Sans|16 64 192|Invoice #2024-117 total \$1,299.50 paid/Please send the signed forms before Friday."
  "black-dejavu-serif|DejaVu Serif|0 0 0|It was a bright cold day in April./Chapter 7 describes the old harbour."
  "red-liberation-sans|Liberation Sans|192 0 0|Warning: the disk is almost full (97%)./Free space: 1.2 GB of 64 GB"
  "black-liberation-serif|Liberation Serif|0 0 0|A good plan today is better than a perfect plan tomorrow./Orders placed before 3 pm ship today."
  "green-dejavu-mono|DejaVu Sans Mono|0 96 0|total = price * quantity + shipping;/for (i = 0; i < n; ++i) sum += a[i];"
)

kit_qlet win64 "$work"
source scripts/wine-session.sh
wine_session_start
trap wine_session_stop EXIT
wordpad='C:\Program Files\Windows NT\Accessories\wordpad.exe'

for entry in "${documents[@]}"; do
  IFS='|' read -r name face colour text <<<"$entry"
  read -r red green blue <<<"$colour"
  rtf=$work/documents/$name.rtf
  {
    printf '{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 %s;}}{\\colortbl;\\red%d\\green%d\\blue%d;}' "$face" "$red" "$green" "$blue"
    printf '\\f0\\fs2\\par\\fs20\\cf1 '
    printf '%s' "${text//\//\\par }"
    printf '\\par}'
  } >"$rtf"
  printf '%s\n' "${text//\//$'\n'}" >"$work/corpus/$name.txt"
  "$QLET_WINE64" "$wordpad" "Z:${rtf//\//\\}" >/dev/null 2>&1 &
  pid=$!
  # WordPad shows its window first and names the document in its title once it has read it.
  if ! kit_wait_until 60 kit_window_shown --name "$name"; then
    echo "wordpad-drawn: WordPad showed no window for $name.rtf within 60 seconds" >&2
    exit 1
  fi
  kit_settled_shot "$work/documents/$name-screen.png" -window root -display "$DISPLAY"
  kill "$pid" 2>/dev/null || true
  "$QLET_WINESERVER" -k 2>/dev/null || true
  kit_wait_until 30 kit_process_ended "$pid" || { echo "wordpad-drawn: WordPad did not end" >&2; exit 1; }
  wine_session_stop >/dev/null 2>&1 || true
  wine_session_start >/dev/null 2>&1
  # The document area below the caret's paragraph.
  /usr/bin/python3 tests/wordpad_crop.py "$work/documents/$name-screen.png" "$work/corpus/$name.png" document
done
wine_session_stop
trap - EXIT

if [ "$write_corpus" -eq 1 ]; then
  mkdir -p tests/wordpad_drawn
  cp "$work"/corpus/* tests/wordpad_drawn/
  echo "wrote ${#documents[@]} pictures to tests/wordpad_drawn"
fi

echo "##### Q-Let (GDI under Wine, smoothing kept)"
QLET="$QLET" QLET_KEEP_SMOOTHING=1 bench/other-drawn.sh --wine "$work/qlet" "$work/corpus"
if command -v tesseract >/dev/null && command -v convert >/dev/null; then
  echo "##### Tesseract"
  tesseract_read "$work/corpus" "$work/tesseract"
fi
