#!/usr/bin/env bash
# Installs what is missing, builds all four presets and runs every test:
# ctest for native, native-asan and win64 (under wine64 on an Xvfb display).
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh || exit 1
if [ -n "${CI:-}" ]; then export QLET_WERROR=ON; fi
scripts/build-all.sh || exit 1

failed=()
run_ctest() {
  echo "=== test $1"
  ctest --preset "$1" -j2 --timeout 600 || failed+=("$1")
}
run_ctest native
run_ctest native-asan

source scripts/wine-session.sh
trap wine_session_stop EXIT
if wine_session_start; then
  run_ctest win64
else
  failed+=("win64 (no Wine session)")
fi
wine_session_stop

if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "All tests passed."
