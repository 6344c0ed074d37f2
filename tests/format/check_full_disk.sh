#!/bin/sh
# The full-disk pair: mounts a tmpfs of 1 MiB, runs the Wine half (FullDiskPair of
# format_tests), whose saves of 3 MiB into it must all fail and leave it as they found it, and
# unmounts it again. Mounting needs root (CI runs as root); elsewhere the pair skips.
# Arguments: wine-run.sh, format_tests.exe, the mount folder.
set -u
run="$1"; exe="$2"; dir="$3"
if [ "$(id -u)" != 0 ]; then
  echo "SKIP: mounting the small tmpfs needs root"
  exit 77
fi
mkdir -p "$dir"
if ! mount -t tmpfs -o size=1m orbx-full-disk "$dir"; then
  echo "SKIP: no tmpfs can be mounted here"
  exit 77
fi
trap 'umount "$dir"' EXIT
ORBX_FULL_DISK_DIR="$dir" "$run" "$exe" --gtest_filter='FullDiskPair.*'
code=$?
left=$(ls -A "$dir")
if [ -n "$left" ]; then
  echo "FAIL: the saves left files behind: $left"
  exit 1
fi
exit $code
