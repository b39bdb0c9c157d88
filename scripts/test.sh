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
skipped_total=0
failed_total=0
retried_names=()
# Runs the tests of preset $1 and adds its results (read from ctest's JUnit files) to the totals.
run_ctest() {
  echo "=== test $1"
  local log="build/ctest-$1.log" junit="build/ctest-$1.xml" retry_junit="build/ctest-$1-retry.xml"
  rm -f "$junit" "$retry_junit"
  # The Windows tests drive real programs on one shared display (foreground, cursor,
  # clipboard), so they run one at a time.
  local jobs=2
  [ "$1" = win64 ] && jobs=1
  ctest --preset "$1" -j"$jobs" --timeout 600 --output-junit "$PWD/$junit" 2>&1 | tee "$log"
  local status=${PIPESTATUS[0]}
  local junits=("$junit")
  # Wine now and then fails to start a program at all (it ends at once with no output), so the
  # Windows tests that failed run once more; their first failure stays in the log.
  if [ "$status" -ne 0 ] && [ "$1" = win64 ] && [ -s "$junit" ]; then
    echo "=== test $1: the failed tests once more"
    ctest --preset "$1" -j1 --timeout 600 --rerun-failed --output-junit "$PWD/$retry_junit" 2>&1 | tee -a "$log"
    status=${PIPESTATUS[0]}
    junits+=("$retry_junit")
  fi
  local report
  if ! report=$(python3 scripts/ctest-junit.py "${junits[@]}"); then
    failed+=("$1 (no test results)")
    return
  fi
  head -n -1 <<<"$report"
  local passed skipped failures
  read -r _ passed skipped failures _ <<<"$(tail -n 1 <<<"$report")"
  local name
  while read -r name; do retried_names+=("$1: $name"); done < <(sed -n 's/^retried: //p' <<<"$report")
  passed_total=$((passed_total + passed))
  skipped_total=$((skipped_total + skipped))
  failed_total=$((failed_total + failures))
  if [ "$status" -ne 0 ] || [ "$failures" -ne 0 ]; then failed+=("$1"); fi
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

for name in "${retried_names[@]}"; do echo "retried: $name"; done
echo "Tests: $passed_total passed (${#retried_names[@]} of them retried), $skipped_total skipped, $failed_total failed"
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "All tests passed."
