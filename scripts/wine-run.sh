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
# Wine keeps its recycle bin in the XDG trash: tests that delete undoably must fill a trash of
# their own, not the user's.
export XDG_DATA_HOME="$WINEPREFIX/xdg-data"
# No Mono or Gecko prompts, and no debugger: a crashing test must end, not wait on a dialog.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winedbg.exe=d}
# A test may add overrides of its own (a list without ";" passes through CTest unharmed).
if [ -n "${ORBX_EXTRA_DLLOVERRIDES:-}" ]; then
  export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;$ORBX_EXTRA_DLLOVERRIDES"
fi
mkdir -p "$WINEPREFIX"
(
  flock 9
  # Wine's processes must not inherit the lock (fd 9), or the server would hold it for its
  # whole life; nor our caller's pipes: a service that inherited the pipe of a test runner
  # would keep the runner waiting for the end of output.
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    WINEARCH=win32 wineboot -i >/dev/null 2>&1 </dev/null 9>&-
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
      >/dev/null 2>&1 </dev/null 9>&- || true
  fi
  # A server that outlives each test process makes the next start fast.
  if wineserver -p300 >/dev/null 2>&1 </dev/null 9>&-; then
    wineboot >/dev/null 2>&1 </dev/null 9>&-
  fi
) 9>"$WINEPREFIX.lock"
# Ctrl+C reaches Wine, which hands it to the program as the console's Ctrl+C; this script
# waits for the program's end and gives its exit code (130 when Ctrl+C stopped it). The trap
# runs a command, so that Wine inherits Ctrl+C's own action: an empty one would be inherited
# as an ignored signal, and Wine would never see it.
trap : INT
trap 'exit 143' TERM
set +e
if [ -p /dev/stdout ] || [ -p /dev/stderr ]; then
  # Into a pipe, the program's output goes through files of our own, handed on at its end: a
  # process that Wine starts on the program's behalf and keeps for the server's whole life
  # (the desktop's explorer.exe, started by the first program that needs a window) inherits
  # the program's standard handles, and the reader of a pipe (a test runner) waits for the
  # end of a pipe that such a process holds, long after the program ended.
  out=$(mktemp); err=$(mktemp)
  hand_on() { cat "$out"; cat "$err" >&2; rm -f "$out" "$err"; }
  trap hand_on EXIT
  wine "$@" >"$out" 2>"$err"
else
  # A terminal or a file: the output passes as it comes, progress included.
  wine "$@"
fi
exit $?
