#!/usr/bin/env bash
# Pictures that programs drew under Wine (Wine's own dialog controls, WordPad's documents), read
# by the Windows tool under Wine with a database that GDI draws of the given faces and sizes:
# each picture must give the text of its NAME.txt (blanks at both ends and runs of blanks made
# one, empty lines dropped: the layout of a dialog is no text of its own); a picture whose text
# is empty must give nothing. bench/other-drawn.sh --wine scores whole folders.
# Usage: wine_read_test.sh QLET_EXE FACES SIZES PICTURE...
#        wine_read_test.sh QLET_EXE --ini SETTINGS PICTURE...
#   (FACES and SIZES as the settings file writes them, or a whole settings file such as the one
#   Q-Let ships with; inside a Wine session, or it makes one per call)
set -euo pipefail
qlet=$1
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$here/../scripts/wine-run
source "$here/replay.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ "$2" = "--ini" ]; then
  cp "$3" "$work/test.Ini"
else
  printf '[Options]\nLanguage=|%%s|%%s|%%s\n\n[Recognition]\nInclude1=%s\nSizes=%s\n' "$2" "$3" >"$work/test.Ini"
fi
shift 3
"$wine_run" "$qlet" build --ini "$work/test.Ini" --db "$work/test.Pat" >"$work/build.log" 2>&1 ||
  { cat "$work/build.log"; exit 1; }
"$wine_run" "$qlet" recognize "$@" --ini "$work/test.Ini" --db "$work/test.Pat" >"$work/out"
tr -d '\r' <"$work/out" >"$work/out.unix"
failed=0
for picture in "$@"; do
  got=$(awk -v header="== $picture ==" '$0 == header { on = 1; next } /^== .* ==$/ { on = 0 } on' "$work/out.unix" |
    replay_normalised)
  want=$(replay_normalised <"${picture%.png}.txt")
  if [ "$got" != "$want" ]; then
    echo "FAIL: $(basename "$picture") read '$got', drawn '$want'"
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "$# pictures read as drawn"
exit "$failed"
