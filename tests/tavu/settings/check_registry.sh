#!/bin/sh
# Reads the values that the registry store wrote with Wine's own reg tool, independently of
# the library. Exit 77 (skipped) when wine is not installed.
if ! command -v wine >/dev/null 2>&1; then
  echo "wine not found: the registry check needs it"
  exit 77
fi
export WINEPREFIX="${WINEPREFIX:-$1}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
fail=0
expect() {
  line=$(wine reg query 'HKCU\Software\T' /v "$1" </dev/null 2>/dev/null | tr -d '\r' | grep -w "$1")
  set -- "$1" "$2" "$3" $line
  if [ "$5" != "$2" ] || [ "$6" != "$3" ]; then echo "$1: got '$5 $6', expected '$2 $3'"; fail=1; fi
}
expect Count REG_DWORD 0x2a
expect Ratio REG_BINARY 000000000000E03F
wine reg delete 'HKCU\Software\T' /f </dev/null >/dev/null 2>&1
exit $fail
