#!/usr/bin/env bash
# Cost of the whole recognition on big and hostile pictures: builds hostile_benchmark (native
# preset) and runs every picture REPEATS times, then prints per picture the fastest run: its
# size, milliseconds, megapixels per second, milliseconds per megapixel, the peak bytes per
# pixel, the page faults per megapixel, the characters read and whether the goals are met
# (text: 30 Mpx/s or more; the other pictures: 150 ms/Mpx or less; every picture: a peak under
# 40 bytes per pixel).
#
# The figures are of the fastest repeat, timed by the process's CPU time: on a shared machine
# the wall time (shown as "wall ms") depends on the other load more than on the engine.
#
# Not part of CI. Usage: bench/hostile-bench.sh [REPEATS] [FILTER]   (default 3, all pictures)
set -euo pipefail
cd "$(dirname "$0")/.."
repeats=${1:-3}
filter=${2:-.}
source bench/kit.sh
work=$(kit_workdir build/hostile-bench)
json=$work/hostile-bench.json

echo "=== building hostile_benchmark (native)"
kit_build native "$work" hostile_benchmark

echo "=== running it ($repeats repeats)"
build/native/capture/engine/hostile_benchmark --benchmark_filter="$filter" \
  --benchmark_repetitions="$repeats" --benchmark_min_time=0.01 --benchmark_format=json >"$json"

python3 - "$json" <<'PY'
import json, sys
runs = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") != "iteration":
        continue
    name = b["run_name"].split("/")[0].removeprefix("BM_")
    best = runs.get(name)
    if best is None or b["cpu_ms_per_Mpx"] < best["cpu_ms_per_Mpx"]:
        runs[name] = b
print(f"{'picture':<11} {'size':>10} {'ms':>9} {'Mpx/s':>8} {'ms/Mpx':>8} {'wall ms':>9} {'peak B/px':>10} {'faults/Mpx':>10} {'chars':>7}  goal met")
failed = False
for name, b in runs.items():
    mpx = b["Mpx"]
    width, height = int(b["width"]), int(b["height"])
    ms_per_mpx = b["cpu_ms_per_Mpx"]
    ms = ms_per_mpx * mpx
    rate = 1000 / ms_per_mpx
    if name.startswith("Text"):
        ok = rate >= 30
    else:
        ok = ms_per_mpx <= 150
    ok = ok and b["peak_B_per_px"] < 40
    failed |= not ok
    print(f"{name:<11} {f'{width}x{height}':>10} {ms:9.1f} {rate:8.2f} {ms_per_mpx:8.2f} "
          f"{b['ms_per_Mpx'] * mpx:9.1f} {b['peak_B_per_px']:10.2f} {b['faults_per_Mpx']:10.0f} {int(b['chars']):7d}  {'yes' if ok else 'NO'}")
print("all goals met" if not failed else "goals missed: see NO above")
PY
