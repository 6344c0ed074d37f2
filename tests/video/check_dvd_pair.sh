#!/bin/sh
# The Linux half of the DVD-video pair: check_dvd_pair.sh TOOL DIR judges DIR/dvd.iso (one
# title of one chapter) and DIR/dvd2.iso (one title of two chapters), both of ffmpeg's 16:9
# PAL DVD streams, with one tool: lsdvd (the navigation), isoinfo (the files' sectors) or
# udfinfo (the UDF volume). Exits 77 when the tool or the images are missing.
. "$(dirname "$0")/../support/judges.sh"
tool=$1
dir=$2
if ! command -v "$tool" >/dev/null 2>&1; then
  echo "skip: $tool is not installed"
  exit 77
fi
if [ ! -s "$dir/dvd.iso" ] || [ ! -s "$dir/dvd2.iso" ]; then
  echo "skip: no images in $dir (the Wine half had no ffmpeg streams)"
  exit 77
fi
fail=0
expect() { # text, what
  if ! printf '%s\n' "$out" | grep -qF -- "$1"; then
    echo "FAIL: $2: no \"$1\" in the output of $tool"
    fail=1
  fi
}
expect_line() { # whole line, what
  if ! printf '%s\n' "$out" | grep -qxF -- "$1"; then
    echo "FAIL: $2: no line \"$1\" from $tool"
    fail=1
  fi
}
case $tool in
lsdvd)
  for pair in "dvd.iso 1" "dvd2.iso 2"; do
    set -- $pair
    out=$(lsdvd -x "$dir/$1" 2>&1) || { echo "FAIL: lsdvd -x $1"; printf '%s\n' "$out"; fail=1; continue; }
    expect "Disc Title: DVDVIDEO" "$1"
    expect "Format: PAL, Aspect ratio: 16/9, Width: 720, Height: 576" "$1"
    expect "108080" "$1: the palette"
    titles=$(printf '%s\n' "$out" | grep -c '^Title: ')
    [ "$titles" = 1 ] || { echo "FAIL: $1: $titles titles"; fail=1; }
    expect "Chapters: 0$2" "$1"
  done
  ;;
isoinfo)
  # "NAME EXTENT" of each file in /VIDEO_TS/ of the one-source image.
  out=$(isoinfo -l -i "$dir/dvd.iso" | awk '
    /^Directory listing of / { inside = ($4 == "/VIDEO_TS/"); next }
    inside && /^-/ {
      line = $0
      sub(/^[^[]*\[ */, "", line); split(line, extent, " ")
      name = line; sub(/^[^]]*\] */, "", name); sub(/;.*/, "", name)
      print name, extent[1]
    }')
  for at in "VIDEO_TS.IFO 300" "VIDEO_TS.BUP 304" "VTS_01_0.IFO 308"; do
    expect_line "$at" "dvd.iso"
  done
  out=$(isoinfo -l -i "$dir/dvd.iso" 2>&1)
  expect "AUDIO_TS" "dvd.iso"
  ;;
udfinfo)
  for iso in dvd.iso dvd2.iso; do
    out=$(udfinfo "$dir/$iso" 2>&1) || { echo "FAIL: udfinfo $iso"; printf '%s\n' "$out"; fail=1; continue; }
    expect "label=DVDVIDEO" "$iso"
  done
  ;;
*)
  echo "usage: check_dvd_pair.sh lsdvd|isoinfo|udfinfo DIR"
  exit 2
  ;;
esac
[ $fail = 0 ] && echo "$tool: both images as expected"
judges_end $fail
