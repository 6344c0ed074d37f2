#!/bin/sh
# Judges on Linux what the Wine half of the CUE pairs wrote into $1, against the sample
# sheets in $2: cd-info's track list and bchunk's track files for the sheets the library
# read, and the sheets and BINs the library wrote. Exit 77 (skipped) without the tools.
dir="$1"
samples="$2"
for tool in cd-info bchunk cmp xxd; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool not found: skipped"; exit 77; }
done
[ -d "$dir" ] || { echo "no $dir: skipped"; exit 77; }
. "$(dirname "$0")/../support/judges.sh"
bad=0
fail() { echo "$*"; bad=1; }
work="$dir/judged"
rm -rf "$work"
mkdir -p "$work"

# "track lsn" lines and "leadout lsn" as cd-info lists a sheet.
tracklist() {
  cd_info --no-device-info --no-cddb --cue-file "$1" |
    sed -n 's/^ *\([0-9][0-9]*\): [0-9][0-9]:[0-9][0-9]:[0-9][0-9]  0*\([0-9][0-9]*\) \([a-z]*\).*/\1 \2 \3/p' |
    sed 's/^170 \([0-9]*\) leadout/leadout \1/; s/ audio$//; s/ data$//'
}

# bchunk's track files ($4: -w for WAV) equal the tracks the library read: WAV data behind
# its 44 header bytes, mode-1 tracks as their user data.
tracks_equal() { # bin, sheet, name, flags
  (cd "$work" && bchunk $4 "$1" "$2" "$3" >/dev/null) || { fail "bchunk refused $2"; return; }
  for want in "$dir/$3".t*.bin; do
    n=$(echo "$want" | sed 's/.*\.t\([0-9]*\)\.bin$/\1/')
    if [ -f "$work/$3$n.wav" ]; then
      tail -c +45 "$work/$3$n.wav" | cmp -s - "$want" || fail "$3 track $n: bchunk's WAV data differs"
    elif [ -f "$work/$3$n.iso" ]; then
      cmp -s "$work/$3$n.iso" "$want" || fail "$3 track $n: bchunk's ISO track differs"
    else
      fail "$3 track $n: bchunk made no file"
    fi
  done
}

# The sheets the library read.
for sheet in cdda cdda_4_5 isofs-m1 p1; do
  [ -f "$dir/$sheet.lsn" ] || { fail "$sheet: the library wrote no track list"; continue; }
  tracklist "$samples/$sheet.cue" > "$work/$sheet.cdinfo"
  cmp -s "$work/$sheet.cdinfo" "$dir/$sheet.lsn" || { fail "$sheet: cd-info lists"; cat "$work/$sheet.cdinfo"; }
  if [ $sheet = isofs-m1 ]; then flags=""; else flags=-w; fi
  tracks_equal "$samples/$sheet.bin" "$samples/$sheet.cue" "$sheet" "$flags"
done

# The sheets the library wrote.
if [ -f "$dir/in.iso" ]; then
  printf 'FILE "mydisc.bin" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n' | cmp -s - "$dir/out/MyDisc.CUE" ||
    fail "MyDisc.CUE is not the expected sheet"
  (cd "$work" && bchunk "$dir/out/mydisc.bin" "$dir/out/MyDisc.CUE" x >/dev/null) || fail "bchunk refused MyDisc.CUE"
  cmp -s "$work/x01.iso" "$dir/in.iso" || fail "bchunk's x01.iso differs from genisoimage's image"
  [ "$(head -c 16 "$dir/out/mydisc.bin" | xxd -p)" = 00ffffffffffffffffffff0000020001 ] || fail "mydisc.bin does not begin with the sector header of 00:02:00"
  # cd-info looks for the BIN by the sheet's own name with its extension's letter case, so
  # it reads the sheet under a lower-case name beside the BIN.
  cp "$dir/out/MyDisc.CUE" "$work/mydisc.cue"
  ln -s "$dir/out/mydisc.bin" "$work/mydisc.bin"
  cd_info --no-device-info --no-cddb --cue-file "$work/mydisc.cue" | grep -q "^  1: 00:02:00  000000 data" ||
    fail "cd-info does not list '1: 00:02:00  000000 data' for MyDisc.CUE"
else
  echo "no in.iso (genisoimage missing at configure time): the ISO leg is skipped"
fi
cmp -s "$dir/out/isofs.bin" "$samples/isofs-m1.bin" || fail "isofs-m1 saved back differs from isofs-m1.bin"

tail -n +2 "$dir/mixed.cue" > "$work/mixed.lines"
tail -n +2 "$dir/out/mixed-out.cue" | cmp -s - "$work/mixed.lines" || fail "mixed: the sheet written has other lines"
(cd "$work" && bchunk -w "$dir/out/mixed-out.bin" "$dir/out/mixed-out.cue" y >/dev/null) || fail "bchunk refused mixed-out.cue"
(cd "$work" && bchunk -w "$dir/mixed.bin" "$dir/mixed.cue" z >/dev/null) || fail "bchunk refused mixed.cue"
[ "$(wc -c < "$work/y01.iso")" = 27648000 ] || fail "mixed: y01.iso is not 27,648,000 bytes"
[ "$(wc -c < "$work/y02.wav")" = 14935244 ] || fail "mixed: y02.wav is not 14,935,244 bytes"
cmp -s "$work/y01.iso" "$work/z01.iso" || fail "mixed: the mode-1 track's user data changed"
cmp -s "$work/y02.wav" "$work/z02.wav" || fail "mixed: the audio track changed"

printf 'FILE "p1-out.bin" BINARY\n  TRACK 01 AUDIO\n    FLAGS DCP\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    FLAGS DCP\n    INDEX 00 00:01:00\n    INDEX 01 00:02:00\n' |
  cmp -s - "$dir/out/p1-out.cue" || fail "p1-out.cue is not the expected sheet"
dd if="$samples/p1.bin" bs=2352 skip=75 2>/dev/null | cmp -s - "$dir/out/p1-out.bin" || fail "p1-out.bin is not p1.bin from sector 75"
tracklist "$dir/out/p1-out.cue" > "$work/p1-out.cdinfo"
printf '1 0\n2 150\nleadout 227\n' | cmp -s - "$work/p1-out.cdinfo" || { fail "p1-out: cd-info lists"; cat "$work/p1-out.cdinfo"; }

rm -rf "$work"
[ $bad = 0 ] && echo "CUE pairs: cd-info and bchunk agree with the library"
judges_end $bad
