#!/bin/sh
# Judges the WAV file that a recorder read from a virtual CD's audio track: soxi must see
# 5,880,000 samples of 44,100 Hz stereo. Usage: check_track_wav.sh <wav file>
command -v soxi >/dev/null 2>&1 || { echo "soxi not installed: skipped"; exit 77; }
. "$(dirname "$0")/../support/judges.sh"
[ -f "$1" ] || { echo "no WAV file written"; exit 1; }
samples=$(soxi -s "$1") rate=$(soxi -r "$1") channels=$(soxi -c "$1")
if [ "$samples" != 5880000 ] || [ "$rate" != 44100 ] || [ "$channels" != 2 ]; then
  echo "soxi: $samples samples, $rate Hz, $channels channels"
  exit 1
fi
echo "soxi agrees: $samples samples, $rate Hz, $channels channels"
judges_end 0
