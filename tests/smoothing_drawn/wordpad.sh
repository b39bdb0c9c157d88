#!/usr/bin/env bash
# Draws the WordPad pictures of this folder: documents in Wine's WordPad, photographed on the
# test display and cut to their text (tests/wordpad-photo.sh, tests/wordpad_crop.py), with the
# smoothing that a fontconfig file passed by FONTCONFIG_FILE gives the fontconfig faces:
#
#   cleartype     subpixel smoothing, rgba rgb and lcdfilter lcddefault; the registry asks for
#                 ClearType in RGB order (FontSmoothing "2", FontSmoothingType 2,
#                 FontSmoothingOrientation 1) as a Windows desktop with ClearType does
#   cleartypebgr  the same in BGR order (rgba bgr, FontSmoothingOrientation 0)
#   wordsmooth    the desktop's greyscale smoothing: antialias true, rgba none, the slight
#                 hinting of Debian's default (FontSmoothingType 1). Wine follows the faces'
#                 own smoothing table here: the DejaVu faces come out greyscale, the Liberation
#                 faces bi-level at these sizes, as on such a desktop
#
# The registry values are written into a prefix of the work directory, not the session's usual
# one, whose smoothing the Windows tests rely on being off. generate.py draws the Pillow and
# FreeType pictures beside these. Not part of CI; the pictures are committed.
# Usage: tests/smoothing_drawn/wordpad.sh [WORKDIR]   (default build/smoothing-wordpad)
set -euo pipefail
cd "$(dirname "$0")/../.."
work=${1:-build/smoothing-wordpad}
mkdir -p "$work"
work=$(cd "$work" && pwd)
out=tests/smoothing_drawn
rm -f "$out"/cleartype-* "$out"/cleartypebgr-* "$out"/wordsmooth-*

source scripts/fontconfig-file.sh
source scripts/wine-session.sh
source tests/wordpad-photo.sh
export QLET_WINEPREFIX=$work/wineprefix
wine_session_start
trap wine_session_stop EXIT

# smoothing TYPE ORIENTATION MATCH: the registry's font smoothing and the fontconfig file of
# the documents that follow.
smoothing() {
  local type=$1 orientation=$2 match=$3 value
  local -a entry
  for value in "FontSmoothing REG_SZ 2" "FontSmoothingType REG_DWORD $type" \
    "FontSmoothingOrientation REG_DWORD $orientation"; do
    read -r -a entry <<<"$value"
    _qlet_wine_step "reg add ${entry[0]}" "$QLET_WINE64" reg add 'HKCU\Control Panel\Desktop' \
      /v "${entry[0]}" /t "${entry[1]}" /d "${entry[2]}" /f
  done
  fontconfig_file "font: $match" >"$work/fonts.conf"
  export FONTCONFIG_FILE=$work/fonts.conf
}

# draw NAME FACE LINES...: one document (SIZE|R G B|TEXT lines: 17 half points are drawn
# 11 pixels high, 20 are 13), its picture and its text (wordpad_draw).
draw() { wordpad_draw "$work" "$out" "$1" "$2" text "" -- "${@:3}"; }

k=0\ 0\ 0 b=16\ 64\ 192 r=192\ 0\ 0 g=0\ 112\ 0 n=0\ 0\ 128

# Pictures of each class: the prose of generate.py, ligature pairs in every line.
documents() {
  local cls=$1
  draw "$cls-dejavu-sans-13" "DejaVu Sans" \
    "20|$k|The office staff were efficient and affable." "20|$k|Shuffle the waffle first, then let it flow."
  draw "$cls-dejavu-serif-11" "DejaVu Serif" \
    "17|$k|A difficult fifth draft fills the final file." "17|$k|Her affluent friend offered fresh coffee." \
    "17|$k|The flight officer filed a brief traffic report."
  draw "$cls-liberation-sans-13-blue" "Liberation Sans" \
    "20|$b|Fluffy muffins fill the baffled chef's shelf." "20|$b|Staff efficiency affects the cash flow."
  [ "$cls" = cleartypebgr ] && return 0
  draw "$cls-liberation-serif-13" "Liberation Serif" \
    "20|$k|Official figures reflect a fine profit of 12%." "20|$k|The sheriff scoffed at the fluent bluff." \
    "20|$k|Offline files flow into the office inbox."
  draw "$cls-dejavu-mono-11-green" "DejaVu Sans Mono" \
    "17|$g|First fit the flat shelf, then the fluted leg." "17|$g|Sufficient effort fixes the faulty flange."
  draw "$cls-liberation-mono-13" "Liberation Mono" \
    "20|$k|A flock of finches flew off the cliff." "20|$k|Fifty efficient offices filed 340 forms."
  draw "$cls-dejavu-sans-11-mixed" "DejaVu Sans" \
    "17|$k|Scaffolding stiffens the flimsy roof." "17|$r|Buffer overflow: the first field is too long."
  draw "$cls-liberation-sans-11-navy" "Liberation Sans" \
    "17|$n|Effective staff shuffle files before noon." "17|$n|Coffee, waffles and muffins are offered at five."
}

smoothing 2 1 "antialias=true rgba=rgb lcdfilter=lcddefault"
documents cleartype
smoothing 2 0 "antialias=true rgba=bgr lcdfilter=lcddefault"
documents cleartypebgr
smoothing 1 1 "antialias=true rgba=none hinting=true hintstyle=hintslight"
documents wordsmooth
echo "drew the WordPad pictures into $out"
