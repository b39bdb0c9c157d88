#!/usr/bin/env bash
# Configures and builds the given presets (default: all four).
# QLET_WERROR=ON turns warnings into errors (CI sets it).
set -euo pipefail
cd "$(dirname "$0")/.."
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(native native-asan win64 win32)
for preset in "${presets[@]}"; do
  echo "=== build $preset"
  log="build/configure-$preset.log"
  mkdir -p build
  if ! cmake --preset "$preset" -DQLET_WERROR="${QLET_WERROR:-OFF}" >"$log" 2>&1; then
    cat "$log" >&2
    echo "build-all: configuring $preset failed" >&2
    exit 1
  fi
  cmake --build --preset "$preset"
done
