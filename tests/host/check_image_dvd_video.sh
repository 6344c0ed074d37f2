#!/bin/sh
# `orbx-host image --dvd-video` of an authored DVD-video folder (tests/video's, made with
# ffmpeg and dvdauthor, beside genisoimage's DVD-video image of it): lsdvd reads the same
# titles from both images, every file of VIDEO_TS lies at the same sector after VIDEO_TS.IFO
# as in genisoimage's, and udfinfo reads the UDF volume a player reads. A VIDEO_TS folder
# without its VIDEO_TS.BUP cannot be arranged: the image is made with the library's warning
# on standard error and the files laid out plainly, each whole; a title's VOB without any IFO
# file is refused (exit code 1) and leaves no image.
# The same folder written by `orbx-host write <folder> --dvd-video --udf` onto the demo's blank
# DVD-R: lsdvd reads the titles from the medium, the files lie as in genisoimage's image.
# Arguments: wine-run.sh, orbx-host.exe, the authored folder's work folder (with d/ and
# dvd.iso), a work folder (made anew), host/demo.ini and the demo reader's image. Exit 77 when
# the folder was not authored.
set -u
run="$1"; exe="$2"; authored="$3"; work="$4"; scenario="$5"; reader="$6"
. "$(dirname "$0")/../support/judges.sh"
PATH=$PATH:/usr/sbin:/sbin
for tool in lsdvd isoinfo udfinfo; do
  command -v $tool >/dev/null 2>&1 || { echo "$tool not found: skipped"; exit 77; }
done
[ -d "$authored/d/VIDEO_TS" ] && [ -f "$authored/dvd.iso" ] \
  || { echo "no authored DVD-video folder in $authored (ffmpeg, dvdauthor or genisoimage missing): skipped"; exit 77; }
rm -rf "$work"
mkdir -p "$work"
fail=0

"$run" "$exe" image "$authored/d" "$work/dvd.iso" --dvd-video --label DVDVIDEO < /dev/null > "$work/out" 2> "$work/err"
code=$?
tr -d '\r' < "$work/out"; tr -d '\r' < "$work/err"
[ "$code" = 0 ] || { echo "FAIL: orbx-host image --dvd-video ended with $code"; judges_end 1; }
grep -q 'warning' "$work/err" && { echo "FAIL: a warning about a folder the layout should place"; fail=1; }
grep -q 'DVD-video layout' "$work/out" || { echo "FAIL: the summary line does not name the layout"; fail=1; }

# The titles, without the disc's title, which is the label each image was given.
titles() { lsdvd "$1" | grep -v '^Disc Title:'; }
titles "$authored/dvd.iso" > "$work/theirs"
titles "$work/dvd.iso" > "$work/ours"
cat "$work/ours"
grep -q '^Title: 02' "$work/ours" || { echo "FAIL: lsdvd does not find both titles"; fail=1; }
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
sectors "$work/dvd.iso" > "$work/our-sectors"
[ -s "$work/our-sectors" ] || { echo "FAIL: no files in /VIDEO_TS/"; fail=1; }
diff "$work/their-sectors" "$work/our-sectors" \
  || { echo "FAIL: the files of VIDEO_TS lie elsewhere than in genisoimage's image"; fail=1; }
udfinfo "$work/dvd.iso" > /dev/null || { echo "FAIL: udfinfo cannot read the image"; fail=1; }

# Written straight onto the demo's blank DVD-R.
mkdir -p "$work/demo"
cp "$scenario" "$reader" "$work/demo/"
VOR_SPTI_SCENARIO="$work/demo/demo.ini" "$run" "$exe" write "$authored/d" E: --dvd-video --udf --label DVDVIDEO \
  < /dev/null > "$work/out" 2>&1
code=$?
tr -d '\r' < "$work/out"
[ "$code" = 0 ] || { echo "FAIL: orbx-host write --dvd-video ended with $code"; fail=1; }
medium="$work/demo/demo-dvdr.img"
titles "$medium" > "$work/ours"
diff "$work/theirs" "$work/ours" || { echo "FAIL: lsdvd reads other titles from the DVD-R"; fail=1; }
sectors "$medium" > "$work/our-sectors"
diff "$work/their-sectors" "$work/our-sectors" \
  || { echo "FAIL: the files of VIDEO_TS lie elsewhere on the DVD-R than in genisoimage's image"; fail=1; }
rm -rf "$work/demo"

# Without VIDEO_TS.BUP the layout cannot arrange the folder: a warning, and the files go in
# one after the other, each whole.
mkdir -p "$work/plain"
cp -r "$authored/d/VIDEO_TS" "$work/plain/"
rm "$work/plain/VIDEO_TS/VIDEO_TS.BUP"
"$run" "$exe" image "$work/plain" "$work/plain.iso" --dvd-video < /dev/null > "$work/out" 2> "$work/err"
code=$?
tr -d '\r' < "$work/out"; tr -d '\r' < "$work/err"
[ "$code" = 0 ] || { echo "FAIL: no VIDEO_TS.BUP: orbx-host image ended with $code"; fail=1; }
grep -q '^orbx-host: warning: Some IFO files are missing' "$work/err" \
  || { echo "FAIL: no VIDEO_TS.BUP: no warning that the folder is not complete"; fail=1; }
for file in $(cd "$work/plain/VIDEO_TS" && ls); do
  isoinfo -i "$work/plain.iso" -x "/VIDEO_TS/$file;1" > "$work/file"
  cmp "$work/plain/VIDEO_TS/$file" "$work/file" || { echo "FAIL: no VIDEO_TS.BUP: $file is not in the image whole"; fail=1; }
done
udfinfo "$work/plain.iso" > /dev/null || { echo "FAIL: no VIDEO_TS.BUP: udfinfo cannot read the image"; fail=1; }

# A title set's VOB alone, without its IFO file, is refused by the layout: exit code 1 with
# its message, and no image.
rm -rf "$work/plain" "$work/plain.iso" "$work/file"
mkdir -p "$work/plain/VIDEO_TS"
cp "$authored/d/VIDEO_TS/VTS_01_1.VOB" "$work/plain/VIDEO_TS/"
"$run" "$exe" image "$work/plain" "$work/plain.iso" --dvd-video < /dev/null > "$work/out" 2> "$work/err"
code=$?
tr -d '\r' < "$work/err"
[ "$code" = 1 ] || { echo "FAIL: a VOB alone: orbx-host image ended with $code, expected 1"; fail=1; }
grep -q '^orbx-host: .*Some IFO files are missing' "$work/err" || { echo "FAIL: a VOB alone: not the layout's message"; fail=1; }
[ -e "$work/plain.iso" ] && { echo "FAIL: a VOB alone: an image was left"; fail=1; }
rm -rf "$work/plain"
[ $fail = 0 ] && echo "the DVD-video image reads as genisoimage's; an incomplete folder is laid out plainly or refused"
judges_end $fail
