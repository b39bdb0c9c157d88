# Sourced by the bench scripts: Tesseract's reading of a folder of pictures, scored as the tool's
# is (bench/tesseract-score.py). Each picture is scaled 3x, which suits Tesseract better, and
# read with --psm 6 (one block of text).
#
# tesseract_read CORPUS OUT: reads every CORPUS/NAME.png into OUT/NAME.txt and prints the scores
# per class with the time taken. Installs tesseract-ocr and imagemagick when missing (as root).
# Returns non-zero, with Tesseract's output, when a reading fails.
tesseract_read() {
  local corpus=$1 out=$2 picture name start
  if ! command -v tesseract >/dev/null || ! command -v convert >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q tesseract-ocr imagemagick >/dev/null ||
      { DEBIAN_FRONTEND=noninteractive apt-get update -q >/dev/null &&
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q tesseract-ocr imagemagick >/dev/null; } ||
      return 1
  fi
  mkdir -p "$out" || return 1
  start=$(date +%s.%N)
  for picture in "$corpus"/*.png; do
    name=$(basename "$picture" .png)
    convert "$picture" -scale 300% "$out/$name.png" || return 1
    if ! tesseract "$out/$name.png" "$out/$name" --psm 6 >"$out/$name.log" 2>&1; then
      cat "$out/$name.log" >&2
      return 1
    fi
  done
  bench/tesseract-score.py "$corpus" "$out" "$start" "$(date +%s.%N)"
}
