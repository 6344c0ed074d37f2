#!/bin/sh
# `orbx-host write <folder> <drive> --dvd-video`, without --udf, of an authored DVD-video folder
# (tests/video's, made with ffmpeg and dvdauthor, beside genisoimage's DVD-video image of it)
# onto the demo's blank DVD-R: the layout's UDF tree comes with it, lsdvd reads the same titles
# from the DVD-R's image file as from genisoimage's image, every file of VIDEO_TS lies at the
# same sector after VIDEO_TS.IFO, and udfinfo reads the UDF volume a player reads. The same folder without its VIDEO_TS.BUP, onto a fresh DVD-R,
# cannot be arranged: the disc is written with the library's warning on standard error and
# the files laid out plainly, each whole.
# Arguments: wine-run.sh, orbx-host.exe, the authored folder's work folder (with d/ and
# dvd.iso), demo.ini, a work folder (made anew). Exit 77 when the folder was not authored.
set -u
run="$1"; exe="$2"; authored="$3"; ini="$4"; work="$5"
. "$(dirname "$0")/../support/judges.sh"
PATH=$PATH:/usr/sbin:/sbin
for tool in lsdvd isoinfo udfinfo; do
  command -v $tool >/dev/null 2>&1 || { echo "$tool not found: skipped"; exit 77; }
done
[ -d "$authored/d/VIDEO_TS" ] && [ -f "$authored/dvd.iso" ] \
  || { echo "no authored DVD-video folder in $authored (ffmpeg, dvdauthor or genisoimage missing): skipped"; exit 77; }
rm -rf "$work"
mkdir -p "$work/whole" "$work/plain" || exit 1
fail=0

# A fresh demo in each folder: its DVD-R is blank; the reader, which the scenario needs a
# disc for, holds genisoimage's image.
for demo in whole plain; do cp "$ini" "$work/$demo/" && cp "$authored/dvd.iso" "$work/$demo/demo.iso" || exit 1; done
write() {
  demo="$1"; shift
  VOR_SPTI_SCENARIO="$work/$demo/demo.ini" "$run" "$exe" write "$@" E: < /dev/null > "$work/out" 2> "$work/err"
  code=$?
  tr -d '\r' < "$work/out"; tr -d '\r' < "$work/err"
}

write whole "$authored/d" --dvd-video --label DVDVIDEO
[ "$code" = 0 ] || { echo "FAIL: orbx-host write --dvd-video ended with $code"; judges_end 1; }
grep -q '^written and verified' "$work/out" || { echo "FAIL: the disc was not verified"; fail=1; }
grep -q 'warning' "$work/err" && { echo "FAIL: a warning about a folder the layout should place"; fail=1; }
medium="$work/whole/demo-dvdr.img"

# The titles, without the disc's title, which is the label each image was given.
titles() { lsdvd "$1" | grep -v '^Disc Title:'; }
titles "$authored/dvd.iso" > "$work/theirs"
titles "$medium" > "$work/ours"
cat "$work/ours"
grep -q '^Title: 02' "$work/ours" || { echo "FAIL: lsdvd does not find both titles on the DVD-R"; fail=1; }
diff "$work/theirs" "$work/ours" || { echo "FAIL: lsdvd reads other titles than in genisoimage's image"; fail=1; }

# "NAME SECTOR" of every file of /VIDEO_TS/, counted from VIDEO_TS.IFO.
sectors() {
  isoinfo -l -i "$1" | awk '
    /^Directory listing of / { inside = ($4 == "/VIDEO_TS/"); next }
    inside && /^-/ {
      line = $0
      sub(/^[^[]*\[ */, "", line); split(line, extent, " ")
      name = line; sub(/^[^]]*\] */, "", name); sub(/;.*/, "", name)
      at[name] = extent[1]
    }
    END { for (name in at) print name, at[name] - at["VIDEO_TS.IFO"] }' | sort
}
sectors "$authored/dvd.iso" > "$work/their-sectors"
sectors "$medium" > "$work/our-sectors"
[ -s "$work/our-sectors" ] || { echo "FAIL: no files in /VIDEO_TS/ on the DVD-R"; fail=1; }
diff "$work/their-sectors" "$work/our-sectors" \
  || { echo "FAIL: the files of VIDEO_TS lie elsewhere than in genisoimage's image"; fail=1; }
udfinfo "$medium" > /dev/null || { echo "FAIL: udfinfo cannot read the DVD-R"; fail=1; }

# Without VIDEO_TS.BUP the layout cannot arrange the folder: a warning, and the files go in
# one after the other, each whole.
mkdir -p "$work/incomplete"
cp -r "$authored/d/VIDEO_TS" "$work/incomplete/"
rm "$work/incomplete/VIDEO_TS/VIDEO_TS.BUP"
write plain "$work/incomplete" --dvd-video
[ "$code" = 0 ] || { echo "FAIL: no VIDEO_TS.BUP: orbx-host write ended with $code"; fail=1; }
grep -q '^orbx-host: warning: Some IFO files are missing' "$work/err" \
  || { echo "FAIL: no VIDEO_TS.BUP: no warning that the folder is not complete"; fail=1; }
for file in $(cd "$work/incomplete/VIDEO_TS" && ls); do
  isoinfo -i "$work/plain/demo-dvdr.img" -x "/VIDEO_TS/$file;1" > "$work/file"
  cmp "$work/incomplete/VIDEO_TS/$file" "$work/file" \
    || { echo "FAIL: no VIDEO_TS.BUP: $file is not on the DVD-R whole"; fail=1; }
done
udfinfo "$work/plain/demo-dvdr.img" > /dev/null || { echo "FAIL: no VIDEO_TS.BUP: udfinfo cannot read the DVD-R"; fail=1; }

rm -rf "$work/incomplete" "$work/file" "$work"/*/demo-dvdr.img "$work"/*/demo.iso
[ $fail = 0 ] && echo "the DVD-R's DVD-video reads as genisoimage's image; an incomplete folder is written plainly"
judges_end $fail
