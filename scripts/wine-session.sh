# Sourced, not run. One Wine session for Windows tests and demos:
#   source scripts/wine-session.sh; wine_session_start; ...; wine_session_stop
# It keeps a private prefix (QLET_WINEPREFIX, default build/wineprefix) with Wine's own
# fonts in C:\windows\Fonts and font smoothing off, an Xvfb display for the windows, and a
# persistent wineserver so that each test does not pay Wine's start-up.

QLET_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
QLET_WINE64=${QLET_WINE64:-/usr/lib/wine/wine64}
QLET_WINESERVER=${QLET_WINESERVER:-/usr/lib/wine/wineserver}

wine_session_start() {
  export WINEPREFIX=${QLET_WINEPREFIX:-$QLET_ROOT/build/wineprefix}
  export WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all}
  # No Mono or Gecko prompts: the programs need neither.
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

  # Several sessions may start at once (developers, helpers, CI): try displays until one
  # Xvfb holds its socket.
  local n=90 tries
  while :; do
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    QLET_XVFB_PID=$!
    tries=0
    while kill -0 "$QLET_XVFB_PID" 2>/dev/null && [ ! -e "/tmp/.X11-unix/X$n" ] && [ $tries -lt 100 ]; do
      tries=$((tries + 1))
      sleep 0.1
    done
    if kill -0 "$QLET_XVFB_PID" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then break; fi
    kill "$QLET_XVFB_PID" 2>/dev/null
    n=$((n + 1))
    if [ $n -gt 150 ]; then
      echo "wine-session: no Xvfb display could be started" >&2
      return 1
    fi
  done
  export DISPLAY=":$n"

  if [ ! -f "$WINEPREFIX/.qlet-prefix-ready" ]; then
    echo "wine-session: preparing $WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    "$QLET_WINE64" wineboot -i >/dev/null 2>&1 || true
    "$QLET_WINESERVER" -w
    # wineboot does not install Wine's own fonts when 32-bit Wine is missing.
    local fonts="$WINEPREFIX/drive_c/windows/Fonts"
    mkdir -p "$fonts"
    cp /usr/share/wine/fonts/* "$fonts/"
    "$QLET_WINE64" reg add 'HKCU\Control Panel\Desktop' /v FontSmoothing /t REG_SZ /d 0 /f >/dev/null 2>&1
    "$QLET_WINE64" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    "$QLET_WINESERVER" -w
    touch "$WINEPREFIX/.qlet-prefix-ready"
  fi
  "$QLET_WINESERVER" -p
  # Start Wine's system processes now, away from the caller's output: started by the first
  # test instead, they would inherit its pipes and keep ctest waiting for them to close.
  "$QLET_WINE64" cmd /c exit </dev/null >/dev/null 2>&1
  export QLET_WINE_SESSION=1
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
