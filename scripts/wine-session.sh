# Sourced, not run. One Wine session for Windows tests and demos:
#   source scripts/wine-session.sh; wine_session_start; ...; wine_session_stop
# It keeps a private prefix (QLET_WINEPREFIX, default build/wineprefix) with Wine's own
# fonts in C:\windows\Fonts and font smoothing off, an Xvfb display for the windows, and a
# persistent wineserver so that each test does not pay Wine's start-up.
#
# No 'set -euo pipefail' here: the file runs in the caller's shell, whose options are the
# caller's business. Instead every step is checked: wine_session_start returns non-zero, with
# the failed step's output on stderr and the session stopped again, when any step fails, and
# marks the prefix ready only once all of its preparation succeeded.

QLET_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
QLET_WINE64=${QLET_WINE64:-/usr/lib/wine/wine64}
QLET_WINESERVER=${QLET_WINESERVER:-/usr/lib/wine/wineserver}

# _qlet_wine_step WHAT COMMAND...: runs one step with its output kept aside (in a file, not
# a pipe: Wine's system processes started by the step keep its output open after it returns).
# On failure prints WHAT, the exit status and that output on stderr.
_qlet_wine_step() {
  local what=$1 log status=0
  shift
  log=$(mktemp "${TMPDIR:-/tmp}/qlet-wine-step.XXXXXX") || return 1
  "$@" </dev/null >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "wine-session: $what failed (exit status $status):" >&2
    cat "$log" >&2
  fi
  rm -f "$log"
  return "$status"
}

# Makes the prefix and marks it ready (.qlet-prefix-ready) only when every step succeeded; a
# prefix left unmarked is prepared again by the next session.
_qlet_prepare_prefix() {
  echo "wine-session: preparing $WINEPREFIX"
  mkdir -p "$WINEPREFIX" || return 1
  _qlet_wine_step "wineboot" "$QLET_WINE64" wineboot -i || return 1
  _qlet_wine_step "wineserver -w after wineboot" "$QLET_WINESERVER" -w || return 1
  if [ ! -d "$WINEPREFIX/drive_c/windows" ]; then
    echo "wine-session: wineboot succeeded but left no drive_c/windows in $WINEPREFIX" >&2
    return 1
  fi
  # wineboot does not install Wine's own fonts when 32-bit Wine is missing.
  local fonts="$WINEPREFIX/drive_c/windows/Fonts"
  if ! { mkdir -p "$fonts" && cp /usr/share/wine/fonts/* "$fonts/"; }; then
    echo "wine-session: copying Wine's fonts from /usr/share/wine/fonts (package fonts-wine) failed" >&2
    return 1
  fi
  _qlet_wine_step "reg add FontSmoothing" \
    "$QLET_WINE64" reg add 'HKCU\Control Panel\Desktop' /v FontSmoothing /t REG_SZ /d 0 /f || return 1
  _qlet_wine_step "reg add ShowCrashDialog" \
    "$QLET_WINE64" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f || return 1
  _qlet_wine_step "wineserver -w after the registry writes" "$QLET_WINESERVER" -w || return 1
  touch "$WINEPREFIX/.qlet-prefix-ready"
}

wine_session_start() {
  export WINEPREFIX=${QLET_WINEPREFIX:-$QLET_ROOT/build/wineprefix}
  export WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all}
  # No Mono or Gecko prompts: the programs need neither.
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

  # Several sessions may start at once (developers, helpers, CI): try displays until one
  # Xvfb holds its socket.
  # Xvfb's output goes to a file that is shown when no display can be had.
  local n=90 tries xvfb_log
  xvfb_log=$(mktemp "${TMPDIR:-/tmp}/qlet-xvfb.XXXXXX") || return 1
  while :; do
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$xvfb_log" 2>&1 &
    QLET_XVFB_PID=$!
    tries=0
    while kill -0 "$QLET_XVFB_PID" 2>/dev/null && [ ! -e "/tmp/.X11-unix/X$n" ] && [ $tries -lt 100 ]; do
      tries=$((tries + 1))
      sleep 0.1
    done
    if kill -0 "$QLET_XVFB_PID" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then break; fi
    kill "$QLET_XVFB_PID" 2>/dev/null || true
    QLET_XVFB_PID=
    n=$((n + 1))
    if [ $n -gt 150 ]; then
      echo "wine-session: no Xvfb display could be started; the last attempt said:" >&2
      cat "$xvfb_log" >&2
      rm -f "$xvfb_log"
      return 1
    fi
  done
  rm -f "$xvfb_log"  # the running Xvfb keeps writing to it, unseen
  export DISPLAY=":$n"

  if [ ! -f "$WINEPREFIX/.qlet-prefix-ready" ] && ! _qlet_prepare_prefix; then
    echo "wine-session: $WINEPREFIX is not ready; the next session prepares it again" >&2
    wine_session_stop
    return 1
  fi
  # A persistent server; status 2 means one already runs for this prefix, which serves too.
  local status=0
  "$QLET_WINESERVER" -p || status=$?
  if [ "$status" -ne 0 ] && [ "$status" -ne 2 ]; then
    echo "wine-session: wineserver -p failed (exit status $status)" >&2
    wine_session_stop
    return 1
  fi
  # Start Wine's system processes now, away from the caller's output: started by the first
  # test instead, they would inherit its pipes and keep ctest waiting for them to close.
  if ! _qlet_wine_step "starting Wine (cmd /c exit)" "$QLET_WINE64" cmd /c exit; then
    wine_session_stop
    return 1
  fi
  export QLET_WINE_SESSION=1
}

# wine_set_dpi DPI: runs the session's desktop at DPI (96 = 100 %, 120 = 125 %, 144 = 150 %),
# as Windows' display settings do, through both LogPixels values; programs started afterwards
# draw at that scale. The value stays in the prefix: a test that changes it sets it back.
wine_set_dpi() {
  local dpi=$1
  case "$dpi" in '' | *[!0-9]*) echo "wine-session: wine_set_dpi needs a number, not '$dpi'" >&2; return 1 ;; esac
  _qlet_wine_step "reg add LogPixels (machine)" "$QLET_WINE64" reg add \
    'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' /v LogPixels /t REG_DWORD /d "$dpi" /f ||
    return 1
  _qlet_wine_step "reg add LogPixels (user)" "$QLET_WINE64" reg add \
    'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f
}

wine_session_stop() {
  if [ -n "${WINEPREFIX:-}" ]; then
    "$QLET_WINESERVER" -k 2>/dev/null || true
  fi
  if [ -n "${QLET_XVFB_PID:-}" ]; then
    kill "$QLET_XVFB_PID" 2>/dev/null || true
    wait "$QLET_XVFB_PID" 2>/dev/null || true
    QLET_XVFB_PID=
  fi
  unset QLET_WINE_SESSION
}
