#!/bin/sh
# Judges on Linux the CUE sheet and BIN that the Wine half of the multi-file pair saved in $1
# from its sheet of one BIN per track: cd-info lists the three tracks at their places with
# track 3's copy permission, and bchunk's track files hold the files' data. Exit 77 (skipped)
# without the tools or the files.
dir="$1"
for tool in cd-info bchunk cmp dd; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool not found: skipped"; exit 77; }
done
[ -f "$dir/saved.cue" ] || { echo "no $dir/saved.cue: skipped"; exit 77; }
. "$(dirname "$0")/../support/judges.sh"
bad=0
fail() { echo "$*"; bad=1; }
work="$dir/judged"
rm -rf "$work"
mkdir -p "$work"

# Track, LSN, type and copy permission; the lead-out's LSN.
cd_info --no-device-info --no-cddb --cue-file "$dir/saved.cue" > "$work/cdinfo" || fail "cd-info refused saved.cue"
sed -n 's/^ *\([0-9][0-9]*\): [0-9:]*  *0*\([0-9][0-9]*\) \([a-z]*\)  *[a-z]*  *\([a-z]*\) .*/\1 \2 \3 \4/p; s/^170: [0-9:]*  *0*\([0-9][0-9]*\) leadout.*/leadout \1/p' \
  "$work/cdinfo" > "$work/tracks"
printf '1 0 data no\n2 450 audio no\n3 925 audio yes\nleadout 1250\n' | cmp -s - "$work/tracks" ||
  { fail "cd-info lists other tracks:"; cat "$work/cdinfo"; }

# bchunk cuts each track from its INDEX 01 to the next track's first index.
(cd "$work" && bchunk -w "$dir/saved.bin" "$dir/saved.cue" t >/dev/null) || fail "bchunk refused saved.cue"
cmp -s "$work/t01.iso" "$dir/multi-1.user" || fail "track 1: bchunk's user data differs from the data track's"
tail -c +45 "$work/t02.wav" | cmp -s - "$dir/multi-2.bin" || fail "track 2: bchunk's samples differ from multi-2.bin"
dd if="$dir/multi-3.bin" bs=2352 skip=75 2>/dev/null > "$work/multi-3.own"
tail -c +45 "$work/t03.wav" | cmp -s - "$work/multi-3.own" || fail "track 3: bchunk's samples differ from multi-3.bin after its pregap"

rm -rf "$work"
[ $bad = 0 ] && echo "multi-file CUE pair: cd-info and bchunk agree with the sheet"
judges_end $bad
