#!/usr/bin/env bash
# Configures and builds the given presets (default: all four).
# QLET_WERROR=ON turns warnings into errors (CI sets it), QLET_WERROR=OFF turns that off again;
# unset, a build keeps what it was configured with, so that a run after CI (the demo, say) does
# not change the compile flags and rebuild everything.
set -euo pipefail
cd "$(dirname "$0")/.."
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(native native-asan win64 win32)
for preset in "${presets[@]}"; do
  echo "=== build $preset"
  log="build/configure-$preset.log"
  mkdir -p build
  werror=()
  [ -z "${QLET_WERROR:-}" ] || werror=(-DQLET_WERROR="$QLET_WERROR")
  if ! cmake --preset "$preset" "${werror[@]}" >"$log" 2>&1; then
    cat "$log" >&2
    echo "build-all: configuring $preset failed" >&2
    exit 1
  fi
  cmake --build --preset "$preset"
done
