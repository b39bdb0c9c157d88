#!/usr/bin/env bash
# Scores the recognition on text that other programs drew (tests/other_drawn: pictures with
# their text beside them in NAME.txt; the part of NAME before the first "-" is its class).
# All pictures are read by one 'qlet recognize --timing' process; the script prints the
# character error rate (Levenshtein distance / length of the expected text) per class and in
# total, the start-up and recognition times, and each picture that was not read exactly.
#
# The pattern database of the tool's default settings is built once per work directory and
# reused while the installed fonts and the settings file stay as they were (a fingerprint of
# both is kept beside it; bench/qlet-database.sh).
#
# With --wine the win64 tool runs under Wine (scripts/wine-session.sh) and builds its database
# through GDI, in WORKDIR build/other-drawn-wine by default. Fonts that Wine finds through
# fontconfig are drawn antialiased unless fontconfig says otherwise: the run passes a fontconfig
# file that includes the system one and switches antialiasing off, so that GDI draws them in
# monochrome as the pictures are (QLET_KEEP_SMOOTHING=1 keeps them smoothed, for pictures of
# smoothed text).
#
# Not part of CI. Usage: bench/other-drawn.sh [--wine] [WORKDIR] [CORPUS]
#   (defaults build/other-drawn and tests/other_drawn; QLET=path overrides the tool)
set -euo pipefail
cd "$(dirname "$0")/.."
wine=0
if [ "${1:-}" = --wine ]; then
  wine=1
  shift
fi
if [ "$wine" -eq 1 ]; then work=${1:-build/other-drawn-wine}; else work=${1:-build/other-drawn}; fi
corpus=${2:-tests/other_drawn}
mkdir -p "$work"
work=$(cd "$work" && pwd)
corpus=$(cd "$corpus" && pwd)

if [ -z "${QLET:-}" ]; then
  preset=native
  [ "$wine" -eq 1 ] && preset=win64
  echo "=== building qlet ($preset)"
  [ -f "build/$preset/CMakeCache.txt" ] || cmake --preset "$preset" >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log" >&2; exit 1; }
  cmake --build --preset "$preset" --target qlet >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; exit 1; }
  QLET=$(pwd)/build/$preset/tools/qlet/qlet
  [ "$wine" -eq 1 ] && QLET=$QLET.exe
fi
if [ "$wine" -eq 1 ] && [ -z "${QLET_KEEP_SMOOTHING:-}" ]; then
  source scripts/fontconfig-file.sh
  fontconfig_file "font: antialias=false" >"$work/fonts.conf"
  export FONTCONFIG_FILE=$work/fonts.conf
fi
if [ "$wine" -eq 1 ]; then
  source scripts/wine-session.sh
  wine_session_start
  trap wine_session_stop EXIT
  # The database helper and the recognition call one command: the tool through Wine's loader.
  printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$QLET_WINE64" "$QLET" >"$work/qlet-wine"
  chmod +x "$work/qlet-wine"
  QLET=$work/qlet-wine
fi
source bench/qlet-database.sh
qlet_database "$QLET" "$work"
ini=$work/qlet.Ini
db=$work/qlet.Pat

echo "=== recognising $corpus"
status=0
"$QLET" recognize "$corpus" --ini "$ini" --db "$db" --format text --timing >"$work/output.txt" 2>"$work/timing.txt" ||
  status=$?
if [ "$status" -ne 0 ]; then
  echo "qlet recognize ended with status $status:" >&2
  cat "$work/timing.txt" >&2
  exit 1
fi

# Splits the batch output at its "== PATH ==" headers and compares each part with PATH's .txt,
# blanks at both ends and runs of blanks made one, empty lines dropped.
/usr/bin/env python3 - "$work/output.txt" "$work/timing.txt" <<'EOF'
import os, re, sys
sys.path.insert(0, "bench")
from text_score import print_scores

outputs, path = {}, None
with open(sys.argv[1], encoding="latin-1") as f:
    for line in f:
        line = line.rstrip("\r\n") + "\n"
        header = re.fullmatch(r"== (.*) ==\n", line)
        if header:
            # Under Wine the tool may name a folder's pictures in Windows form.
            path = re.sub(r"^[A-Za-z]:", "", header.group(1).replace("\\", "/"))
            outputs[path] = ""
        elif path is not None:
            outputs[path] += line

readings = []
for path, got in sorted(outputs.items()):
    with open(os.path.splitext(path)[0] + ".txt", encoding="latin-1") as f:
        readings.append((os.path.basename(path), f.read(), got))
misses = print_scores(readings)

times = []
with open(sys.argv[2]) as f:
    for line in f:
        m = re.search(r"^(.*): ([0-9.]+) ms$", line.strip())
        if m:
            times.append((m.group(1), float(m.group(2))))
startup = [t for name, t in times if name == "start-up"]
pictures = [t for name, t in times if name != "start-up"]
if startup:
    print(f"start-up {startup[0]:.1f} ms; recognition {sum(pictures):.1f} ms for {len(pictures)} pictures")
if misses:
    print("not read exactly:")
    print("\n".join(misses))
EOF
