# Sourced by the corpus generators: photographs of documents in Wine's WordPad. The caller has
# started a Wine session (scripts/wine-session.sh) and sets FONTCONFIG_FILE to tell Wine how to
# draw the fontconfig faces (antialias false: monochrome; rgba and lcdfilter: subpixel).
#
# WordPad sizes fonts by truncating twips to pixels: \fs20 (10 points) is drawn 13 pixels high
# and \fs17 (8.5 points) 11 pixels, the size codes 10 and 8 of the tool's database.
#
# No 'set -euo pipefail' here: the file runs in the caller's shell.

# wordpad_rtf FACE LINES...: an RTF document on stdout. Each line is SIZE|R G B|TEXT, with
# SIZE in half points; a line that ends in "+" goes on in the next one without a paragraph
# break (a run of another colour on the same line). FIRST_PARAGRAPH (default \fs2\par) comes
# first: a paragraph of one point holds the caret at the top, out of the cut. (Wine's WordPad
# ignores \sl: its lines stand at the font's own spacing.)
wordpad_rtf() {
  local face=$1 entry size colour text i=1 red green blue
  shift
  printf '{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 %s;}}{\\colortbl;' "$face"
  for entry in "$@"; do
    IFS='|' read -r size colour text <<<"$entry"
    read -r red green blue <<<"$colour"
    printf '\\red%d\\green%d\\blue%d;' "$red" "$green" "$blue"
  done
  printf '}\\f0%s' "${FIRST_PARAGRAPH-\\fs2\\par}"
  for entry in "$@"; do
    IFS='|' read -r size colour text <<<"$entry"
    printf '\\fs%d\\cf%d %s' "$size" "$i" "${text%+}"
    [ "${text: -1}" = + ] || [ "$i" -eq "$#" ] || printf '\\par '
    i=$((i + 1))
  done
  printf '}'
}

# wordpad_photograph RTF SCREEN [XDOTOOL ARGS...]: opens RTF in WordPad, runs xdotool with the
# arguments when given (a click, keys), and writes a screenshot of the display to SCREEN. The caret blinks: of
# three screenshots a quarter of a second apart the one with the most dark pixels is kept.
wordpad_photograph() {
  local rtf=$1 screen=$2 pid shot
  shift 2
  "$QLET_WINE64" 'C:\Program Files\Windows NT\Accessories\wordpad.exe' \
    "Z:${rtf//\//\\}" >/dev/null 2>&1 &
  pid=$!
  sleep 4
  if [ "$#" -gt 0 ]; then
    xdotool "$@" || { kill "$pid" 2>/dev/null; return 1; }
    sleep 0.5
  fi
  for shot in 1 2 3; do
    import -window root -display "$DISPLAY" "$screen.$shot.png" || { kill "$pid" 2>/dev/null; return 1; }
    sleep 0.25
  done
  kill "$pid" 2>/dev/null || true
  "$QLET_WINESERVER" -k 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  "$QLET_WINESERVER" -p 2>/dev/null || true
  /usr/bin/python3 - "$screen" "$screen".[123].png <<'PY'
import shutil, sys
from PIL import Image
def dark(path):
    return sum(1 for p in Image.open(path).convert("L").getdata() if p < 96)
shutil.copy(max(sys.argv[2:], key=dark), sys.argv[1])
PY
  rm -f "$screen".[123].png
}

# wordpad_draw WORKDIR OUTDIR NAME FACE CUT KEYS -- LINES...: one document of wordpad_rtf's
# LINES, photographed (KEYS: xdotool's words, none when empty) in WORKDIR and cut
# (tests/wordpad_crop.py CUT) into OUTDIR/NAME.png; its text goes to OUTDIR/NAME.txt, a line
# per paragraph (a run that ends in "+" joined to the next).
wordpad_draw() {
  local work=$1 out=$2 name=$3 face=$4 cut=$5 keys=$6 entry text="" line=""
  shift 7
  wordpad_rtf "$face" "$@" >"$work/$name.rtf"
  # shellcheck disable=SC2086 # the keys are words
  wordpad_photograph "$work/$name.rtf" "$work/$name-screen.png" $keys || return 1
  /usr/bin/python3 tests/wordpad_crop.py "$work/$name-screen.png" "$out/$name.png" "$cut" || return 1
  for entry in "$@"; do
    entry=${entry#*|}
    entry=${entry#*|}
    line+=${entry%+}
    if [ "${entry: -1}" != + ]; then
      text+=$line$'\n'
      line=""
    fi
  done
  printf '%s' "$text" >"$out/$name.txt"
}
