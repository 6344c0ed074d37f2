#!/bin/sh
# Judges on Linux what the Wine half of the audio CD pair wrote into $1 from sox's WAV files
# in $2: cd-info's track list of img.cue, bchunk's track files against sox's samples, and
# the blocks READ CD read from the written CD-R against img.bin. Exit 77 (skipped) without
# the tools or the files.
dir="$1"
wavs="$2"
for tool in cd-info bchunk sox cmp; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool not found: skipped"; exit 77; }
done
[ -f "$dir/img.cue" ] || { echo "no $dir/img.cue: skipped"; exit 77; }
. "$(dirname "$0")/../support/judges.sh"
bad=0
fail() { echo "$*"; bad=1; }
work="$dir/judged"
rm -rf "$work"
mkdir -p "$work"

# Tracks of 1 s (padded to the 300 blocks of 4 s), 5.3 s (398 blocks) and 4.5 s (338
# blocks); track 2 follows track 1 at once, track 3 after 225 blocks of pause.
cd_info --no-device-info --no-cddb --cue-file "$dir/img.cue" > "$work/cdinfo" || fail "cd-info refused img.cue"
sed -n 's/^ *\([0-9][0-9]*\): [0-9:]*  *0*\([0-9][0-9]*\) \([a-z]*\) .* \([a-z]*\) *$/\1 \2 \3 \4/p; s/^170: [0-9:]*  *0*\([0-9][0-9]*\) leadout.*/leadout \1/p' \
  "$work/cdinfo" > "$work/tracks"
printf '1 0 audio no\n2 300 audio no\n3 923 audio no\nleadout 1261\n' | cmp -s - "$work/tracks" ||
  { fail "cd-info lists other tracks:"; cat "$work/cdinfo"; }

# Each track file holds its segment's samples as sox decodes them, then zeros to its end (the
# padding of the last block and of a short track); bchunk leaves the pause out of both tracks.
(cd "$work" && bchunk -w "$dir/img.bin" "$dir/img.cue" t >/dev/null) || fail "bchunk refused img.cue"
n=1
for blocks in 300 398 338; do
  track="$work/t0$n.wav"
  if [ ! -f "$track" ]; then
    fail "bchunk made no track $n"
  else
    sox "$wavs/seg$n.wav" -t raw - > "$work/seg$n.raw"
    size=$(wc -c < "$work/seg$n.raw")
    [ "$(wc -c < "$track")" = $((44 + blocks * 2352)) ] || fail "track $n is not $blocks blocks"
    tail -c +45 "$track" | head -c "$size" | cmp -s - "$work/seg$n.raw" || fail "track $n does not begin with seg$n.wav's samples"
    [ "$(tail -c +$((45 + size)) "$track" | tr -d '\000' | wc -c)" = 0 ] || fail "track $n holds more than zeros after its samples"
  fi
  n=$((n + 1))
done

# The CD-R holds the image's blocks from track 1 on.
if [ -f "$dir/medium.bin" ]; then
  cmp -s "$dir/medium.bin" "$dir/img.bin" || fail "READ CD of the written CD-R differs from img.bin"
else
  fail "no medium.bin: the CD-R was not read back"
fi

rm -rf "$work"
[ $bad = 0 ] && echo "audio CD pair: cd-info, bchunk, sox and cmp agree with the library"
judges_end $bad
