#!/bin/sh
# orbx-host leaves nothing in the temporary folder: the manager makes its temporary file there
# when it starts, and the host deletes it before it ends, whether the command worked or not.
# The program runs with TMP and TEMP set to a folder of the test's own (through cmd, since Wine
# takes them from the prefix's environment, not from ours).
# Arguments: wine-run.sh, orbx-host.exe, the tree to image, a work folder (made anew).
set -u
run="$1"; exe="$2"; tree="$3"; work="$4"
rm -rf "$work"
mkdir -p "$work/temp"
if [ -z "${WINEPREFIX:-}" ]; then
  WINEPREFIX="$(dirname "$(cd "$(dirname "$exe")" && pwd)")/wineprefix"
  export WINEPREFIX
fi
temp=$(winepath -w "$work/temp" 2>/dev/null)
program=$(winepath -w "$exe" 2>/dev/null)
fail=0
# name, expected exit code, the command's arguments
check() {
  name=$1 expected=$2
  shift 2
  "$run" cmd /c "set TMP=$temp&& set TEMP=$temp&& $program $*" > "$work/$name.out" 2>&1
  code=$?
  cat "$work/$name.out"
  [ "$code" = "$expected" ] || { echo "FAIL: $name: exit code $code, expected $expected"; fail=1; }
  left=$(ls -A "$work/temp")
  [ -z "$left" ] || { echo "FAIL: $name: left in the temporary folder: $left"; fail=1; }
  rm -rf "$work/temp"/*
}
check image 0 image "$(winepath -w "$tree")" "$(winepath -w "$work/out.iso")" --joliet
printf 'not an image' > "$work/bad.iso"
check notAnImage 1 ls "$(winepath -w "$work/bad.iso")"
exit $fail
