#!/bin/sh
# cdxa2mpeg unwraps the track file that video_tests wrote; its MPEG stream must equal the
# payload that the library read from the same file, and the stream the file was made of.
# Usage: check_cdxa.sh <folder with pal-vcd.dat and pal-vcd.payload> <pal-vcd.mpg>
dir=$1
mpg=$2
if ! command -v cdxa2mpeg >/dev/null 2>&1; then
  echo "cdxa2mpeg not installed (scripts/setup.sh installs vcdimager): skipped"
  exit 77
fi
if [ ! -f "$dir/pal-vcd.dat" ] || [ ! -f "$dir/pal-vcd.payload" ]; then
  echo "no track file from video_tests (ffmpeg missing at build time?): skipped"
  exit 77
fi
out="$dir/pal-vcd.cdxa2mpeg.mpg"
rm -f "$out"
cdxa2mpeg "$dir/pal-vcd.dat" "$out" || exit 1
cmp "$out" "$dir/pal-vcd.payload" || exit 1
cmp "$out" "$mpg" || exit 1
echo "cdxa2mpeg and the library unwrap the track file alike"
