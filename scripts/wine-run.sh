#!/usr/bin/env bash
# Runs a Windows program under Wine with the build's own throw-away prefix.
# The prefix sits in the build tree (beside bin/, where every program lands), so tests that
# write machine-wide keys or files never touch anything outside it.
set -e
if [ -z "${WINEPREFIX:-}" ]; then
  exe_dir=$(cd "$(dirname "$1")" && pwd)
  export WINEPREFIX="$(dirname "$exe_dir")/wineprefix"
fi
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
mkdir -p "$WINEPREFIX"
(
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    WINEARCH=win32 wineboot -i >/dev/null 2>&1 </dev/null
  fi
  # A server that outlives each test process makes the next start fast. Wine's background
  # services are started here, away from our caller's pipes: a service that inherited the
  # pipe of a test runner would keep the runner waiting for the end of output.
  if wineserver -p300 >/dev/null 2>&1 </dev/null; then
    wineboot >/dev/null 2>&1 </dev/null
  fi
) 9>"$WINEPREFIX.lock"
exec wine "$@"
