# Sourced, not run. A fontconfig file for the benches and corpus scripts, which must tell the
# tool (or Wine) how the fonts that drew a picture were rendered instead of taking the machine's
# own settings:
#   source scripts/fontconfig-file.sh
#   fontconfig_file "font: antialias=true hintstyle=hintfull" >"$work/fonts.conf"
#
# No 'set -euo pipefail' here: the file runs in the caller's shell.

# fontconfig_file MATCH...: on stdout, a fontconfig file that includes the system's
# (/etc/fonts/fonts.conf) and then assigns, per MATCH ("TARGET: NAME=VALUE..."), each NAME its
# VALUE for that target; true and false are booleans, any other value a constant (hintslight,
# rgb, lcddefault). A match of one assignment is written on one line, one of several with a
# line per assignment.
fontconfig_file() {
  local match target assignment name value
  local -a assignments edits
  printf '%s\n' '<?xml version="1.0"?>' '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">' \
    '<fontconfig>' '  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>'
  for match in "$@"; do
    target=${match%%:*}
    read -r -a assignments <<<"${match#*:}"
    edits=()
    for assignment in "${assignments[@]}"; do
      name=${assignment%%=*}
      value=${assignment#*=}
      case $value in
        true | false) value="<bool>$value</bool>" ;;
        *) value="<const>$value</const>" ;;
      esac
      edits+=("<edit name=\"$name\" mode=\"assign\">$value</edit>")
    done
    if [ "${#edits[@]}" -eq 1 ]; then
      printf '  <match target="%s">%s</match>\n' "$target" "${edits[0]}"
    else
      printf '  <match target="%s">\n' "$target"
      printf '    %s\n' "${edits[@]}"
      printf '  </match>\n'
    fi
  done
  printf '</fontconfig>\n'
}
