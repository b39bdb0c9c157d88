#!/usr/bin/env bash
# Fuzzes loading and look-ups of pattern database files with libFuzzer for a while (default
# 60 seconds), starting from small databases written by the tests. Not part of CI.
# Usage: scripts/fuzz-patdb.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DQLET_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target patdb_fuzzer -j2
corpus="$build/patdb_corpus"
mkdir -p "$corpus"
cp -n capture/patterns/testdata/*.Pat "$corpus/" 2>/dev/null || true
"$build/capture/patterns/patdb_fuzzer" "$corpus" -max_total_time="$seconds" -max_len=8192 -rss_limit_mb=2048 \
  -print_final_stats=1
