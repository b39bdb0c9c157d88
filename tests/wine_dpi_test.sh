#!/usr/bin/env bash
# GDI draws for a chosen DPI as for a desktop at that scale (fonts are made in pixels, so the DPI
# enters only through the size codes): under Wine, qlet render --dpi 144 on a desktop at 96 dpi
# draws the picture that qlet render draws on a desktop at 144, a database that qlet build
# --dpi 144 makes at 96 reads text of the 144 desktop exactly, and one built at 96 reads none.
# Usage: wine_dpi_test.sh QLET_EXE (inside a Wine session, whose desktop it leaves at 96 dpi)
set -euo pipefail
qlet=$1
root=$(cd "$(dirname "$0")/.." && pwd)
wine_run=$root/scripts/wine-run
# shellcheck source=../scripts/wine-session.sh
source "$root/scripts/wine-session.sh"
work=$(mktemp -d)
trap 'wine_set_dpi 96 || echo "FAIL: the desktop could not be set back to 96 dpi"; rm -rf "$work"' EXIT
printf '[Options]\nLanguage=|%%s|%%s|%%s\n\n[Recognition]\nInclude1=Tahoma\nSizes=10\n' > "$work/test.Ini"
text="Hello, world 42"

# run WHAT COMMAND...: the tool's step, its output shown when it fails.
run() {
  local what=$1
  shift
  "$wine_run" "$qlet" "$@" > "$work/out" 2>&1 || { echo "FAIL: $what:"; cat "$work/out"; exit 1; }
}

wine_set_dpi 96
run "render --dpi 144" render --font Tahoma --size 10 "$text" --dpi 144 -o "$work/chosen.bmp"
run "build --dpi 144" build --dpi 144 --ini "$work/test.Ini" --db "$work/144.Pat"
run "build at 96" build --ini "$work/test.Ini" --db "$work/96.Pat"
wine_set_dpi 144
run "render at 144" render --font Tahoma --size 10 "$text" -o "$work/desktop.bmp"
cmp -s "$work/chosen.bmp" "$work/desktop.bmp" ||
  { echo "FAIL: render --dpi 144 at 96 dpi differs from render on a desktop at 144"; exit 1; }
got=$("$wine_run" "$qlet" recognize "$work/desktop.bmp" --ini "$work/test.Ini" --db "$work/144.Pat" | tr -d '\r')
[ "$got" = "$text" ] || { echo "FAIL: the --dpi 144 database read '$got', drawn '$text'"; exit 1; }
got=$("$wine_run" "$qlet" recognize "$work/desktop.bmp" --ini "$work/test.Ini" --db "$work/96.Pat" | tr -d '\r')
[ -z "$got" ] || { echo "FAIL: the 96 dpi database read '$got' in text of a 144 dpi desktop"; exit 1; }
echo "DPI under Wine: ok"
