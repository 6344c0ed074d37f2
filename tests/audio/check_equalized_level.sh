#!/bin/sh
# Judges on Linux what the equaliser stream at preset 1 made of sox's -3 dBFS sine: its RMS
# lies 6.02 dB (half the amplitude) below the input's. Exit 77 (skipped) without sox or the
# files.
dir="$1"
command -v sox >/dev/null 2>&1 || { echo "sox not found: skipped"; exit 77; }
[ -f "$dir/sine_m3.raw" ] || { echo "no $dir/sine_m3.raw (sox missing at configure time): skipped"; exit 77; }
. "$(dirname "$0")/../support/judges.sh"
out="$dir/sine_m3.equalized.raw"
[ -f "$out" ] || { echo "nothing written"; exit 1; }
rms() {
  sox -t raw -r 44100 -e signed -b 16 -c 2 -L "$1" -n stats 2>&1 | awk '/^RMS lev dB/ { print $4 }'
}
before=$(rms "$dir/sine_m3.raw")
after=$(rms "$out")
if awk -v b="$before" -v a="$after" 'BEGIN { d = b - a; exit !(b != "" && a != "" && d >= 6.01 && d <= 6.03) }'; then
  echo "RMS lev dB $before -> $after"
else
  echo "RMS lev dB '$before' -> '$after': not 6.02 (+-0.01) lower"; exit 1
fi
judges_end 0
