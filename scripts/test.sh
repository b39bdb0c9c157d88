#!/usr/bin/env bash
# Installs what is missing, builds all four presets and runs every test:
# ctest for native, native-asan and win64 (under wine64 on an Xvfb display).
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh || exit 1
if [ -n "${CI:-}" ]; then export QLET_WERROR=ON; fi
scripts/build-all.sh || exit 1

failed=()
passed_total=0
failed_total=0
run_ctest() {
  echo "=== test $1"
  local log="build/ctest-$1.log"
  # The Windows tests drive real programs on one shared display (foreground, cursor,
  # clipboard), so they run one at a time.
  local jobs=2 retry=()
  # Wine now and then fails to start a program at all (it ends at once with no output), so a
  # Windows test that fails runs once more; its first failure stays in the log.
  [ "$1" = win64 ] && jobs=1 retry=(--repeat until-pass:2)
  ctest --preset "$1" -j"$jobs" "${retry[@]}" --timeout 600 2>&1 | tee "$log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || failed+=("$1")
  # "N% tests passed, F tests failed out of T"
  local summary
  summary=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  if [[ $summary =~ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]; then
    failed_total=$((failed_total + BASH_REMATCH[1]))
    passed_total=$((passed_total + BASH_REMATCH[2] - BASH_REMATCH[1]))
  fi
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

echo "Tests: $passed_total passed, $failed_total failed"
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "All tests passed."
