#!/usr/bin/env bash
# Fuzzes one of the file readers with libFuzzer for a while (default 60 seconds), starting
# from the target's corpus in the repository (FOLDER/fuzz/TARGET, which the native tests
# replay). Not part of CI; needs clang.
#
# Usage: scripts/fuzz.sh TARGET [SECONDS]
#   bmp    BMP loading
#   patdb  loading and look-ups of pattern database files
#   side_patterns  loading and look-ups of side pattern files
#   font_ligatures  the ligatures of a font file's cmap and GSUB tables
#   install_log  the uninstaller's reading of installation logs
#   launch_list  Hopline's list files: entries, start requests, edits
#   hopline_settings  Hopline's settings file: values read, keys set and read back
#   menu_description  the menu descriptions of the settings file
#   profile_reader  profile (INI) and registry files of the portable settings backend
#   save_spec  the Save items of the "Action" section: argument, label, file types
#   settings_path  settings paths: parsed, read and written through the portable backend
#   action_menu  the capture popup's whole "Action" section: read, labelled, shown
#   shared_block  TarnCfg's block shared with the engine: decoders and encoders
#   png_picture  TarnCfg's PNG pictures (libpng)
#   gif_roundtrip  random bitmaps through the GIF writer, decoded back by giflib
#
# One build of its own in build/fuzz (clang, QLET_FUZZ=ON, no tests). The working corpus
# grows in build/fuzz/TARGET_corpus across runs; inputs that crash land in
# build/fuzz/TARGET_findings. To keep what a campaign found, minimise the working corpus
# into the repository's, one input per newly covered edge:
# build/fuzz/FOLDER/TARGET_fuzzer -set_cover_merge=1 -use_counters=0 FOLDER/fuzz/TARGET
# build/fuzz/TARGET_corpus
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  cat >&2 <<'EOF'
Usage: scripts/fuzz.sh TARGET [SECONDS]
  TARGET   bmp    BMP loading
           patdb  pattern database files: loading and look-ups
           side_patterns  side pattern files: loading and look-ups
           font_ligatures  font files: the ligatures of cmap and GSUB
           install_log  installation logs: what the uninstaller would remove
           launch_list  Hopline's list files: entries, start requests, edits
           hopline_settings  Hopline's settings file: keys read and set
           menu_description  menu descriptions: items, submenus, codes
           profile_reader  profile and registry files: reads, and writes read back
           save_spec  Save items of the "Action" section
           settings_path  settings paths, read and written
           action_menu  the capture popup's "Action" section
           shared_block  TarnCfg's shared block: decoded and encoded
           png_picture  TarnCfg's PNG pictures
           gif_roundtrip  GIF writer against giflib
  SECONDS  how long to fuzz (default 60)
EOF
  exit 2
}

[ $# -ge 1 ] && [ $# -le 2 ] || usage
target=$1
seconds=${2:-60}
# Per target: the folder that holds it and the longest input worth trying.
case $target in
  bmp)
    folder=capture/patterns
    max_len=4096
    ;;
  patdb)
    folder=capture/patterns
    max_len=8192
    ;;
  side_patterns)
    folder=capture/patterns
    max_len=4096
    ;;
  font_ligatures)
    folder=capture/patterns
    max_len=16384
    ;;
  install_log)
    folder=common/install
    max_len=16384
    ;;
  launch_list)
    folder=launcher
    max_len=4096
    ;;
  hopline_settings)
    folder=launcher
    max_len=2048
    ;;
  menu_description)
    folder=capture/dialogs
    max_len=1024
    ;;
  profile_reader)
    folder=capture/platform
    max_len=8192
    ;;
  save_spec)
    folder=capture/app
    max_len=1024
    ;;
  settings_path)
    folder=capture/general
    max_len=512
    ;;
  action_menu)
    folder=capture/app
    max_len=8192
    ;;
  shared_block)
    folder=mousecfg
    max_len=1024
    ;;
  png_picture)
    folder=mousecfg
    max_len=8192
    ;;
  gif_roundtrip)
    folder=capture/patterns
    max_len=4096
    ;;
  *)
    echo "fuzz: unknown target '$target'" >&2
    usage
    ;;
esac
shopt -s nullglob
seeds=("$folder/fuzz/$target"/*)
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

# The targets write their scratch files (settings, databases) under TMPDIR, each write made
# durable with a flush to the disk; on a memory file system that flush costs nothing, and a
# target that writes runs about four times as many inputs a second.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi

corpus=$build/${target}_corpus
findings=$build/${target}_findings
mkdir -p "$corpus" "$findings"
# Seeds join the corpus once; what libFuzzer added to it stays.
for seed in "${seeds[@]}"; do
  [ -e "$corpus/${seed##*/}" ] || cp "$seed" "$corpus/"
done
echo "=== fuzzing $target for $seconds s (${#seeds[@]} seed files)"
"$build/$folder/${target}_fuzzer" "$corpus" -max_total_time="$seconds" -max_len="$max_len" \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/"
