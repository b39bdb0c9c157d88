# shellcheck shell=bash
# Sourced by every bench script: the steps they share.
#   kit_workdir, kit_need          the scratch folder of a run, the packages it needs
#   kit_build, kit_qlet            the programs a bench needs, built in the repository's presets
#   qlet_database                  the pattern database of the tool's settings (bench/qlet-database.sh)
#   tesseract_pictures, tesseract_read   Tesseract over a list of pictures, and its scores
#   kit_score                      the one scorer of readings (bench/text_score.py)
#   kit_wait_until, kit_window_shown, kit_process_ended, kit_settled_shot
#                                  waits that poll for their condition, and photographs of the
#                                  test display taken once it has stopped changing
#
# No 'set -euo pipefail' here: the file runs in the caller's shell. Each function returns
# non-zero, with the output of the failed step on stderr, when a step fails.

KIT_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$KIT_ROOT/bench/qlet-database.sh"

# kit_workdir DIR: makes DIR and prints its absolute path. A bench writes its scratch output
# there only, so DIR must not be a folder the repository tracks (build/ and anything outside the
# repository are fine): such a DIR is refused before anything is written.
kit_workdir() {
  local dir=$1 absolute
  absolute=$(realpath -m "$dir") || return 1
  if [[ $absolute == "$KIT_ROOT" || $absolute == "$KIT_ROOT"/* ]] && [ -e "$KIT_ROOT/.git" ] &&
    ! git -C "$KIT_ROOT" check-ignore -q "$absolute"; then
    echo "bench: the work folder $dir is part of the repository; give one under build/ or outside it" >&2
    return 1
  fi
  mkdir -p "$absolute" && echo "$absolute"
}

# kit_need COMMAND:PACKAGE...: installs the Debian package of each command that is missing (as
# root; apt-get update only when the first attempt fails).
kit_need() {
  local pair
  local -a missing=()
  for pair in "$@"; do
    command -v "${pair%%:*}" >/dev/null || missing+=("${pair#*:}")
  done
  [ "${#missing[@]}" -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "bench: run as root, or install ${missing[*]} first" >&2
    return 1
  fi
  echo "=== installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" >/dev/null ||
    { DEBIAN_FRONTEND=noninteractive apt-get update -q >/dev/null &&
      DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" >/dev/null; }
}

# kit_build PRESET LOGDIR TARGET...: configures PRESET when it has no build tree yet and builds
# the targets (-j4: the build machines are shared), the logs in LOGDIR.
kit_build() {
  local preset=$1 logs=$2
  shift 2
  if [ ! -f "$KIT_ROOT/build/$preset/CMakeCache.txt" ] &&
    ! (cd "$KIT_ROOT" && cmake --preset "$preset") >"$logs/configure.log" 2>&1; then
    cat "$logs/configure.log" >&2
    return 1
  fi
  (cd "$KIT_ROOT" && cmake --build --preset "$preset" -j4 --target "$@") >"$logs/build.log" 2>&1 ||
    { cat "$logs/build.log" >&2; return 1; }
}

# kit_qlet PRESET WORK: sets QLET to the qlet tool of PRESET (native; win64 gives qlet.exe, to be
# run under Wine), built first, unless QLET names a tool already.
kit_qlet() {
  local preset=$1 work=$2
  [ -z "${QLET:-}" ] || return 0
  echo "=== building qlet ($preset)"
  kit_build "$preset" "$work" qlet || return 1
  QLET=$KIT_ROOT/build/$preset/tools/qlet/qlet
  [ "$preset" = native ] || QLET=$QLET.exe
}

# kit_qlet_through_wine WORK: makes QLET one command that runs the Windows tool through Wine's
# loader (WORK/qlet-wine), for the helpers that take one command. Needs a Wine session.
kit_qlet_through_wine() {
  local wrapper=$1/qlet-wine
  printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$QLET_WINE64" "$QLET" >"$wrapper" && chmod +x "$wrapper" &&
    QLET=$wrapper
}

# kit_score COMMAND ARGS...: bench/text_score.py, the scorer every bench and replay shares.
kit_score() {
  python3 "$KIT_ROOT/bench/text_score.py" "$@"
}

# tesseract_pictures OUT SCALE PICTURE...: Tesseract's reading of each PICTURE as one block of
# text (--psm 6) in OUT/NAME.txt. With a SCALE (percent) other than 100 the picture is scaled
# first, into OUT/NAME.png: 300 suits Tesseract, made for scans, on screen text.
tesseract_pictures() {
  local out=$1 scale=$2 picture name input
  shift 2
  mkdir -p "$out" || return 1
  for picture in "$@"; do
    name=$(basename "$picture" .png)
    input=$picture
    if [ "$scale" != 100 ]; then
      input=$out/$name.png
      convert "$picture" -scale "$scale%" "$input" || return 1
    fi
    if ! tesseract "$input" "$out/$name" --psm 6 >"$out/$name.log" 2>&1; then
      cat "$out/$name.log" >&2
      return 1
    fi
  done
}

# tesseract_read CORPUS OUT: Tesseract's reading of every CORPUS/NAME.png scaled 3x, into
# OUT/NAME.txt, and its scores per class against CORPUS/NAME.txt with the time taken. Installs
# tesseract-ocr and imagemagick when missing (as root).
tesseract_read() {
  local corpus=$1 out=$2 start
  kit_need tesseract:tesseract-ocr convert:imagemagick || return 1
  start=$(date +%s.%N)
  tesseract_pictures "$out" 300 "$corpus"/*.png || return 1
  kit_score tesseract "$corpus" "$out" "$start" "$(date +%s.%N)"
}

# kit_wait_until SECONDS COMMAND...: runs COMMAND every tenth of a second until it succeeds;
# returns non-zero when SECONDS have passed without.
kit_wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# kit_window_shown SEARCH...: a window that xdotool's search finds with SEARCH (--classname
# NAME: under Wine the program's file name, such as wordpad.exe; --name TITLE; each a regular
# expression) is mapped on the display.
kit_window_shown() {
  xdotool search --onlyvisible "$@" >/dev/null 2>&1
}

# kit_process_ended PID
kit_process_ended() {
  ! kill -0 "$1" 2>/dev/null
}

# kit_settled_shot OUT IMPORT_ARGS...: a screenshot (ImageMagick's import with IMPORT_ARGS) in
# OUT, taken again until two shots in a row hold the same pixels: a window that has just been
# shown may still be painting. Gives up after 100 shots.
kit_settled_shot() {
  local out=$1 previous="" current shots=0
  shift
  while [ "$shots" -lt 100 ]; do
    import "$@" "$out" || return 1
    current=$(identify -format '%#' "$out") || return 1
    [ "$current" = "$previous" ] && return 0
    previous=$current
    shots=$((shots + 1))
  done
  echo "bench: the display kept changing; $out is the last of $shots shots" >&2
  return 1
}
