#!/bin/sh
# WAV files made by sox for the decoding pair: four integer PCM files the decoder reads
# (sox writes WAVE_FORMAT_EXTENSIBLE for 24 and 32 bits) and two it refuses.
set -e
sox="$1"; dir="$2"
mkdir -p "$dir"
tone="synth 1 sine 440"
"$sox" -n -r 44100 -c 2 -b 16 "$dir/s16.wav" $tone
"$sox" -n -r 22050 -c 1 -b 8 "$dir/u8.wav" $tone
"$sox" -n -r 48000 -c 2 -b 24 "$dir/s24.wav" $tone
"$sox" -n -r 44100 -c 1 -b 32 "$dir/s32.wav" $tone
"$sox" -n -r 44100 -c 2 -b 32 -e floating-point "$dir/float.wav" $tone
"$sox" -n -r 44100 -c 4 -b 16 "$dir/quad.wav" $tone
