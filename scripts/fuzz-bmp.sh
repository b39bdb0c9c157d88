#!/usr/bin/env bash
# Fuzzes BMP loading with libFuzzer for a while (default 60 seconds), starting from the BMP
# test pictures. Not part of CI. Usage: scripts/fuzz-bmp.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DQLET_FUZZ=ON >/dev/null
cmake --build "$build" --target bmp_fuzzer -j2
corpus="$build/bmp_corpus"
mkdir -p "$corpus"
cp -n capture/patterns/testdata/*.bmp "$corpus/"
"$build/capture/patterns/bmp_fuzzer" "$corpus" -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=2048 \
  -print_final_stats=1
