#!/usr/bin/env bash
# Fuzzes one of the file readers with libFuzzer for a while (default 60 seconds), starting
# from the test files of capture/patterns/testdata. Not part of CI; needs clang.
#
# Usage: scripts/fuzz.sh TARGET [SECONDS]
#   bmp    BMP loading, from the BMP test pictures
#   patdb  loading and look-ups of pattern database files, from the small seed databases
#   install_log  the uninstaller's reading of installation logs, from capture/app/testdata
#
# One build of its own in build/fuzz (clang, QLET_FUZZ=ON, no tests). The corpus grows in
# build/fuzz/TARGET_corpus across runs; inputs that crash land in build/fuzz/TARGET_findings.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  cat >&2 <<'EOF'
Usage: scripts/fuzz.sh TARGET [SECONDS]
  TARGET   bmp    BMP loading
           patdb  pattern database files: loading and look-ups
           install_log  installation logs: what the uninstaller would remove
  SECONDS  how long to fuzz (default 60)
EOF
  exit 2
}

[ $# -ge 1 ] && [ $# -le 2 ] || usage
target=$1
seconds=${2:-60}
# Per target: the seed files and the longest input worth trying.
shopt -s nullglob
case $target in
  bmp)
    seeds=(capture/patterns/testdata/*.bmp)
    max_len=4096
    ;;
  patdb)
    seeds=(capture/patterns/testdata/*.Pat)
    max_len=8192
    ;;
  install_log)
    seeds=(capture/app/testdata/*.0)
    max_len=16384
    folder=capture/app
    ;;
  *)
    echo "fuzz: unknown target '$target'" >&2
    usage
    ;;
esac
shopt -u nullglob
if ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
  echo "fuzz: SECONDS must be a whole number above 0, not '$seconds'" >&2
  usage
fi

if ! command -v clang >/dev/null || ! command -v clang++ >/dev/null; then
  echo "fuzz: clang is not installed; the fuzz targets need clang and its libFuzzer" >&2
  echo "      (Debian: apt-get install clang)" >&2
  exit 1
fi

build=build/fuzz
mkdir -p "$build"
echo "=== configuring $build"
if ! cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DQLET_FUZZ=ON -DBUILD_TESTING=OFF >"$build/configure.log" 2>&1; then
  cat "$build/configure.log" >&2
  echo "fuzz: configuring $build failed (output above, also in $build/configure.log)" >&2
  exit 1
fi
echo "=== building ${target}_fuzzer"
cmake --build "$build" --target "${target}_fuzzer" -j2

corpus=$build/${target}_corpus
findings=$build/${target}_findings
mkdir -p "$corpus" "$findings"
# Seeds join the corpus once; what libFuzzer added to it stays.
for seed in "${seeds[@]}"; do
  [ -e "$corpus/${seed##*/}" ] || cp "$seed" "$corpus/"
done
echo "=== fuzzing $target for $seconds s (${#seeds[@]} seed files)"
"$build/${folder:-capture/patterns}/${target}_fuzzer" "$corpus" -max_total_time="$seconds" -max_len="$max_len" \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/"
