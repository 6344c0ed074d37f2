#!/bin/sh
# `orbx-host image` and `extract` into file systems that take no output: a tmpfs of 1 MiB for
# an image of over 3 MiB, and a read-only tmpfs. Each command must end with exit code 1 and
# the file error's cause in its last line ("the disk is full", "access is denied"), never
# print the output's size as written, and leave nothing in the folder. Mounting needs root (CI
# runs as root); elsewhere the test skips.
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
mkdir -p "$work/read-only"
if ! mount -t tmpfs -o size=1m orbx-host-full-disk "$work/small"; then
  echo "SKIP: no tmpfs can be mounted here"
  exit 77
fi
if ! mount -t tmpfs -o ro orbx-host-read-only "$work/read-only"; then
  umount "$work/small"
  echo "SKIP: no read-only tmpfs can be mounted here"
  exit 77
fi
trap 'umount "$work/small" "$work/read-only"' EXIT
fail=0
# refused <what> <folder> <output> <cause> <orbx-host's arguments>
refused() {
  what="$1"; folder="$2"; output="$3"; cause="$4"; shift 4
  "$run" "$exe" "$@" > "$work/raw" 2>&1
  code=$?
  tr -d '\r' < "$work/raw" > "$work/said"
  echo "$what: exit $code"
  sed 's/^/    /' "$work/said"
  [ "$code" = 1 ] || { echo "FAIL: $what: exit code $code, expected 1"; fail=1; }
  last=$(grep -v '^ *$' "$work/said" | tail -n 1)
  echo "$last" | grep -Eq "^orbx-host: cannot write .*$output: $cause\$" \
    || { echo "FAIL: $what: the last line does not give the cause: $last"; fail=1; }
  if grep -Eq "$output: [0-9]+ bytes" "$work/said"; then
    echo "FAIL: $what: the output is reported as written"
    fail=1
  fi
  left=$(ls -A "$folder")
  [ -z "$left" ] || { echo "FAIL: $what: the failed command left files behind: $left"; fail=1; }
}
refused "an image onto a full disk" "$work/small" 'out\.iso' "the disk is full" image "$work/tree" "$work/small/out.iso"
refused "an image into a read-only folder" "$work/read-only" 'out\.iso' "access is denied" \
  image "$work/tree" "$work/read-only/out.iso"
"$run" "$exe" image "$work/tree" "$work/source.iso" > /dev/null 2>&1 || { echo "FAIL: no image to extract from"; fail=1; }
refused "a file extracted onto a full disk" "$work/small" 'two\.bin' "the disk is full" \
  extract "$work/source.iso" sub/two.bin "$work/small/two.bin"
refused "a file extracted into a read-only folder" "$work/read-only" 'two\.bin' "access is denied" \
  extract "$work/source.iso" sub/two.bin "$work/read-only/two.bin"
exit $fail
