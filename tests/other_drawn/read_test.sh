#!/usr/bin/env bash
# Pictures that other programs drew, read by the native tool with a database of the faces
# and sizes they were drawn in: each must give its text exactly. The list holds the pictures
# that read today; bench/other-drawn.sh scores the whole folder.
# Usage: read_test.sh QLET
set -euo pipefail
qlet=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ini() {
  printf '[Options]\nLanguage=|%%s|%%s|%%s\n\n[Recognition]\n'
  printf 'Include1=DejaVu Sans,DejaVu Sans Mono,DejaVu Serif,Liberation Sans,Liberation Serif,Liberation Mono\n'
  printf 'Sizes=8,10\n%s' "${1:-}"
}
ini >"$work/test.Ini"
"$qlet" build --ini "$work/test.Ini" --db "$work/test.Pat" >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }

pictures=(
  control-dejavu-mono-11-total control-dejavu-sans-13-the control-dejavu-serif-11-please
  control-liberation-mono-13-invoice control-liberation-sans-13-orders control-liberation-serif-13-chapter
  # I, l and 1 chosen by the word where the spacing keeps the wrong one, or by the face of the
  # neighbours
  il1-dejavu-sans-13-insert il1-liberation-sans-13-insert il1-liberation-sans-13-illinois
  il1-dejavu-sans-11-illinois il1-dejavu-sans-13-id
  # a pixel or two of letter spacing is no blank
  loose-dejavu-sans-11-spaced-password loose-dejavu-serif-11-spaced-downloads
  loose-liberation-serif-13-spaced-password loose-dejavu-sans-11-password loose-dejavu-sans-13-password
  loose-dejavu-serif-13-password loose-liberation-sans-11-downloads loose-liberation-sans-13-password
  loose-liberation-serif-13-downloads loose-liberation-sans-11-spaced-downloads
  # glyphs that share columns, kerned or through their side bearings
  overlap-dejavu-sans-11-wave overlap-dejavu-sans-13-dejavu overlap-dejavu-serif-11-jiujitsu
  overlap-dejavu-serif-13-dejavu overlap-liberation-sans-11-wavy
  kerned-dejavu-sans-11-tower kerned-dejavu-sans-13-tower kerned-dejavu-serif-13-town
  kerned-liberation-sans-13-tower kerned-liberation-serif-13-tower
  # a word gap narrower than the row's spacing, told by the capital that starts the next word
  overlap-liberation-serif-13-warning kerned-liberation-serif-11-town
  # a caret across a glyph, in the text colour or inverted
  caret-dejavu-sans-11-solid-5 caret-dejavu-sans-13-inverted-0 caret-dejavu-sans-13-solid-0
  caret-dejavu-serif-11-solid-3 caret-liberation-serif-13-inverted-10
  # an inverted caret whose upper end stands above the line, over the dot of an i
  caret-liberation-sans-13-inverted-0
  # quotes that touch
  punct-dejavu-sans-13-14 punct-dejavu-serif-13-16
)
paths=()
for name in "${pictures[@]}"; do paths+=("$here/$name.png"); done
"$qlet" recognize "${paths[@]}" --ini "$work/test.Ini" --db "$work/test.Pat" >"$work/out"
failed=0
for name in "${pictures[@]}"; do
  got=$(awk -v header="== $here/$name.png ==" '$0 == header { on = 1; next } /^== .* ==$/ { on = 0 } on' "$work/out")
  want=$(cat "$here/$name.txt")
  if [ "$got" != "$want" ]; then
    echo "FAIL: $name.png read '$got', drawn '$want'"
    failed=1
  fi
done

# With the word rule switched off, the spacing rule decides as before.
ini $'QIl1ByWords=0\n' >"$work/off.Ini"
got=$("$qlet" recognize "$here/il1-liberation-sans-13-insert.png" --ini "$work/off.Ini" --db "$work/test.Pat")
[ "$got" = "lnsert Total" ] || { echo "FAIL: with QIl1ByWords=0 read '$got'"; failed=1; }
exit "$failed"
