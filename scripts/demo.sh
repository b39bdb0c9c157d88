#!/usr/bin/env bash
# The main job: builds the qlet tool natively and as a Windows program, then shows the text
# capture at work on both. Each side builds its pattern database from the installed fonts once
# (build/demo/*/qlet.Pat, reused afterwards; delete it to build it again), draws a sample
# screen with several fonts, sizes and colours through 'qlet render', recognises it with
# 'qlet recognize' and prints each recognised line with the fonts it was drawn in.
# Then it starts the capture program Q-Let.exe under Wine: the program builds its database
# through its build dialog (OK pressed by the user-interface emulation), opens its tray menu
# and its Properties dialog, then a rectangle selection over a window of text is driven by the
# script and the captured text printed beside what was drawn; screenshots of each step are
# saved under build/demo/q-let/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/install-deps.sh
scripts/build-all.sh native win64

# The sample screen: blocks of lines, each block drawn in one font, size and colour pair
# (FACE|SIZE|INK|PAPER|LINE|LINE...), stacked top to bottom with a margin in each block's
# paper colour.
blocks=(
  "DejaVu Sans|8|FFFFFF|2050A0|Quarterly report - Document Editor"
  "DejaVu Sans|10|000000|FFFFFF|Sales in the third quarter|rose by 17 percent to 48,250 units."
  "Liberation Serif|10|000000|FFFFFF|The new store opens on Monday, 3 March,|near the station on King Street."
  "Liberation Sans|10|0000C0|FFFFFF|Orders placed before 4 pm are shipped today."
  "DejaVu Serif|10|C00000|FFFF99|Please reply by Friday, 18 March."
  "Liberation Mono|10|E0E0E0|203060|total = price * quantity + 12.50"
  "Liberation Sans|8|006000|FFFFFF|Call 555 0199 for help on your account."
)

# draw_sample DIR QLET...: draws the blocks with the given qlet command into DIR/sample.bmp.
draw_sample() {
  local dir=$1
  shift
  local pictures=() i=0 block face size ink paper
  for block in "${blocks[@]}"; do
    IFS='|' read -r -a fields <<<"$block"
    face=${fields[0]} size=${fields[1]} ink=${fields[2]} paper=${fields[3]}
    (cd "$dir" && "$@" render --font "$face" --size "$size" --color "$ink" --background "$paper" \
      "${fields[@]:4}" -o "block$i.bmp")
    convert "$dir/block$i.bmp" -bordercolor "#$paper" -border 6x3 "$dir/block$i.bmp"
    pictures+=("$dir/block$i.bmp")
    i=$((i + 1))
  done
  convert -background white "${pictures[@]}" -gravity south -splice 0x4 +gravity -append \
    -bordercolor white -border 10 -type TrueColor "BMP3:$dir/sample.bmp"
}

# show DIR QLET...: builds the database once, draws the sample screen and recognises it.
show() {
  local dir=$1
  shift
  mkdir -p "$dir"
  if [ ! -f "$dir/qlet.Pat" ]; then
    echo "--- building the pattern database from the installed fonts (once)"
    (cd "$dir" && "$@" build --ini qlet.Ini --db qlet.Pat | tail -n 2)
  else
    echo "--- pattern database: $dir/qlet.Pat (delete it to build it again)"
  fi
  draw_sample "$dir" "$@"
  echo "--- sample screen $dir/sample.bmp ($(identify -format '%wx%h' "$dir/sample.bmp")), drawn with:"
  local block
  for block in "${blocks[@]}"; do
    IFS='|' read -r -a fields <<<"$block"
    printf '    %-18s %2s  #%s on #%s\n' "${fields[0]}" "${fields[1]}" "${fields[2]}" "${fields[3]}"
  done
  echo "--- recognised text, each line with its fonts, sizes and colours:"
  (cd "$dir" && "$@" recognize sample.bmp --ini qlet.Ini --db qlet.Pat --format lines) | tr -d '\r'
  # How much of the drawn text came back, line by line.
  local expected got
  expected=$(for block in "${blocks[@]}"; do
    IFS='|' read -r -a fields <<<"$block"
    printf '%s\n' "${fields[@]:4}"
  done)
  got=$( (cd "$dir" && "$@" recognize sample.bmp --ini qlet.Ini --db qlet.Pat --format text) |
    tr -d '\r' | sed -e 's/^ *//' -e 's/ *$//' | grep -v '^$' || true)
  local total same
  total=$(printf '%s\n' "$expected" | wc -l)
  same=$(diff <(printf '%s\n' "$expected") <(printf '%s\n' "$got") | grep -c '^<' || true)
  echo "--- $((total - same)) of $total drawn lines recognised exactly"
}

echo
echo "=== qlet (native, FreeType)"
mkdir -p build/demo/native
cp tools/qlet/qlet.Ini build/demo/native/qlet.Ini
show build/demo/native "$root/build/native/tools/qlet/qlet"

echo
echo "=== qlet.exe (win64, GDI under wine64)"
mkdir -p build/demo/win64
cp tools/qlet/qlet.Ini build/demo/win64/qlet.Ini
source scripts/wine-session.sh
trap wine_session_stop EXIT
wine_session_start
show build/demo/win64 "$root/scripts/wine-run" "$root/build/win64/tools/qlet/qlet.exe"

echo
echo "=== Q-Let.exe (win64 under wine64): build dialog, tray menu, Properties, a live capture"
shots=build/demo/q-let
rm -rf "$shots"
mkdir -p "$shots"
export QLET_DEMO_SHOTS
QLET_DEMO_SHOTS="Z:$(printf '%s' "$root/$shots" | tr / '\\')"  # the folder as Wine's Z: drive names it
# The program's own test driver walks it; at each NAME.shot it writes, the screen is taken.
"$root/scripts/wine-run" "$root/build/win64/capture/app/q_let_exe_test.exe" \
  --gtest_also_run_disabled_tests --gtest_filter='*DemoTour:*DemoCapture' >"$shots/tour.log" 2>&1 &
tour=$!
while kill -0 "$tour" 2>/dev/null; do
  for marker in "$shots"/*.shot; do
    [ -e "$marker" ] || continue
    name=$(basename "$marker" .shot)
    import -window root -display "$DISPLAY" "$shots/$name.png"
    echo "--- screenshot $shots/$name.png"
    rm -f "$marker"
  done
  sleep 0.2
done
if wait "$tour"; then
  echo "--- the rectangle selection over the demo's window of text gave:"
  sed -n '/^drawn:/,/^\[/p' "$shots/tour.log" | grep -v '^\[' | grep -v '^copied as\|^saved as' | tr -d '\r'
  echo "--- then the same selection copied as RTF (pasted into WordPad: $shots/wordpad.png) and saved as GIF:"
  grep '^copied as RTF\|^saved as GIF' "$shots/tour.log" | tr -d '\r' | sed 's|Z:\\|/|; s|\\|/|g'
  echo "--- the tour ran through; the screenshots are in $shots/"
else
  echo "--- the tour failed; its output:"
  cat "$shots/tour.log"
  exit 1
fi
wine_session_stop
trap - EXIT
