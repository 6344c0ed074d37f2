#!/bin/sh
# Judges on Linux the level of what the built-in normalising stream made of sox's sines:
# whatever the input level, the output's RMS lies at the filter's common level, about
# -24.08 dBFS. Exit 77 (skipped) without sox or the files.
dir="$1"
command -v sox >/dev/null 2>&1 || { echo "sox not found: skipped"; exit 77; }
[ -f "$dir/sine_m3.raw" ] || { echo "no $dir/sine_m3.raw (sox missing at configure time): skipped"; exit 77; }
. "$(dirname "$0")/../support/judges.sh"
bad=0
for name in sine_m3 sine_m20; do
  out="$dir/$name.normalized.raw"
  if [ ! -f "$out" ]; then
    echo "$name: nothing written"; bad=1; continue
  fi
  level=$(sox -t raw -r 44100 -e signed -b 16 -c 2 -L "$out" -n stats 2>&1 | awk '/^RMS lev dB/ { print $4 }')
  if awk -v l="$level" 'BEGIN { exit !(l != "" && l >= -24.10 && l <= -24.07) }'; then
    echo "$name: RMS lev dB $level"
  else
    echo "$name: RMS lev dB '$level', not within -24.10 .. -24.07"; bad=1
  fi
done
judges_end $bad
