#!/bin/sh
# WAV files made by sox for the CD-audio conversion pair: a 1 kHz tone of two seconds at
# four rates, widths and channel counts.
set -e
sox="$1"; dir="$2"
mkdir -p "$dir"
tone="synth 2 sine 1000"
"$sox" -n -r 22050 -c 1 -b 16 "$dir/s16_22050_mono.wav" $tone
"$sox" -n -r 11025 -c 2 -b 8 "$dir/u8_11025_stereo.wav" $tone
"$sox" -n -r 32000 -c 1 -b 24 "$dir/s24_32000_mono.wav" $tone
"$sox" -n -r 44100 -c 2 -b 16 "$dir/s16_44100_stereo.wav" $tone
