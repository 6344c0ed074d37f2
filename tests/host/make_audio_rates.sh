#!/bin/sh
# The tones of the host's table of WAV formats, made by sox: one second at each rate from
# 8 kHz to 192 kHz, mono and stereo, 8, 16, 24 and 32 bits, and one at 99 Hz. Left 500 Hz,
# right 750 Hz (a mono tone is the left one), 0.4 of full scale over an offset of half of it,
# so that no sample is 0 and a track's sound ends where its padding of zeros begins; one
# second, so that every rate makes a whole number of CD frames: 44,100. in-range.list names
# the files of the rates the conversion to CD audio takes (100 to 44,100 Hz), in the order of
# the tracks, out-of-range.list the others. Arguments: the folder (made anew).
set -eu
dir="$1"
rm -rf "$dir"
mkdir -p "$dir"
: > "$dir/in-range.list"
: > "$dir/out-of-range.list"
for rate in 99 8000 11025 16000 22050 32000 44100 48000 88200 96000 192000; do
  list=in-range
  if [ "$rate" -lt 100 ] || [ "$rate" -gt 44100 ]; then list=out-of-range; fi
  for channels in 1 2; do
    tone="sine 500"
    [ "$channels" = 2 ] && tone="sine 500 sine 750"
    # 99 Hz carries no tone of 500 Hz: it is only refused.
    [ "$rate" = 99 ] && tone="sine 20"
    for bits in 8 16 24 32; do
      wav="$dir/r${rate}_c${channels}_b${bits}.wav"
      sox -n -r "$rate" -c "$channels" -b "$bits" "$wav" synth 1 $tone vol 0.4 dcshift 0.5
      echo "$wav" >> "$dir/$list.list"
    done
  done
done
