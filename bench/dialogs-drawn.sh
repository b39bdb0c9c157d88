#!/usr/bin/env bash
# Scores the recognition on Wine's own dialogs (tests/dialogs_drawn) with the database that
# Q-Let builds itself at its first start, as a user gets it: the win64 Q-Let.exe runs in a fresh
# prefix (scripts/wine-session.sh) with the shipped capture/app/Q-Let.Ini in C:\windows (only
# "Options|First Run Help" off; its hot key is off already), OK is pressed in its build dialog,
# and Q-Let is ended once the build is done. Its database (Q-Let.Pat beside the exe and the side
# sets beside it) and the settings file it leaves behind then read every picture in one
# 'qlet recognize' under Wine. Prints per picture and in total the characters, the character
# error rate and the invented characters (bench/text_score.py dialogs), beside Tesseract on the
# same pictures (bench/kit.sh: tesseract_read), and the font report of the database.
#
# Draws nothing: the pictures are committed (tests/dialogs_drawn/draw.sh draws them). Writes
# only into WORKDIR. Not part of CI.
# Usage: bench/dialogs-drawn.sh [WORKDIR]   (default build/dialogs-drawn)
set -euo pipefail
cd "$(dirname "$0")/.."
work=${1:-build/dialogs-drawn}
source bench/kit.sh
work=$(kit_workdir "$work")
corpus=$(pwd)/tests/dialogs_drawn

echo "=== building Q-Let, qlet and the dialog probe (win64)"
kit_build win64 "$work" Q-Let qlet dialog_text_probe
qlet=$(pwd)/build/win64/tools/qlet/qlet.exe
probe=$(pwd)/build/win64/tools/dialog_text_probe/dialog_text_probe.exe

# The program as the setup leaves it: its files in a folder of their own, where it writes its
# database.
app=$work/app
rm -rf "$app" "$work/wineprefix" "$work/db"
mkdir -p "$app" "$work/db"
cp build/win64/capture/app/{Q-Let.exe,Q-Let.dat,Q-Let.html,Q-LHook.dll} "$app/"

export QLET_WINEPREFIX=$work/wineprefix
source scripts/wine-session.sh
wine_session_start
trap wine_session_stop EXIT
windows=$WINEPREFIX/drive_c/windows
sed 's/^First Run Help=1\r\?$/First Run Help=0/' capture/app/Q-Let.Ini >"$windows/Q-Let.Ini"
grep -q '^First Run Help=0' "$windows/Q-Let.Ini" ||
  { echo "dialogs-drawn: the shipped Q-Let.Ini has no 'First Run Help=1' to switch off" >&2; exit 1; }
grep -q '^Hot Key=0' "$windows/Q-Let.Ini" ||
  { echo "dialogs-drawn: the shipped Q-Let.Ini no longer has its hot key off" >&2; exit 1; }
cp "$windows/Q-Let.Ini" "$work/Q-Let.Ini.shipped"

echo "=== Q-Let's first start: building its database"
build_title="Q-Let 1.0: Build Font Database"
start=$(date +%s)
"$QLET_WINE64" "$app/Q-Let.exe" >"$work/q-let.log" 2>&1 &
q_let=$!
step() {
  if ! "$QLET_WINE64" "$probe" "$@" >>"$work/probe.log" 2>&1; then
    echo "dialogs-drawn: the probe failed at '$*':" >&2
    cat "$work/probe.log" "$work/q-let.log" >&2
    exit 1
  fi
}
step command 1 --title "$build_title" --seconds 60          # OK: build
step wait-text 1004 "Font database has been built." --title "$build_title" --seconds 1200
step command 1 --title "$build_title"                       # OK: close the dialog
step post 1433 11 --class "q-let.exe IconLike"              # the remote command Exit
if ! kit_wait_until 30 kit_process_ended "$q_let"; then
  echo "dialogs-drawn: Q-Let did not end within 30 seconds of its exit command" >&2
  cat "$work/q-let.log" >&2
  exit 1
fi
status=0
wait "$q_let" || status=$?
[ "$status" -eq 0 ] || { echo "dialogs-drawn: Q-Let ended with status $status" >&2; cat "$work/q-let.log" >&2; exit 1; }
echo "built in $(($(date +%s) - start)) s (whole process, start to exit)"
cp "$app"/Q-Let.* "$work/db/"
rm -f "$work/db/Q-Let.exe" "$work/db/Q-Let.dat" "$work/db/Q-Let.html"
cp "$windows/Q-Let.Ini" "$work/db/Q-Let.Ini"
ls -l "$work/db"
echo "--- Recognition|Include1 after the first start:"
grep -a '^Include1=' "$work/db/Q-Let.Ini" || true

echo "=== the database's fonts (qlet report)"
"$QLET_WINE64" "$qlet" report --ini "$work/db/Q-Let.Ini" --db "$work/db/Q-Let.Pat" >"$work/report.txt" 2>&1 ||
  { cat "$work/report.txt" >&2; exit 1; }
tr -d '\r' <"$work/report.txt"

echo "=== recognising $corpus"
status=0
"$QLET_WINE64" "$qlet" recognize "$corpus" --ini "$work/db/Q-Let.Ini" --db "$work/db/Q-Let.Pat" --format text \
  --timing >"$work/output.txt" 2>"$work/timing.txt" || status=$?
if [ "$status" -gt 1 ]; then
  echo "qlet recognize ended with status $status:" >&2
  cat "$work/timing.txt" >&2
  exit 1
fi
wine_session_stop
trap - EXIT

echo "=== Tesseract"
tesseract_read "$corpus" "$work/tesseract" >"$work/tesseract-scores.txt"

echo "=== scores (CER: edits / characters; invented: characters read beyond the text)"
kit_score dialogs "$corpus" "$work/output.txt" "$work/tesseract"
