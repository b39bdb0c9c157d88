#!/usr/bin/env bash
# A database drawn at the DPI of the screen reads text of that screen: qlet build --dpi 144 then
# qlet render --dpi 144 reads back exactly, while a database drawn at 96 dpi reads nothing of
# it (10 pt text is 20 pixels high at 144 dpi, the 15 pt of 96 dpi, which that build lacks).
set -euo pipefail
qlet=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '[Options]\nLanguage=|%%s|%%s|%%s\n\n[Recognition]\nInclude1=DejaVu Sans\nSizes=10\n' > "$work/test.Ini"

# dpi_in FILE: the DPI a database's header records (16 bits at offset 88).
dpi_in() { od -An -tu2 -j88 -N2 "$1" | tr -d ' '; }

"$qlet" build --ini "$work/test.Ini" --db "$work/96.Pat" > "$work/out"
grep -qF "$work/96.Pat: 1 font numbers at 96 dpi" "$work/out" || { echo "FAIL: the build said:"; cat "$work/out"; exit 1; }
"$qlet" build --dpi 144 --ini "$work/test.Ini" --db "$work/144.Pat" > "$work/out"
grep -qF "$work/144.Pat: 1 font numbers at 144 dpi" "$work/out" || { echo "FAIL: the build said:"; cat "$work/out"; exit 1; }
[ "$(dpi_in "$work/96.Pat")" = 96 ] && [ "$(dpi_in "$work/144.Pat")" = 144 ] ||
  { echo "FAIL: the headers record $(dpi_in "$work/96.Pat") and $(dpi_in "$work/144.Pat") dpi"; exit 1; }

"$qlet" render --dpi 144 --font "DejaVu Sans" --size 10 "Hello, world" "  second line 42" -o "$work/text144.bmp"
got=$("$qlet" recognize "$work/text144.bmp" --ini "$work/test.Ini" --db "$work/144.Pat")
want=$'Hello, world\n  second line 42'
[ "$got" = "$want" ] || { echo "FAIL: the 144 dpi database read '$got', drew '$want'"; exit 1; }
records=$("$qlet" recognize "$work/text144.bmp" --ini "$work/test.Ini" --db "$work/144.Pat" --format records)
echo "$records" | grep -q ' 72 10 [0-9]* "DejaVu Sans" 000000 0 5$' || { echo "FAIL: H is not 10 pt: $records"; exit 1; }
got=$("$qlet" recognize "$work/text144.bmp" --ini "$work/test.Ini" --db "$work/96.Pat")
[ -z "$got" ] || { echo "FAIL: the 96 dpi database read '$got' in text drawn at 144 dpi"; exit 1; }

# Out of range or missing, the DPI is a usage error that says what it takes.
for args in "build --dpi 0" "build --dpi" "render --dpi 96x --font F --size 10 a -o $work/x.bmp"; do
  status=0
  # shellcheck disable=SC2086
  "$qlet" $args > /dev/null 2> "$work/err" || status=$?
  if [ "$status" -ne 2 ] || ! grep -qF "the DPI is a whole number from 48 to 960" "$work/err"; then
    echo "FAIL: 'qlet $args' ended with status $status and said:"; cat "$work/err"; exit 1
  fi
done
[ ! -e "$work/x.bmp" ] || { echo "FAIL: a refused render wrote its picture"; exit 1; }
echo "DPI CLI: ok"
