# Sourced by the replay tests of the drawn corpora (tests/*/read_test.sh): a database of the
# corpus faces built with a given hinting, the readings of whole folders, and the characters
# invented in them (bench/text_score.py).
#
# No 'set -euo pipefail' here: the file runs in the caller's shell.

REPLAY_TESTS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$REPLAY_TESTS/../scripts/fontconfig-file.sh"
source "$REPLAY_TESTS/../bench/qlet-database.sh"

# replay_read QLET WORK NAME HINTSTYLE FOLDER...: builds the database WORK/NAME.Pat of the six
# corpus faces at the size codes 8 and 10 (11 and 13 pixels), the system's fonts drawn
# antialiased with HINTSTYLE and no subpixel order, and reads every picture of the folders into
# WORK/NAME.out ("== PATH ==" before each picture's text). The settings of QLET_EXTRA_INI
# (bench/qlet-database.sh: qlet_extra_settings) are set in the settings file first; a test
# names its own rather than taking the caller's. Returns non-zero, with the output of the
# failed step, when a setting or the build fails.
replay_read() {
  local qlet=$1 work=$2 name=$3 hintstyle=$4
  shift 4
  printf '[Options]\nLanguage=|%%s|%%s|%%s\n\n[Recognition]\n%s\n%s\n' \
    'Include1=DejaVu Sans,DejaVu Sans Mono,DejaVu Serif,Liberation Sans,Liberation Serif,Liberation Mono' \
    'Sizes=8,10' >"$work/$name.Ini"
  qlet_extra_settings "$qlet" "$work/$name.Ini" || return 1
  fontconfig_file "font: antialias=true hinting=true hintstyle=$hintstyle rgba=none" >"$work/$name.conf"
  FONTCONFIG_FILE=$work/$name.conf "$qlet" build --ini "$work/$name.Ini" --db "$work/$name.Pat" \
    >"$work/$name-build.log" 2>&1 || { cat "$work/$name-build.log"; return 1; }
  FONTCONFIG_FILE=$work/$name.conf "$qlet" recognize "$@" --ini "$work/$name.Ini" --db "$work/$name.Pat" \
    >"$work/$name.out"
}

# replay_reading OUT PICTURE: the text read from PICTURE in the batch output OUT.
replay_reading() {
  awk -v header="== $2 ==" '$0 == header { on = 1; next } /^== .* ==$/ { on = 0 } on' "$1"
}

# replay_normalised: stdin with runs of blanks made one, blanks at both ends and empty lines
# dropped, as bench/text_score.py compares a reading with the text drawn (a dialog's reading sets
# its columns apart with many blanks).
replay_normalised() {
  awk '{ gsub(/[ \t]+/, " "); sub(/^ /, ""); sub(/ $/, ""); if (length($0)) print }'
}

# replay_compare OUT PICTURE LISTED [normalised]: the reading of PICTURE in OUT against its
# NAME.txt. A listed picture (LISTED 1) that reads otherwise fails: returns non-zero after saying
# so. An unlisted one is only reported, as readable now or not. With "normalised" both sides are
# compared as replay_normalised gives them.
replay_compare() {
  local out=$1 picture=$2 listed=$3 mode=${4:-} name got want
  name=$(basename "$picture" .png)
  got=$(replay_reading "$out" "$picture")
  want=$(cat "${picture%.png}.txt")
  if [ "$mode" = normalised ]; then
    got=$(replay_normalised <<<"$got")
    want=$(replay_normalised <<<"$want")
  fi
  if [ "$listed" = 1 ]; then
    [ "$got" = "$want" ] && return 0
    echo "FAIL: $name.png read '${got//$'\n'/ / }', drawn '${want//$'\n'/ / }'"
    return 1
  fi
  if [ "$got" = "$want" ]; then
    echo "reads now, list it: $name"
  else
    echo "not read exactly (not listed): $name read '${got//$'\n'/ / }'"
  fi
}

# replay_invented OUT PICTURE...: the characters invented in the readings of the pictures in
# OUT, against each PICTURE's NAME.txt, in total.
replay_invented() {
  python3 "$REPLAY_TESTS/../bench/text_score.py" invented "$@"
}

# replay_bound CLASS BOUND OUT PICTURE...: prints the characters invented in the class's pictures
# and returns non-zero (after saying so) when they are more than BOUND.
replay_bound() {
  local class=$1 bound=$2 out=$3
  shift 3
  local count
  count=$(replay_invented "$out" "$@")
  echo "$class: $count characters invented (at most $bound)"
  if [ "$count" -gt "$bound" ]; then
    echo "FAIL: the $class pictures gave $count invented characters, more than $bound"
    return 1
  fi
}

# replay_classes OUT FOLDER: each picture of FOLDER against its reading in OUT (replay_compare;
# those named in the caller's array `exact` must read exactly), then the characters each class
# invents (a class is the part of a picture's name before its first "-") against the caller's
# variable max_invented_CLASS, which every class must have. Non-zero when anything failed.
replay_classes() {
  local out=$1 folder=$2 failed=0 picture name class bound_name listed
  local -a classes=()
  for picture in "$folder"/*.png; do
    name=$(basename "$picture" .png)
    [[ " ${classes[*]} " == *" ${name%%-*} "* ]] || classes+=("${name%%-*}")
    listed=0
    [[ " ${exact[*]} " == *" $name "* ]] && listed=1
    replay_compare "$out" "$picture" "$listed" || failed=1
  done
  for class in "${classes[@]}"; do
    bound_name=max_invented_$class
    if [ -z "${!bound_name:-}" ]; then
      echo "FAIL: the class $class has no bound of invented characters ($bound_name)"
      failed=1
      continue
    fi
    replay_bound "$class" "${!bound_name}" "$out" "$folder/$class"-*.png || failed=1
  done
  return "$failed"
}
