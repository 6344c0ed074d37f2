#!/bin/sh
# Authors a small PAL DVD-video folder and places it in an ISO image the way genisoimage's
# DVD-video option does, both on Linux at build time: ffmpeg makes two DVD streams of test
# pictures and tone, dvdauthor makes one title set of each and the video manager.
# Usage: make_dvd_folder.sh <ffmpeg> <dvdauthor> <genisoimage> <work folder>
set -eu
ffmpeg=$1; dvdauthor=$2; genisoimage=$3; work=$4
rm -rf "$work"
mkdir -p "$work"
for seconds in 2 1; do
  "$ffmpeg" -loglevel error -y -f lavfi -i testsrc=size=720x576:rate=25 \
    -f lavfi -i sine=frequency=440:sample_rate=48000 -t $seconds -target pal-dvd "$work/src$seconds.mpg"
done
export VIDEO_FORMAT=PAL
log="$work/dvdauthor.log"
{ "$dvdauthor" -o "$work/d" -t "$work/src2.mpg" &&
  "$dvdauthor" -o "$work/d" -t "$work/src1.mpg" &&
  "$dvdauthor" -o "$work/d" -T; } > "$log" 2>&1 || { cat "$log"; exit 1; }
"$genisoimage" -quiet -dvd-video -o "$work/dvd.iso" "$work/d"
