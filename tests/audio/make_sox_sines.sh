#!/bin/sh
# CD audio made by sox for the normalising pairs: a 1 kHz sine at -3 and at -20 dBFS, raw and as
# WAV files.
set -e
sox="$1"; dir="$2"
mkdir -p "$dir"
raw="-t raw -r 44100 -e signed -b 16 -c 2 -L"
"$sox" -n $raw "$dir/sine_m3.raw" synth 3 sine 1000 gain -3
"$sox" -n $raw "$dir/sine_m20.raw" synth 3 sine 1000 gain -20
# The same sines as WAV files for the CD-audio chain, and one second of a sine.
"$sox" -n -r 44100 -c 2 -b 16 "$dir/sine_m3.wav" synth 3 sine 1000 gain -3
"$sox" -n -r 44100 -c 2 -b 16 "$dir/sine_m20.wav" synth 3 sine 1000 gain -20
"$sox" -n -r 44100 -c 2 -b 16 "$dir/one_second.wav" synth 1 sine 440 gain -6
