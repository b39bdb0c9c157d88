#!/usr/bin/env bash
# Speed of the capture program's selection finish under Wine: builds selection_bench for win64
# and runs it in a Wine session (private prefix, Xvfb display). It prints, per stage of the
# finish (grab, recognise, shift, highlight) and in total, the first run, the median and the
# fastest in milliseconds, the recognition's share, and whether the text read back as drawn.
#
# Not part of CI. Usage: bench/selection-bench.sh [RUNS]   (default 20)
# QLET_BENCH_SHOW=1 also prints the lines that did not read back.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20}
source bench/kit.sh
work=$(kit_workdir build/selection-bench)

echo "=== building selection_bench (win64)"
kit_build win64 "$work" selection_bench

echo "=== running it under Wine"
source scripts/wine-session.sh
wine_session_start
trap wine_session_stop EXIT
# Wine passes the variable on to the program.
scripts/wine-run build/win64/capture/app/selection_bench.exe "$runs"
