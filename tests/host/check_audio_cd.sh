#!/bin/sh
# Judges on Linux the audio CD that `orbx-host audio` made of make_audio_wavs.sh's files:
# cd-info's track list of the CUE sheet, bchunk's track files against the samples sox decodes
# from each WAV file (the mono one on both channels), and, when given, the medium image of the
# CD-RW the same tracks were written to against the BIN. Arguments: the folder, the sheet's
# name in it, and the medium image or nothing. Exit 77 (skipped) without the tools.
dir="$1"; sheet="$dir/$2"; medium="${3:-}"
for tool in cd-info bchunk sox cmp; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool not found: skipped"; exit 77; }
done
. "$(dirname "$0")/../support/judges.sh"
[ -f "$sheet" ] || { echo "no $sheet: the Wine half did not write it"; exit 1; }
bin="${sheet%.cue}.bin"
bad=0
fail() { echo "FAIL: $*"; bad=1; }
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

# Tracks of 300 blocks (1 s padded to the 4 s a track lasts at least), 398 (5.3 s) and 338
# (4.5 s), each after the 2 s of pause the creator puts between tracks.
cd_info --no-device-info --no-cddb --cue-file "$sheet" > "$work/cdinfo" || fail "cd-info refused $sheet"
sed -n 's/^ *\([0-9][0-9]*\): [0-9:]*  *0*\([0-9][0-9]*\) \([a-z]*\) .* \([a-z]*\) *$/\1 \2 \3 \4/p; s/^170: [0-9:]*  *0*\([0-9][0-9]*\) leadout.*/leadout \1/p' \
  "$work/cdinfo" > "$work/tracks"
printf '1 0 audio no\n2 450 audio no\n3 998 audio no\nleadout 1336\n' | cmp -s - "$work/tracks" ||
  { fail "cd-info lists other tracks:"; cat "$work/cdinfo"; }

# Each track file holds its WAV file's samples, then zeros to its end.
(cd "$work" && bchunk -w "$bin" "$sheet" t >/dev/null) || fail "bchunk refused $sheet"
n=1
for row in "one 300" "two 398" "three 338"; do
  set -- $row
  track="$work/t0$n.wav"
  if [ ! -f "$track" ]; then
    fail "bchunk made no track $n"
  else
    sox "$dir/$1.wav" -t raw -c 2 - > "$work/$1.raw"
    size=$(wc -c < "$work/$1.raw")
    [ "$(wc -c < "$track")" = $((44 + $2 * 2352)) ] || fail "track $n is not $2 blocks"
    tail -c +45 "$track" | head -c "$size" | cmp -s - "$work/$1.raw" || fail "track $n does not hold $1.wav's samples"
    [ "$(tail -c +$((45 + size)) "$track" | tr -d '\000' | wc -c)" = 0 ] || fail "track $n holds more than zeros after its samples"
  fi
  n=$((n + 1))
done

if [ -n "$medium" ]; then
  [ -f "$medium" ] || fail "no medium image $medium"
  [ -f "$medium" ] && { cmp "$medium" "$bin" || fail "the CD-RW's medium image differs from the BIN"; }
fi
[ $bad = 0 ] && echo "audio CD: cd-info, bchunk, sox and cmp agree with the WAV files"
judges_end $bad
