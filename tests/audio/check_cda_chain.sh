#!/bin/sh
# Judges on Linux what the CD-audio chain made of sox's WAV files: the blocks of one second
# are sox's own decoding followed by 529,200 zero bytes (300 blocks of 2352), the built-in
# normaliser puts both sines at about -24.08 dBFS RMS, tonekit's at target 80 at -20.0.
# Exit 77 (skipped) without sox or the files.
dir="$1"
command -v sox >/dev/null 2>&1 || { echo "sox not found: skipped"; exit 77; }
[ -f "$dir/one_second.wav" ] || { echo "no $dir/one_second.wav (sox missing at configure time): skipped"; exit 77; }
. "$(dirname "$0")/../support/judges.sh"
bad=0
expected="$dir/one_second.expected.raw"
sox "$dir/one_second.wav" -t raw - > "$expected"
head -c 529200 /dev/zero >> "$expected"
if cmp "$expected" "$dir/one_second.blocks.raw"; then
  echo "one_second: blocks equal sox's samples and 529200 zeros"
else
  bad=1
fi
within() {
  out="$1"; low="$2"; high="$3"
  [ -f "$out" ] || { echo "$out: nothing written"; bad=1; return; }
  level=$(sox -t raw -r 44100 -e signed -b 16 -c 2 -L "$out" -n stats 2>&1 | awk '/^RMS lev dB/ { print $4 }')
  if awk -v l="$level" -v a="$low" -v b="$high" 'BEGIN { exit !(l != "" && l >= a && l <= b) }'; then
    echo "$out: RMS lev dB $level"
  else
    echo "$out: RMS lev dB '$level', not within $low .. $high"; bad=1
  fi
}
for name in sine_m3 sine_m20; do
  within "$dir/$name.chain_builtin.raw" -24.10 -24.07
  within "$dir/$name.chain_tonekit.raw" -20.05 -19.95
done
judges_end $bad
