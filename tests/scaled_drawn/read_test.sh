#!/usr/bin/env bash
# Replays the pictures of tests/scaled_drawn (WordPad's text on desktops at 96, 120 and 144 dpi)
# through the Windows tool under Wine: for each class the desktop is set to the class's DPI and a
# database of the corpus faces is built there through GDI, then the class's pictures are read:
#   - the listed pictures must read exactly (the list holds those that read today; the others
#     are printed with their reading, without failing);
#   - the characters invented per class (bench/text_score.py) stay at or below the bound set
#     here for the class.
# The desktop is set back to 96 dpi at the end, failed or not: the other Windows tests share the
# session's prefix. bench/scaled-drawn.sh --wine scores the folder beside Tesseract.
# Usage: read_test.sh QLET_EXE   (inside a Wine session, or it makes one)
set -euo pipefail

# Characters invented per class, at most: today's figures. Raise one only with the reading that
# earns it; lower the bounds of the classes it reads as well.
# dpi96: Tahoma's O at 10 pixels read as C. dpi120: the 10-point pictures, 16 pixels high,
# read in part with the patterns of other sizes.
max_invented_dpi96=1
max_invented_dpi120=46
max_invented_dpi144=0

exact=(
  # the control at 96 dpi
  dpi96-courier-10-green dpi96-dejavu-sans-10 dpi96-liberation-serif-10-navy dpi96-mssansserif-10-red
  dpi96-smooth-dejavu-sans-10
  # 120 dpi: 8 and 9 points (13 and 15 pixels, the size codes 8 and 9), and Courier's strike
  dpi120-courier-8 dpi120-courier-10-green dpi120-dejavu-sans-8-blue dpi120-dejavu-serif-9-red dpi120-liberation-mono-8
  dpi120-liberation-sans-9 dpi120-mssansserif-8 dpi120-smooth-dejavu-serif-9 dpi120-smooth-tahoma-9
  dpi120-tahoma-8
  # 144 dpi: every face, monochrome and greyscale; Courier's one strike (13 pixels, a size
  # below the listed ones at this DPI) is in the database as every strike of a listed face
  dpi144-courier-8 dpi144-courier-10-green dpi144-dejavu-sans-10 dpi144-dejavu-sans-8-blue dpi144-dejavu-serif-9-red dpi144-liberation-mono-8
  dpi144-liberation-sans-9 dpi144-liberation-serif-10-navy dpi144-mssansserif-10-red dpi144-mssansserif-8
  dpi144-smooth-dejavu-sans-10 dpi144-smooth-dejavu-serif-9 dpi144-smooth-liberation-sans-10-blue
  dpi144-smooth-tahoma-9 dpi144-tahoma-10-blue dpi144-tahoma-8
)

qlet=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
source "$here/../../scripts/wine-session.sh"
source "$here/../replay.sh"
own_session=0
cleanup() {
  wine_set_dpi 96 || echo "FAIL: the desktop could not be set back to 96 dpi"
  [ "$own_session" -eq 0 ] || wine_session_stop
  rm -rf "$work"
}
if [ -z "${QLET_WINE_SESSION:-}" ]; then
  wine_session_start
  own_session=1
fi
trap cleanup EXIT

# The corpus faces, at the points WordPad was asked for (at 96 dpi its 8 points are 10 pixels,
# the size code 7.5), with the desktop's greyscale for the smoothed pictures.
faces="Tahoma,MS Sans Serif,Courier,DejaVu Sans,DejaVu Serif,Liberation Sans,Liberation Serif,Liberation Mono"
fontconfig_file "font: antialias=true hinting=true hintstyle=hintslight rgba=none" >"$work/fonts.conf"
export FONTCONFIG_FILE=$work/fonts.conf

failed=0
for class in dpi96 dpi120 dpi144; do
  pictures=("$here/$class"-*.png)
  sizes=8,9,10
  [ "$class" = dpi96 ] && sizes=1,8,9,10
  wine_set_dpi "${class#dpi}"
  printf '[Options]\nLanguage=|%%s|%%s|%%s\n\n[Recognition]\nInclude1=%s\nSizes=%s\n' "$faces" "$sizes" \
    >"$work/$class.Ini"
  "$QLET_WINE64" "$qlet" build --ini "$work/$class.Ini" --db "$work/$class.Pat" >"$work/$class-build.log" 2>&1 ||
    { cat "$work/$class-build.log"; exit 1; }
  "$QLET_WINE64" "$qlet" recognize "${pictures[@]}" --ini "$work/$class.Ini" --db "$work/$class.Pat" |
    tr -d '\r' >"$work/$class.out"

  for picture in "${pictures[@]}"; do
    name=$(basename "$picture" .png)
    listed=0
    [[ " ${exact[*]} " == *" $name "* ]] && listed=1
    replay_compare "$work/$class.out" "$picture" "$listed" || failed=1
  done
  bound_name=max_invented_$class
  replay_bound "$class" "${!bound_name}" "$work/$class.out" "${pictures[@]}" || failed=1
done
exit "$failed"
