#!/usr/bin/env bash
# Draws the pictures of this folder: dialogs of Wine's own programs (notepad, wordpad, regedit,
# winecfg, winver, a message box) as a fresh prefix shows them (scripts/wine-session.sh, font
# smoothing off, fontconfig's own settings), opened by keyboard (xdotool) on the test display.
# Their controls draw in MS Shell Dlg 8, which Wine draws in Tahoma. For each dialog
# tools/dialog_text_probe reads what its controls show, in reading order, into NAME.txt, and
# the screen is cut to the dialog's client area into NAME.png.
#
# What the probe cannot know is fixed by hand after drawing: FIXES below replaces a picture's
# text with the rows seen in the picture (captions cut off by their control, text the dialog
# draws itself). Check each .txt against its picture after drawing. The text of a picture is
# what is drawn, in the probe's reading order: the tool may order rows of two columns
# otherwise, and the score counts that.
#
# Not part of CI; the pictures are committed. Needs xdotool (apt-get install -y xdotool).
# Usage: tests/dialogs_drawn/draw.sh [WORKDIR]   (default build/dialogs-draw)
set -euo pipefail
cd "$(dirname "$0")/../.."
work=${1:-build/dialogs-draw}
mkdir -p "$work/corpus"
work=$(cd "$work" && pwd)
out=tests/dialogs_drawn
rm -f "$work"/corpus/*

command -v xdotool >/dev/null || { echo "draw.sh needs xdotool: apt-get install -y xdotool" >&2; exit 1; }
[ -f build/win64/CMakeCache.txt ] || cmake --preset win64 >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; exit 1; }
cmake --build --preset win64 --target dialog_text_probe >"$work/build.log" 2>&1 ||
  { cat "$work/build.log" >&2; exit 1; }
probe=$(pwd)/build/win64/tools/dialog_text_probe/dialog_text_probe.exe

# A fresh prefix each time: the dialogs remember their last positions and entries.
rm -rf "$work/wineprefix"
export QLET_WINEPREFIX=$work/wineprefix
source scripts/wine-session.sh
wine_session_start
trap wine_session_stop EXIT

# name|program and arguments|title of its main window|what opens the dialog: xdotool's words
# (keys), or "probe" and the probe's words (winecfg's pages: PSM_SETCURSEL, 1125, with the
# page's number)|title of the dialog|text typed into the dialog's focused field (none when empty)
dialogs=(
  "notepad-find|notepad|Untitled - Notepad|key --delay 300 ctrl+f|Find|hello world"
  "notepad-replace|notepad|Untitled - Notepad|key --delay 300 ctrl+h|Replace|colour"
  "notepad-goto|notepad|Untitled - Notepad|key --delay 300 ctrl+g|Go To Line|"
  "notepad-font|notepad|Untitled - Notepad|key --delay 300 alt+e f|Font|"
  "notepad-open|notepad|Untitled - Notepad|key --delay 300 ctrl+o|Open|"
  "notepad-saveas|notepad|Untitled - Notepad|key --delay 300 alt+f a|Save As|"
  "notepad-pagesetup|notepad|Untitled - Notepad|key --delay 300 alt+f t|Page Setup|"
  "notepad-create|notepad missing.txt|ERROR||ERROR|"
  "wordpad-options|write|Document - Wine Wordpad|key --delay 300 alt+v o|Options|"
  "wordpad-datetime|write|Document - Wine Wordpad|key --delay 300 alt+i d|Date and time|"
  "wordpad-font|write|Document - Wine Wordpad|key --delay 300 alt+o f|Font|"
  "wordpad-tabs|write|Document - Wine Wordpad|key --delay 300 alt+o t|Tabs|"
  "regedit-find|regedit|Registry Editor|key --delay 300 ctrl+f|Find|Software"
  "winver-about|winver|About Wine 8.0||About Wine 8.0|"
  "winecfg-applications|winecfg|Wine configuration||Wine configuration|"
  "winecfg-libraries|winecfg|Wine configuration|probe post 1125 1 --class #32770|Wine configuration|"
  "winecfg-graphics|winecfg|Wine configuration|probe post 1125 2 --class #32770|Wine configuration|"
  "winecfg-desktop|winecfg|Wine configuration|probe post 1125 3 --class #32770|Wine configuration|"
  "winecfg-drives|winecfg|Wine configuration|probe post 1125 4 --class #32770|Wine configuration|"
  "winecfg-about|winecfg|Wine configuration|probe post 1125 6 --class #32770|Wine configuration|"
)

# The folder the programs start in, which their file dialogs show: a few files of its own
# rather than whatever folder the script was started from.
mkdir -p "$work/files/Letters" "$work/files/Photos"
for file in budget.txt notes.txt "meeting 2026.txt" readme.txt; do : >"$work/files/$file"; done

# shoot NAME TITLE: the dialog's text and its picture in the work directory. Of three
# screenshots a quarter of a second apart the one with the fewest dark pixels is kept: the
# caret blinks.
shoot() {
  local name=$1 title=$2 shot left top right bottom
  "$QLET_WINE64" "$probe" text --title "$title" --seconds 10 >"$work/$name.probe" || return 1
  tr -d '\r' <"$work/$name.probe" >"$work/$name.rows"
  read -r _ left top right bottom < <(head -n 1 "$work/$name.rows")
  tail -n +2 "$work/$name.rows" >"$work/corpus/$name.txt"
  for shot in 1 2 3; do
    import -window root -display "$DISPLAY" -crop "$((right - left))x$((bottom - top))+$left+$top" +repage \
      "$work/$name.$shot.png" || return 1
    sleep 0.25
  done
  /usr/bin/python3 - "$work/corpus/$name.png" "$work/$name".[123].png <<'PY'
import shutil, sys
from PIL import Image
def dark(path):
    return sum(1 for p in Image.open(path).convert("L").getdata() if p < 96)
shutil.copy(min(sys.argv[2:], key=dark), sys.argv[1])
PY
  rm -f "$work/$name".[123].png
}

# restart: ends every program of the session, for the next dialog's program.
restart() {
  "$QLET_WINESERVER" -k 2>/dev/null || true
  sleep 1
  "$QLET_WINESERVER" -p 2>/dev/null || true
}

failed=()
for entry in "${dialogs[@]}"; do
  IFS='|' read -r name program main keys title typed <<<"$entry"
  # shellcheck disable=SC2086 # the program's arguments are words
  (cd "$work/files" && exec "$QLET_WINE64" $program) >"$work/$name.log" 2>&1 &
  if ! timeout 20 xdotool search --sync --onlyvisible --name "^$main\$" windowfocus --sync >/dev/null 2>&1; then
    echo "draw.sh: $program showed no window '$main'" >&2
    failed+=("$name")
    restart
    continue
  fi
  sleep 1
  # shellcheck disable=SC2086 # the words of xdotool or the probe
  case $keys in
    '') ;;
    probe\ *) "$QLET_WINE64" "$probe" ${keys#probe } >>"$work/$name.log" 2>&1 ;;
    *) xdotool $keys ;;
  esac
  if [ -n "$typed" ]; then
    timeout 10 xdotool search --sync --onlyvisible --name "^$title\$" windowfocus --sync >/dev/null 2>&1 || true
    sleep 0.5
    xdotool type --delay 50 "$typed"
  fi
  sleep 1
  if ! shoot "$name" "$title"; then
    echo "draw.sh: no dialog '$title' for $name" >&2
    failed+=("$name")
  fi
  restart
done
wine_session_stop
trap - EXIT
if [ "${#failed[@]}" -gt 0 ]; then
  echo "draw.sh: these dialogs did not open: ${failed[*]}; $out is left as it was" >&2
  exit 1
fi

# Hand fixes, NAME|row number|the rows as drawn, "\n" between them (row numbers from 1; an
# empty text drops the row):
#   notepad-font, wordpad-font: the sample text is drawn by the dialog itself, not a control
#   wordpad-font, wordpad-datetime: list items cut off at the list's right edge (the date's
#     cut holds for the day these were drawn: check it when drawing again)
#   wordpad-options: a control of the page shows "0" but is covered by the page
#   winecfg-about: "8.0" stands on the line of the large "Wine"
FIXES=(
  "notepad-font|11|Sample\nAaBbYyZz"
  "wordpad-font|7|DejaVu Math TeX Gy Bold Italic 9"
  "wordpad-font|9|DejaVu Sans Conden 11"
  "wordpad-font|12|Strikeout\nAaBbYyZz"
  "wordpad-datetime|3|Monday, January 4, 202"
  "wordpad-options|2|"
  "winecfg-about|4|"
  "winecfg-about|3|Wine 8.0"
)
for fix in ${FIXES[@]+"${FIXES[@]}"}; do
  IFS='|' read -r name row text <<<"$fix"
  /usr/bin/python3 - "$work/corpus/$name.txt" "$row" "$text" <<'PY'
import sys
path, row, text = sys.argv[1], int(sys.argv[2]), sys.argv[3].replace("\\n", "\n")
lines = open(path, encoding="latin-1").read().splitlines()
if text:
    lines[row - 1 : row] = text.split("\n")
else:
    del lines[row - 1]
open(path, "w", encoding="latin-1").write("".join(line + "\n" for line in lines))
PY
done

mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.txt
cp "$work"/corpus/* "$out"/
echo "wrote ${#dialogs[@]} pictures to $out"
