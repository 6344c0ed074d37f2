#!/bin/sh
# Judges on Linux the audio CD that `orbx-host audio` made of make_audio_rates.sh's tones of
# the rates the conversion takes: bchunk cuts the BIN into its tracks, and each track's sound
# is held against sox's own conversion of the same file to CD audio. The sound must last
# exactly as many frames as sox's (it ends at the last frame that is not 0: no sample of the
# tones is); each channel's tone must have sox's frequency within 0.5 % (by its crossings of
# its mean: at most one crossing in the 500 of the lower tone's second is lost at its ends,
# 0.2 %), its level (the RMS around the mean) sox's within 0.3 dB (linear interpolation of
# 750 Hz from 8 kHz loses 0.25 dB, where sox's filter loses nothing), and its offset (the
# mean) sox's within 0.5 % of full scale (an 8-bit sample's step is 0.4 %). Arguments: the
# folder. Exit 77 (skipped) without the tools.
dir="$1"; sheet="$dir/rates.cue"; bin="$dir/rates.bin"
for tool in bchunk sox od; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool not found: skipped"; exit 77; }
done
. "$(dirname "$0")/../support/judges.sh"
[ -f "$sheet" ] && [ -f "$bin" ] || { echo "no $sheet over its BIN: the Wine half did not make them"; exit 1; }
bad=0
fail() { echo "FAIL: $*"; bad=1; }
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

(cd "$work" && bchunk -w "$bin" "$sheet" t >/dev/null) || fail "bchunk refused $sheet"

# measure RAW: "frames meanL rmsL hzL meanR rmsR hzR" of CD audio up to its last frame that is
# not 0, values in full scale, the RMS around the mean and the frequency by the rising
# crossings of the mean.
measure() {
  od -An -v -td2 -w4 "$1" | awk '
    { k++; l[k] = $1 / 32768; r[k] = $2 / 32768; if ($1 != 0 || $2 != 0) n = k }
    END {
      if (n == 0) { print 0; exit }
      for (i = 1; i <= n; i++) { sl += l[i]; sr += r[i] }
      ml = sl / n; mr = sr / n
      for (i = 1; i <= n; i++) {
        ql += (l[i] - ml) ^ 2; qr += (r[i] - mr) ^ 2
        if (i > 1 && l[i - 1] < ml && l[i] >= ml) cl++
        if (i > 1 && r[i - 1] < mr && r[i] >= mr) cr++
      }
      printf "%d %.6f %.6f %.2f %.6f %.6f %.2f\n", n, ml, sqrt(ql / n), cl * 44100 / n, mr, sqrt(qr / n), cr * 44100 / n
    }'
}

n=0
while IFS= read -r wav; do
  n=$((n + 1))
  name=$(basename "$wav" .wav)
  track="$work/t$(printf %02d $n).wav"
  [ -f "$track" ] || { fail "$name: bchunk made no track $n"; continue; }
  # The track's bytes after bchunk's WAV header.
  tail -c +45 "$track" > "$work/ours.raw"
  sox -D "$wav" -t raw -r 44100 -e signed -b 16 -c 2 -L "$work/sox.raw"
  ours=$(measure "$work/ours.raw")
  theirs=$(measure "$work/sox.raw")
  echo "$name: ours $ours; sox $theirs"
  awk -v name="$name" -v a="$ours" -v b="$theirs" 'BEGIN {
    split(a, o, " "); split(b, s, " "); ok = 1
    if (o[1] != s[1]) { print "FAIL: " name ": " o[1] " frames, sox makes " s[1]; ok = 0 }
    for (c = 0; c < 2; c++) {
      side = c ? "right" : "left"
      m = 2 + 3 * c
      if (o[m] - s[m] > 0.005 || s[m] - o[m] > 0.005) { print "FAIL: " name ": " side " offset " o[m] ", sox " s[m]; ok = 0 }
      db = (o[m + 1] > 0 && s[m + 1] > 0) ? 20 * log(o[m + 1] / s[m + 1]) / log(10) : 99
      if (db > 0.3 || db < -0.3) { print "FAIL: " name ": " side " level " db " dB from sox'"'"'s"; ok = 0 }
      if (o[m + 2] > s[m + 2] * 1.005 || o[m + 2] < s[m + 2] * 0.995) { print "FAIL: " name ": " side " tone " o[m + 2] " Hz, sox " s[m + 2]; ok = 0 }
    }
    exit !ok }' || bad=1
done < "$dir/in-range.list"
[ -f "$work/t$(printf %02d $((n + 1))).wav" ] && fail "the CD holds more than the $n tracks of the list"
[ $bad = 0 ] && echo "audio CD of $n formats: each track as long as sox's conversion, its tones' frequency, level and offset within the tolerances"
judges_end $bad
