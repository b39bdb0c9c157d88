#!/usr/bin/env bash
# qlet recognize from the command line: a picture drawn with qlet render reads back through a
# database that qlet build made, and a missing database is a clear error with a failing status.
set -euo pipefail
qlet=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '[Options]\nLanguage=|%%s|%%s|%%s\n\n[Recognition]\nInclude1=DejaVu Sans\nSizes=10\n' > "$work/test.Ini"

# expect_failure STATUS MESSAGE COMMAND...: the command fails with that status and says that.
expect_failure() {
  local want_status=$1 want_message=$2 status=0
  shift 2
  "$@" > /dev/null 2> "$work/err" || status=$?
  if [ "$status" -ne "$want_status" ] || ! grep -qF -- "$want_message" "$work/err"; then
    echo "FAIL: '$*' ended with status $status (want $want_status) and said:"
    cat "$work/err"
    echo "(want: $want_message)"
    exit 1
  fi
}

expect_failure 1 "none.bmp: File not found" \
  "$qlet" recognize "$work/none.bmp" --ini "$work/test.Ini" --db "$work/missing.Pat"
"$qlet" render --font "DejaVu Sans" --size 10 "Hello, world" "  second line 42" -o "$work/text.bmp"
expect_failure 1 "qlet recognize: there is no font database at $work/missing.Pat; 'qlet build' makes one" \
  "$qlet" recognize "$work/text.bmp" --ini "$work/test.Ini" --db "$work/missing.Pat"

"$qlet" build --ini "$work/test.Ini" --db "$work/test.Pat" > /dev/null
got=$("$qlet" recognize "$work/text.bmp" --ini "$work/test.Ini" --db "$work/test.Pat")
want=$'Hello, world\n  second line 42'
[ "$got" = "$want" ] || { echo "FAIL: read '$got', drew '$want'"; exit 1; }
rtf=$("$qlet" recognize "$work/text.bmp" --ini "$work/test.Ini" --db "$work/test.Pat" --format rtf)
case "$rtf" in *"DejaVu Sans"*"Hello, world"*) ;; *) echo "FAIL: RTF without the face: $rtf"; exit 1 ;; esac
records=$("$qlet" recognize "$work/text.bmp" --ini "$work/test.Ini" --db "$work/test.Pat" --format records)
echo "$records" | grep -q ' 72 10 [0-9]* "DejaVu Sans" 000000 0 5$' || { echo "FAIL: no record of H: $records"; exit 1; }
expect_failure 2 "usage: qlet recognize IMAGE" "$qlet" recognize "$work/text.bmp" --format html

# A batch: a folder's pictures in name order, each under its name; a damaged one is reported,
# the others are still read, and the status says that one failed.
mkdir "$work/batch"
"$qlet" render --font "DejaVu Sans" --size 10 "First picture" -o "$work/batch/a.bmp"
"$qlet" render --font "DejaVu Sans" --size 10 "Second one 42" -o "$work/batch/b.BMP"
echo "not a picture" > "$work/batch/c.png"
echo "not a picture either" > "$work/batch/notes.txt"
status=0
"$qlet" recognize "$work/batch" --ini "$work/test.Ini" --db "$work/test.Pat" --timing > "$work/out" 2> "$work/err" || status=$?
want="== $work/batch/a.bmp ==
First picture
== $work/batch/b.BMP ==
Second one 42"
[ "$status" -eq 1 ] || { echo "FAIL: a batch with a damaged picture ended with status $status"; exit 1; }
[ "$(cat "$work/out")" = "$want" ] || { echo "FAIL: the batch printed:"; cat "$work/out"; exit 1; }
grep -qF "qlet recognize: $work/batch/c.png: File format is not supported" "$work/err" || { cat "$work/err"; exit 1; }
grep -q '^start-up: [0-9.]* ms$' "$work/err" || { echo "FAIL: no start-up time"; cat "$work/err"; exit 1; }
# Several paths: each under its name too.
got=$("$qlet" recognize "$work/batch/b.BMP" "$work/text.bmp" --ini "$work/test.Ini" --db "$work/test.Pat")
want="== $work/batch/b.BMP ==
Second one 42
== $work/text.bmp ==
Hello, world
  second line 42"
[ "$got" = "$want" ] || { echo "FAIL: two paths gave: $got"; exit 1; }
echo "recognize CLI: ok"
