#!/bin/sh
# Raw CD audio made by sox for the normalising pair: a 1 kHz sine at -3 and at -20 dBFS.
set -e
sox="$1"; dir="$2"
mkdir -p "$dir"
raw="-t raw -r 44100 -e signed -b 16 -c 2 -L"
"$sox" -n $raw "$dir/sine_m3.raw" synth 3 sine 1000 gain -3
"$sox" -n $raw "$dir/sine_m20.raw" synth 3 sine 1000 gain -20
