#!/usr/bin/env bash
# Photographs dialogs of Wine's own controls (tools/controls_sample: check boxes, radio buttons,
# push buttons, a list box with a selected item, a combo box, edit fields, group boxes, labels,
# a slider, scroll bars, a progress bar) in MS Shell Dlg 8, which Wine draws in Tahoma with the
# session's font smoothing off (and in Microsoft Sans Serif 8, which it draws in Liberation Sans),
# and writes WORKDIR/corpus/NAME.png with NAME.txt: the captions the sample prints, one text row
# a line; with --write-corpus the pictures replace those of tests/controls_drawn. The NAME-notext pictures show the same
# dialogs with every caption empty, and an empty text: whatever is read from them is invented.
# All pictures share the class "dialog", so that the no-text ones count in its error rate.
#
# The sample stands at the screen's top-left corner without a frame: the picture is the
# corner of the screen cut to the dialog's size, taken once the dialog is shown and its pixels
# have stopped changing.
#
# Not part of CI. Usage: bench/controls-drawn.sh [--write-corpus] [WORKDIR]   (default build/controls-drawn)
#   then: QLET_INI=bench/controls-drawn.Ini bench/other-drawn.sh --wine WORKDIR/qlet WORKDIR/corpus
#   (or tests/controls_drawn after --write-corpus; the default settings leave Tahoma out)
set -euo pipefail
cd "$(dirname "$0")/.."
write_corpus=0
if [ "${1:-}" = --write-corpus ]; then
  write_corpus=1
  shift
fi
source bench/kit.sh
work=$(kit_workdir "${1:-build/controls-drawn}")
mkdir -p "$work/corpus"
rm -f "$work"/corpus/*
kit_need xdotool:xdotool import:imagemagick

# name|layout|width x height|option of the sample|face asked for (MS Shell Dlg when empty).
# Programs that name Microsoft Sans Serif get Liberation Sans under Wine.
pictures=(
  "dialog-account|account|420x290||"
  "dialog-print|print|430x300||"
  "dialog-find|find|400x260||"
  "dialog-files|files|440x280||"
  "dialog-account-notext|account|420x290|--no-text|"
  "dialog-find-notext|find|400x260|--no-text|"
  "dialog-account-mssans|account|420x290||Microsoft Sans Serif"
  "dialog-print-mssans|print|430x300||Microsoft Sans Serif"
  "dialog-find-mssans|find|400x260||Microsoft Sans Serif"
  "dialog-files-mssans|files|440x280||Microsoft Sans Serif"
)

kit_build win64 "$work" controls_sample
sample=$(pwd)/build/win64/tools/controls_sample/controls_sample.exe

source scripts/wine-session.sh
wine_session_start
trap wine_session_stop EXIT
for entry in "${pictures[@]}"; do
  IFS='|' read -r name layout size option face <<<"$entry"
  # shellcheck disable=SC2086 # the option is one word or none
  "$QLET_WINE64" "$sample" "$layout" $option ${face:+--face "$face"} --seconds 8 >"$work/corpus/$name.txt" \
    2>"$work/$name.log" &
  pid=$!
  if ! kit_wait_until 30 kit_window_shown controls_sample.exe; then
    echo "controls_sample $layout $option showed no window within 30 seconds:" >&2
    cat "$work/$name.log" >&2
    exit 1
  fi
  kit_settled_shot "$work/corpus/$name.png" -window root -display "$DISPLAY" -crop "$size+0+0" +repage
  status=0
  wait "$pid" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "controls_sample $layout $option ended with status $status:" >&2
    cat "$work/$name.log" >&2
    exit 1
  fi
  tr -d '\r' <"$work/corpus/$name.txt" >"$work/corpus/$name.txt.unix"
  mv "$work/corpus/$name.txt.unix" "$work/corpus/$name.txt"
done
wine_session_stop
trap - EXIT

if [ "$write_corpus" -eq 1 ]; then
  mkdir -p tests/controls_drawn
  rm -f tests/controls_drawn/*
  cp "$work"/corpus/* tests/controls_drawn/
  echo "wrote ${#pictures[@]} pictures to tests/controls_drawn"
else
  echo "wrote ${#pictures[@]} pictures to $work/corpus (--write-corpus puts them into tests/controls_drawn)"
fi
