#!/usr/bin/env bash
# Pictures of Wine's own dialog controls (bench/controls-drawn.sh draws them), read by the
# Windows tool under Wine with a database that GDI draws of the dialogs' face and of the faces
# that fontconfig smooths beside it: each listed picture must give its text exactly, the
# pictures without captions nothing at all. Their frames, check boxes, sliders and scroll bars
# are no text; bench/other-drawn.sh --wine scores the whole folder.
# Usage: read_test.sh QLET_EXE   (inside a Wine session, or it makes one per call)
set -euo pipefail
qlet=$1
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$here/../../scripts/wine-run
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '[Options]\nLanguage=|%%s|%%s|%%s\n\n[Recognition]\nInclude1=Tahoma,DejaVu Sans,Liberation Sans\nSizes=8\n' \
  >"$work/test.Ini"
"$wine_run" "$qlet" build --ini "$work/test.Ini" --db "$work/test.Pat" >"$work/build.log" 2>&1 ||
  { cat "$work/build.log"; exit 1; }

pictures=(dialog-account dialog-account-notext dialog-find dialog-find-notext dialog-print)
paths=()
for name in "${pictures[@]}"; do paths+=("$here/$name.png"); done
"$wine_run" "$qlet" recognize "${paths[@]}" --ini "$work/test.Ini" --db "$work/test.Pat" >"$work/out"
tr -d '\r' <"$work/out" >"$work/out.unix"
# Blanks at both ends and runs of blanks made one, empty lines dropped: the layout of a dialog
# is no text of its own.
normalise() { sed -E 's/[[:space:]]+/ /g; s/^ //; s/ $//' | grep -v '^$' || true; }
failed=0
for name in "${pictures[@]}"; do
  got=$(awk -v header="== $here/$name.png ==" '$0 == header { on = 1; next } /^== .* ==$/ { on = 0 } on' "$work/out.unix" |
    normalise)
  want=$(normalise <"$here/$name.txt")
  if [ "$got" != "$want" ]; then
    echo "FAIL: $name.png read '$got', drawn '$want'"
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "${#pictures[@]} pictures read as drawn"
exit "$failed"
