#!/usr/bin/env bash
# Replays the pictures of tests/dialogs_drawn (Wine's own dialogs) through the native tool with
# the database that the settings Q-Let ships with give on this machine: Wine's own faces (Tahoma)
# beside the system's, every name of the shipped filter resolved to the face fontconfig draws
# for it (Arial is Liberation Sans), at the shipped sizes:
#   - the listed pictures must read exactly (the list holds those that read today; the others
#     are printed with their reading, without failing);
#   - the characters invented in all of them stay at or below the bound set here.
# bench/dialogs-drawn.sh scores the folder under Wine with the database Q-Let builds itself,
# beside Tesseract.
# Usage: read_test.sh QLET SHIPPED_INI
set -euo pipefail

# Characters invented in the whole folder, at most: today's figure. Lower it as the reading
# learns; raise it only with the reading that earns it.
max_invented=41

exact=(
  notepad-find notepad-goto notepad-pagesetup regedit-find winecfg-drives winecfg-graphics winecfg-libraries
)

qlet=$1
shipped=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$here/../replay.sh"

cp "$shipped" "$work/Q-Let.Ini"
{
  printf '%s\n' '<?xml version="1.0"?>' '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">' '<fontconfig>'
  printf '%s\n' '  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>' '  <dir>/usr/share/wine/fonts</dir>'
  printf '%s\n' '</fontconfig>'
} >"$work/fonts.conf"
export FONTCONFIG_FILE=$work/fonts.conf
"$qlet" build --ini "$work/Q-Let.Ini" --db "$work/Q-Let.Pat" >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
"$qlet" recognize "$here"/*.png --ini "$work/Q-Let.Ini" --db "$work/Q-Let.Pat" >"$work/read.out"

failed=0
for picture in "$here"/*.png; do
  name=$(basename "$picture" .png)
  listed=0
  [[ " ${exact[*]} " == *" $name "* ]] && listed=1
  replay_compare "$work/read.out" "$picture" "$listed" normalised || failed=1
done
replay_bound dialogs "$max_invented" "$work/read.out" "$here"/*.png || failed=1
exit "$failed"
