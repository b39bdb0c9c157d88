# Sourced by the bench scripts: the pattern database of the tool's default settings in a work
# directory, built once and reused while the installed fonts and the settings file stay as they
# were. A fingerprint of both is kept beside it (qlet.Pat.fingerprint); any change builds the
# database again.
#
# qlet_database QLET WORK: copies tools/qlet/qlet.Ini (or the file QLET_INI names: pictures in
# faces that the defaults leave out, such as Wine's Tahoma) to WORK/qlet.Ini (the tool writes the
# defaults of the settings it reads into its settings file), sets the settings of QLET_EXTRA_INI
# in it (qlet_extra_settings) and makes WORK/qlet.Pat; prints
# whether it reused or built it and why. Returns non-zero, with the build's output, when the
# build fails.

# What the database is built from: the settings file, fontconfig's file when one is given, and
# every font file that fontconfig
# lists (as the tool's font system sees them) with its size and modification time.
qlet_database_fingerprint() {
  echo "settings $(sha256sum <"${QLET_INI:-tools/qlet/qlet.Ini}" | cut -d ' ' -f 1)"
  echo "extra settings $(printf '%s' "${QLET_EXTRA_INI:-}" | sha256sum | cut -d ' ' -f 1)"
  # Rendering settings decide the greyscale patterns.
  echo "fontconfig $(sha256sum <"${FONTCONFIG_FILE:-/dev/null}" | cut -d ' ' -f 1)"
  local file
  fc-list --format '%{file}\n' | LC_ALL=C sort -u | while IFS= read -r file; do
    echo "font $(stat -c '%s %Y' "$file") $file"
  done
}

# qlet_extra_settings QLET INI: sets each entry of QLET_EXTRA_INI in the settings file INI
# through the tool's settings store. Entries are SECTION|NAME=VALUE (the path and value of
# 'qlet config set'), one per line or separated by ";":
#   QLET_EXTRA_INI="Recognition|Greyscale=0" bench/other-drawn.sh
# Returns non-zero, with the tool's output, for an entry without "=" or one the tool refuses.
qlet_extra_settings() {
  local qlet=$1 ini=$2 entry log
  local -a entries=()
  IFS=$'\n;' read -r -d '' -a entries <<<"${QLET_EXTRA_INI:-}" || true
  for entry in ${entries[@]+"${entries[@]}"}; do
    [ -n "${entry//[[:space:]]/}" ] || continue
    if [[ $entry != *=* ]]; then
      echo "QLET_EXTRA_INI: '$entry' is not SECTION|NAME=VALUE" >&2
      return 1
    fi
    if ! log=$("$qlet" config --ini "$ini" set "${entry%%=*}" "${entry#*=}" 2>&1); then
      echo "QLET_EXTRA_INI: the tool refused '$entry': $log" >&2
      return 1
    fi
  done
}

qlet_database() {
  local qlet=$1 work=$2
  local ini=$work/qlet.Ini db=$work/qlet.Pat
  local stamp=$db.fingerprint why
  cp "${QLET_INI:-tools/qlet/qlet.Ini}" "$ini"
  qlet_extra_settings "$qlet" "$ini" || return 1
  qlet_database_fingerprint >"$stamp.new"
  if [ -f "$db" ] && [ -f "$stamp" ] && cmp -s "$stamp" "$stamp.new"; then
    echo "=== reusing the pattern database $db (fonts and settings as when it was built)"
    rm "$stamp.new"
    return 0
  fi
  if [ ! -f "$db" ]; then
    why="none yet"
  elif [ ! -f "$stamp" ]; then
    why="no fingerprint beside it"
  elif ! cmp -s <(grep '^settings ' "$stamp") <(grep '^settings ' "$stamp.new"); then
    why="the settings changed"
  else
    why="the fonts changed"
  fi
  echo "=== building the pattern database $db ($why)"
  # No fingerprint while the database is being written: an interrupted build is built again.
  rm -f "$stamp"
  if ! "$qlet" build --ini "$ini" --db "$db" >"$work/db-build.log" 2>&1; then
    cat "$work/db-build.log" >&2
    rm -f "$stamp.new"
    return 1
  fi
  tail -n 1 "$work/db-build.log"
  mv "$stamp.new" "$stamp"
}
