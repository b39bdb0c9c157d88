#!/usr/bin/env bash
# The main job: builds everything and runs the qlet tool, natively and as a Windows program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build-all.sh
echo "=== qlet (native)"
build/native/tools/qlet/qlet --help
echo "=== qlet.exe (win64, under wine64)"
scripts/wine-run build/win64/tools/qlet/qlet.exe --help
