#!/usr/bin/env bash
# Scores the recognition on text that other programs drew (tests/other_drawn: pictures with
# their text beside them in NAME.txt; the part of NAME before the first "-" is its class).
# All pictures are read by one 'qlet recognize --timing' process; the script prints the
# character error rate (Levenshtein distance / length of the expected text) per class and in
# total, the start-up and recognition times, and each picture that was not read exactly.
#
# The pattern database of the tool's default settings is built once per work directory and
# reused while the installed fonts and the settings file stay as they were (a fingerprint of
# both is kept beside it; bench/qlet-database.sh).
#
# With --wine the win64 tool runs under Wine (scripts/wine-session.sh) and builds its database
# through GDI, in WORKDIR build/other-drawn-wine by default. Fonts that Wine finds through
# fontconfig are drawn antialiased unless fontconfig says otherwise: the run passes a fontconfig
# file that includes the system one and switches antialiasing off, so that GDI draws them in
# monochrome as the pictures are (QLET_KEEP_SMOOTHING=1 keeps them smoothed, for pictures of
# smoothed text).
#
# Not part of CI. Usage: bench/other-drawn.sh [--wine] [WORKDIR] [CORPUS]
#   (defaults build/other-drawn and tests/other_drawn; QLET=path overrides the tool)
set -euo pipefail
cd "$(dirname "$0")/.."
wine=0
if [ "${1:-}" = --wine ]; then
  wine=1
  shift
fi
if [ "$wine" -eq 1 ]; then work=${1:-build/other-drawn-wine}; else work=${1:-build/other-drawn}; fi
corpus=${2:-tests/other_drawn}
source bench/kit.sh
work=$(kit_workdir "$work")
corpus=$(cd "$corpus" && pwd)

preset=native
[ "$wine" -eq 1 ] && preset=win64
kit_qlet "$preset" "$work"
if [ "$wine" -eq 1 ] && [ -z "${QLET_KEEP_SMOOTHING:-}" ]; then
  source scripts/fontconfig-file.sh
  fontconfig_file "font: antialias=false" >"$work/fonts.conf"
  export FONTCONFIG_FILE=$work/fonts.conf
fi
if [ "$wine" -eq 1 ]; then
  source scripts/wine-session.sh
  wine_session_start
  trap wine_session_stop EXIT
  # The database helper and the recognition call one command.
  kit_qlet_through_wine "$work"
fi
qlet_database "$QLET" "$work"
ini=$work/qlet.Ini
db=$work/qlet.Pat

echo "=== recognising $corpus"
status=0
"$QLET" recognize "$corpus" --ini "$ini" --db "$db" --format text --timing >"$work/output.txt" 2>"$work/timing.txt" ||
  status=$?
if [ "$status" -ne 0 ]; then
  echo "qlet recognize ended with status $status:" >&2
  cat "$work/timing.txt" >&2
  exit 1
fi
# Each picture's reading against its NAME.txt, per class, and the times.
kit_score classes "$work/output.txt" --timing "$work/timing.txt"
