#!/usr/bin/env bash
# Draws the pictures of this folder: documents in Wine's WordPad on desktops at 120 dpi (125 %)
# and 144 dpi (150 %), and a few of the same documents at 96 dpi as the control, photographed on
# the test display and cut to their text (tests/wordpad-photo.sh, tests/wordpad_crop.py). The
# class of a picture is its DPI (dpi96, dpi120, dpi144); the name says the face, the point size
# and the colour when not black.
#
# Faces: Wine's Tahoma (TrueType) and its raster faces MS Sans Serif and Courier (8 and 10
# points), and the fontconfig faces Liberation Sans, Serif and Mono and DejaVu Sans and Serif,
# at 8, 9 and 10 points. Most documents are drawn monochrome: font smoothing off in the registry
# for Wine's faces, and a fontconfig file that makes the fontconfig faces bi-level. The "smooth"
# documents are drawn with the desktop's greyscale smoothing (FontSmoothing "2",
# FontSmoothingType 1; fontconfig antialias true, rgba none, Debian's slight hinting): the DejaVu
# faces come out greyscale, Liberation and Tahoma bi-level at these sizes.
#
# How WordPad sizes its fonts at each DPI (measured on these pictures):
#   - TrueType faces: the pixel height is the document's twips truncated, twips * DPI / 1440, at
#     120 dpi as at 96. 8, 9 and 10 points are 10, 12 and 13 pixels at 96 dpi (the size codes 7.5,
#     9 and 10 of the tool's database), 13, 15 and 16 at 120 dpi (16 pixels is no size code there:
#     9 points give 15 and 10 give 17, rounded) and 16, 18 and 20 at 144 dpi (the size codes 8, 9
#     and 10, exact).
#   - Wine's raster Courier is drawn with the same strike at every DPI and size asked here: its
#     8 by 13 pixel cell (GDI gives it for every size code up to 10 at 120 and 144 dpi, and the
#     same strike doubled for 12 at 144). MS Sans Serif takes a larger strike as the scale
#     grows: at 120 dpi one for 8 and 9 points and the next for 10, at 144 dpi that next one
#     for all three (its 10-point pictures at 120 and 144 dpi are the same pixels).
#   - The first paragraph of one point that holds the caret is drawn in the document's face: a
#     raster face draws it with its smallest strike, a caret a whole line high, which the cut
#     paints out (it stands at the text's first column).
#
# The documents are drawn in a prefix of the work directory, not the session's usual one, whose
# DPI and smoothing the Windows tests rely on. Lines stay within WordPad's window at 144 dpi
# (about 570 pixels of document). Not part of CI; the pictures are committed.
# Usage: tests/scaled_drawn/wordpad.sh [WORKDIR]   (default build/scaled-wordpad)
set -euo pipefail
cd "$(dirname "$0")/../.."
work=${1:-build/scaled-wordpad}
mkdir -p "$work"
work=$(cd "$work" && pwd)
out=tests/scaled_drawn
rm -f "$out"/dpi*.png "$out"/dpi*.txt

source scripts/fontconfig-file.sh
source scripts/wine-session.sh
source tests/wordpad-photo.sh
export QLET_WINEPREFIX=$work/wineprefix
wine_session_start
trap 'wine_set_dpi 96 || true; wine_session_stop' EXIT

# smoothing FONTSMOOTHING TYPE MATCH: the registry's font smoothing (Wine's own faces) and the
# fontconfig file (the fontconfig faces) of the documents that follow.
smoothing() {
  local value
  local -a entry
  for value in "FontSmoothing REG_SZ $1" "FontSmoothingType REG_DWORD $2"; do
    read -r -a entry <<<"$value"
    _qlet_wine_step "reg add ${entry[0]}" "$QLET_WINE64" reg add 'HKCU\Control Panel\Desktop' \
      /v "${entry[0]}" /t "${entry[1]}" /d "${entry[2]}" /f
  done
  fontconfig_file "${@:3}" >"$work/fonts.conf"
  export FONTCONFIG_FILE=$work/fonts.conf
}
monochrome() { smoothing 0 1 "scan: antialias=false" "pattern: antialias=false" "font: antialias=false"; }
greyscale() { smoothing 2 1 "font: antialias=true rgba=none hinting=true hintstyle=hintslight"; }

