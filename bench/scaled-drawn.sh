#!/usr/bin/env bash
# Scores the recognition on WordPad's text on scaled desktops (tests/scaled_drawn: classes
# dpi96, dpi120 and dpi144 by the DPI of the desktop that drew them) and prints per class and in
# total the pictures, the exact readings, the character error rate and the invented characters
# (bench/text_score.py), beside Tesseract on the same pictures (bench/kit.sh: tesseract_read).
#
# With --wine the win64 tool runs under Wine, in a prefix of WORKDIR: for each class the desktop
# is set to the class's DPI (wine_set_dpi) and a database of the corpus faces is built there
# through GDI, which draws at the display's LOGPIXELSY, then the class's pictures are read with
# it. The size codes are the points WordPad was asked for (8, 9 and 10; at 96 dpi WordPad's
# 8 points are 10 pixels, the size code 7.5). fontconfig is set to the desktop's greyscale
# (antialias, slight hinting, no subpixel order), as the smoothed pictures were drawn; the
# monochrome patterns are drawn bi-level whatever it says.
#
# Natively the tool's font system (FreeType) draws the class's database for its DPI (qlet build
# --dpi) with the same size codes. It knows the system's fonts, not Wine's (Tahoma, MS Sans Serif
# and Courier are not read), and FreeType's greyscale is not Wine's 4-bit one.
#
# Not part of CI. Builds the tool first unless QLET names one (cmake's build tree); everything
# else, the Wine prefix included, goes into WORKDIR.
# Usage: bench/scaled-drawn.sh [--wine] [WORKDIR]
#   (default build/scaled-drawn, or build/scaled-drawn-wine with --wine; QLET=path overrides the tool)
set -euo pipefail
cd "$(dirname "$0")/.."
wine=0
if [ "${1:-}" = --wine ]; then
  wine=1
  shift
fi
if [ "$wine" -eq 1 ]; then work=${1:-build/scaled-drawn-wine}; else work=${1:-build/scaled-drawn}; fi
corpus=$(pwd)/tests/scaled_drawn
source bench/kit.sh
work=$(kit_workdir "$work")

faces="Tahoma,MS Sans Serif,Courier,DejaVu Sans,DejaVu Serif,Liberation Sans,Liberation Serif,Liberation Mono"
classes=(dpi96 dpi120 dpi144)
# class_sizes CLASS: the size list of the class's database.
class_sizes() {
  case $1 in dpi96) echo 1,8,9,10 ;; *) echo 8,9,10 ;; esac
}

preset=native
[ "$wine" -eq 1 ] && preset=win64
kit_qlet "$preset" "$work"

source scripts/fontconfig-file.sh
fontconfig_file "font: antialias=true hinting=true hintstyle=hintslight rgba=none" >"$work/fonts.conf"
export FONTCONFIG_FILE=$work/fonts.conf
run=("$QLET")
if [ "$wine" -eq 1 ]; then
  source scripts/wine-session.sh
  export QLET_WINEPREFIX=$work/wineprefix
  wine_session_start
  trap 'wine_set_dpi 96 || true; wine_session_stop' EXIT
  run=("$QLET_WINE64" "$QLET")
fi

for class in "${classes[@]}"; do
  pictures=("$corpus/$class"-*.png)
  [ "$wine" -eq 1 ] && wine_set_dpi "${class#dpi}"
  printf '[Options]\nLanguage=|%%s|%%s|%%s\n\n[Recognition]\nInclude1=%s\nSizes=%s\n' \
    "$faces" "$(class_sizes "$class")" >"$work/$class.Ini"
  echo "=== $class: building the database (sizes $(class_sizes "$class")) and reading ${#pictures[@]} pictures"
  dpi=()
  [ "$wine" -eq 1 ] || dpi=(--dpi "${class#dpi}")
  "${run[@]}" build "${dpi[@]}" --ini "$work/$class.Ini" --db "$work/$class.Pat" >"$work/$class-build.log" 2>&1 ||
    { cat "$work/$class-build.log" >&2; exit 1; }
  tail -n 1 "$work/$class-build.log"
  "${run[@]}" recognize "${pictures[@]}" --ini "$work/$class.Ini" --db "$work/$class.Pat" --format text \
    >"$work/$class.out" 2>"$work/$class.err" || { cat "$work/$class.err" >&2; exit 1; }
done

echo "##### tests/scaled_drawn: Q-Let ($([ "$wine" -eq 1 ] && echo "under Wine, GDI at each class's DPI" || echo "native, FreeType at each class's DPI"))"
outputs=()
for class in "${classes[@]}"; do outputs+=("$work/$class.out"); done
kit_score classes "${outputs[@]}"
echo "##### tests/scaled_drawn: Tesseract"
tesseract_read tests/scaled_drawn "$work/tesseract"
