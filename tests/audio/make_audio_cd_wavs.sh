#!/bin/sh
# The three WAV files of the audio CD pair, made by sox: 16-bit stereo at 44,100 Hz of 1 s
# (shorter than a track may be), 5.3 s and 4.5 s (each ending inside a block).
set -e
sox="$1"; dir="$2"
mkdir -p "$dir"
"$sox" -n -r 44100 -c 2 -b 16 "$dir/seg1.wav" synth 1 sine 440 gain -3
"$sox" -n -r 44100 -c 2 -b 16 "$dir/seg2.wav" synth 5.3 sine 1000 sine 300 gain -3
"$sox" -n -r 44100 -c 2 -b 16 "$dir/seg3.wav" synth 4.5 pinknoise gain -6
