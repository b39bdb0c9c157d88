#!/usr/bin/env bash
# qlet recognize from the command line: a picture drawn with qlet render reads back through a
# database that qlet build made, and a missing database is a clear error with a failing status.
set -euo pipefail
qlet=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '[Options]\nLanguage=|%%s|%%s|%%s\n\n[Recognition]\nInclude1=DejaVu Sans\nSizes=10\n' > "$work/test.Ini"

if "$qlet" recognize "$work/none.bmp" --ini "$work/test.Ini" --db "$work/missing.Pat" 2> "$work/err"; then
  echo "FAIL: recognize without a picture succeeded"; exit 1
fi
"$qlet" render --font "DejaVu Sans" --size 10 "Hello, world" "  second line 42" -o "$work/text.bmp"
if "$qlet" recognize "$work/text.bmp" --ini "$work/test.Ini" --db "$work/missing.Pat" 2> "$work/err"; then
  echo "FAIL: recognize without a database succeeded"; exit 1
fi
grep -q "qlet recognize: " "$work/err" || { echo "FAIL: no message for a missing database:"; cat "$work/err"; exit 1; }

"$qlet" build --ini "$work/test.Ini" --db "$work/test.Pat" > /dev/null
got=$("$qlet" recognize "$work/text.bmp" --ini "$work/test.Ini" --db "$work/test.Pat")
want=$'Hello, world\n  second line 42'
[ "$got" = "$want" ] || { echo "FAIL: read '$got', drew '$want'"; exit 1; }
rtf=$("$qlet" recognize "$work/text.bmp" --ini "$work/test.Ini" --db "$work/test.Pat" --format rtf)
case "$rtf" in *"DejaVu Sans"*"Hello, world"*) ;; *) echo "FAIL: RTF without the face: $rtf"; exit 1 ;; esac
records=$("$qlet" recognize "$work/text.bmp" --ini "$work/test.Ini" --db "$work/test.Pat" --format records)
echo "$records" | grep -q ' 72 10 [0-9]* "DejaVu Sans" 000000 0 5$' || { echo "FAIL: no record of H: $records"; exit 1; }
if "$qlet" recognize "$work/text.bmp" --format html 2> /dev/null; then
  echo "FAIL: an unknown format was accepted"; exit 1
fi
echo "recognize CLI: ok"
