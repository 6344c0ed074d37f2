#!/bin/sh
# Judges on Linux the bytes that orbxWAV.dll delivered for sox's WAV files against sox's own
# raw output of each, sample for sample. Exit 77 (skipped) without sox or the files.
dir="$1"
command -v sox >/dev/null 2>&1 || { echo "sox not found: skipped"; exit 77; }
[ -f "$dir/s16.wav" ] || { echo "no $dir/s16.wav (sox missing at configure time): skipped"; exit 77; }
. "$(dirname "$0")/../support/judges.sh"
bad=0
for name in s16 u8 s24 s32; do
  if [ ! -f "$dir/$name.decoded" ]; then
    echo "$name: nothing decoded"; bad=1; continue
  fi
  if sox "$dir/$name.wav" -t raw - | cmp - "$dir/$name.decoded"; then
    echo "$name: $(wc -c < "$dir/$name.decoded") bytes as sox decodes them"
  else
    bad=1
  fi
done
judges_end $bad