k=0\ 0\ 0 b=16\ 64\ 192 r=192\ 0\ 0 g=0\ 112\ 0 n=0\ 0\ 128

# draw WHERE NAME FACE LINES...: one document (SIZE|R G B|TEXT lines, SIZE in half points) of
# the current DPI class, its picture and its text (wordpad_draw). The text goes into the RTF as
# it is: no braces or backslashes (RTF's own characters). WHERE is "all" for a document
# of every class, "scaled" for one that the control (dpi96) leaves out.
draw() {
  [ "$1" = all ] || [ "$class" != dpi96 ] || return 0
  wordpad_draw "$work" "$out" "$class-$2" "$3" text "" -- "${@:4}"
}

documents() {
  monochrome
  draw all tahoma-8 "Tahoma" \
    "16|$k|Open the file menu and choose Save As." "16|$k|Recent: report-2026.docx (48 KB)" \
    "16|$k|Autosave every 10 minutes"
  draw scaled tahoma-10-blue "Tahoma" \
    "20|$b|Connected to server 192.168.0.12" "20|$b|Upload speed: 4.7 MB/s"
  draw scaled mssansserif-8 "MS Sans Serif" \
    "16|$k|Name: Ada Lovelace" "16|$k|Phone: 555-0199, ext. 42" "16|$k|Status: approved"
  draw all mssansserif-10-red "MS Sans Serif" \
    "20|$r|Error 0x80070005: access denied" "20|$r|Check the permissions and retry."
  draw scaled courier-8 "Courier" \
    "16|$k|if (count > 0) return count - 1;" "16|$k|x = y * 2 + offset;"
  draw all courier-10-green "Courier" \
    "20|$g|total = price * quantity;" "20|$g|for (i = 0; i < n; i++)" "20|$g|print(\"done\")"
  draw scaled liberation-sans-9 "Liberation Sans" \
    "18|$k|The meeting moved to Thursday at 3 pm." "18|$k|Please bring the quarterly figures." \
    "18|$k|Room 214, second floor"
  draw all liberation-serif-10-navy "Liberation Serif" \
    "20|$n|It was a bright cold day in April." "20|$n|Chapter 7 describes the harbour."
  draw scaled liberation-mono-8 "Liberation Mono" \
    "16|$k|grep -n \"TODO\" src/*.cpp | wc -l" "16|$k|Backup finished at 23:15" \
    "16|$k|exit status 0"
  draw all dejavu-sans-10 "DejaVu Sans" \
    "20|$k|Settings: Display, Sound & Network" "20|$k|Battery 87%, 3 h 12 min left"
  draw scaled dejavu-serif-9-red "DejaVu Serif" \
    "18|$r|Warning: the disk is almost full." "18|$r|Free space: 1.2 GB of 64 GB"
  draw scaled dejavu-sans-8-blue "DejaVu Sans" \
    "16|$b|Invoice #2024-117 total \$1,299.50 paid" "16|$b|Please sign the forms before Friday." \
    "16|$b|Questions? Call the help desk."
  greyscale
  draw all smooth-dejavu-sans-10 "DejaVu Sans" \
    "20|$k|The quick brown fox jumps over" "20|$k|the lazy dog 12 times."
  draw scaled smooth-dejavu-serif-9 "DejaVu Serif" \
    "18|$k|A good plan today is better than" "18|$k|a perfect plan tomorrow."
  draw scaled smooth-liberation-sans-10-blue "Liberation Sans" \
    "20|$b|Orders placed before 3 pm ship today." "20|$b|Tracking number: ZX-4471-09"
  draw scaled smooth-tahoma-9 "Tahoma" \
    "18|$k|Downloads folder: 1,204 items" "18|$k|Last modified 04/01/2027"
}

for class in dpi120 dpi144 dpi96; do
  wine_set_dpi "${class#dpi}"
  documents
done
echo "drew the WordPad pictures into $out"
