#!/bin/sh
# `orbx-host image` into a file system too small for the image: a tmpfs of 1 MiB for an image
# of over 3 MiB. The command must end with exit code 1 and the file error in its last line,
# never print the image's size as written, and leave nothing in the folder. Mounting needs
# root (CI runs as root); elsewhere the test skips.
# Arguments: wine-run.sh, orbx-host.exe, a work folder (made anew).
set -u
run="$1"; exe="$2"; work="$3"
if [ "$(id -u)" != 0 ]; then
  echo "SKIP: mounting the small tmpfs needs root"
  exit 77
fi
umount "$work/small" 2>/dev/null
rm -rf "$work"
mkdir -p "$work/tree/sub" "$work/small"
head -c 1500000 /dev/urandom > "$work/tree/one.bin"
head -c 1700001 /dev/urandom > "$work/tree/sub/two.bin"
if ! mount -t tmpfs -o size=1m orbx-host-full-disk "$work/small"; then
  echo "SKIP: no tmpfs can be mounted here"
  exit 77
fi
trap 'umount "$work/small"' EXIT
"$run" "$exe" image "$work/tree" "$work/small/out.iso" > "$work/raw" 2>&1
code=$?
tr -d '\r' < "$work/raw" > "$work/said"
cat "$work/said"
fail=0
[ "$code" = 1 ] || { echo "FAIL: exit code $code, expected 1"; fail=1; }
last=$(grep -v '^ *$' "$work/said" | tail -n 1)
echo "$last" | grep -Eq 'cannot write .*out\.iso: .*FileIO Error' \
  || { echo "FAIL: the last line does not name the file error: $last"; fail=1; }
if grep -Eq 'out\.iso: [0-9]+ bytes' "$work/said"; then
  echo "FAIL: the image is reported as written"
  fail=1
fi
left=$(ls -A "$work/small")
[ -z "$left" ] || { echo "FAIL: the failed save left files behind: $left"; fail=1; }
exit $fail
