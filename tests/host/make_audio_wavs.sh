#!/bin/sh
# The folder of the host's audio CD tests: the demo scenario (its recorder F: holds a blank
# CD-RW) and three WAV files made by sox, each ending inside a block: 1 s of 16-bit stereo
# (shorter than a track may be), 5.3 s of 16-bit stereo and 4.5 s of 16-bit mono, which the
# library spreads over both channels. Arguments: the folder (made anew), demo.ini and the
# reader's image.
set -eu
dir="$1"; ini="$2"; iso="$3"
rm -rf "$dir"
mkdir -p "$dir"
cp "$ini" "$iso" "$dir/"
sox -n -r 44100 -c 2 -b 16 "$dir/one.wav" synth 1 sine 440 gain -3
sox -n -r 44100 -c 2 -b 16 "$dir/two.wav" synth 5.3 sine 1000 sine 300 gain -3
sox -n -r 44100 -c 1 -b 16 "$dir/three.wav" synth 4.5 pinknoise gain -6
