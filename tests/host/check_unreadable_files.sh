#!/bin/sh
# `orbx-host image` over a tree with two files it cannot read: one held open without sharing
# by another process (orbx_hold_file runs the host while it holds the file) and one whose
# name Windows cannot open (a '<', which a Linux name may hold). The command must end with exit code 1, name
# each file with its Windows error on standard error and both in the closing line, and still
# make the image, in which isoinfo lists every file and osirrox and 7zz extract the readable
# files as they are, the held file as zeros of its size and the other one empty.
# Arguments: wine-run.sh, orbx-host.exe, orbx_hold_file.exe, a work folder (made anew).
set -u
. "$(dirname "$0")/../support/judges.sh"
run="$1"; exe="$2"; holder="$3"; work="$4"
rm -rf "$work"
mkdir -p "$work/tree/sub" "$work/expected"
printf 'readable\n' > "$work/tree/a.txt"
head -c 70001 /dev/urandom > "$work/tree/sub/b.bin"
head -c 300000 /dev/urandom > "$work/tree/held.bin"
printf 'lost\n' > "$work/tree/sub/angle<d"
cp -r "$work/tree/." "$work/expected/"
head -c 300000 /dev/zero > "$work/expected/held.bin"

"$run" "$holder" "$work/tree/held.bin" "$exe" image "$work/tree" "$work/out.iso" --joliet --udf \
  > "$work/raw" 2> "$work/raw-err"
code=$?
tr -d '\r' < "$work/raw" > "$work/out"
tr -d '\r' < "$work/raw-err" > "$work/err"
cat "$work/out"; cat "$work/err"
fail=0
[ "$code" = 1 ] || { echo "FAIL: exit code $code, expected 1"; fail=1; }
grep -Eq '^orbx-host: could not read .*held\.bin \(Windows error 32' "$work/err" \
  || { echo "FAIL: the held file is not named with its sharing violation"; fail=1; }
grep -Eq '^orbx-host: could not read .*angle<d( \(Windows error [0-9]+.*\))?$' "$work/err" \
  || { echo "FAIL: the file Windows cannot open is not named"; fail=1; }
last=$(grep -v '^ *$' "$work/err" | tail -n 1)
case "$last" in
  "orbx-host: image made, 2 files could not be read: "*) ;;
  *) echo "FAIL: the closing line is not the count of unread files: $last"; fail=1 ;;
esac
for name in 'held.bin' 'sub.angle<d'; do
  printf '%s\n' "$last" | grep -Eq "$name" || { echo "FAIL: the closing line does not name $name"; fail=1; }
done
grep -Eq 'out\.iso: [0-9]+ bytes, 4 files in 1 folder' "$work/out" \
  || { echo "FAIL: no summary of the image made"; fail=1; }
[ -f "$work/out.iso" ] || { echo "FAIL: no image"; exit 1; }

for tool in isoinfo osirrox 7zz; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool not found: judges skipped"; [ $fail = 0 ] && exit 77; exit $fail; }
done
isoinfo -d -i "$work/out.iso" | grep '^Volume id:' || { echo "FAIL: isoinfo -d finds no volume"; fail=1; }
isoinfo -J -f -i "$work/out.iso" | sed 's/;1$//' | sort > "$work/listed"
cat "$work/listed"
# Joliet records the '<' as '_'.
for entry in /a.txt /held.bin /sub /sub/b.bin /sub/angle_d; do
  grep -Eq "^$entry\.?\$" "$work/listed" || { echo "FAIL: isoinfo -J -f does not list $entry"; fail=1; }
done
# What a reader extracts: the readable files as they are, the held one as zeros of its size
# and the one Windows cannot open empty.
judge() {
  got="$1"
  for file in a.txt sub/b.bin held.bin; do
    cmp "$work/expected/$file" "$got/$file" || { echo "FAIL: $2 extracts another $file"; fail=1; }
  done
  angle=$(ls "$got/sub" | grep '^angle')
  if [ -z "$angle" ] || [ -s "$got/sub/$angle" ]; then
    echo "FAIL: $2 does not extract sub/angle<d empty"; fail=1
  fi
}
if osirrox -abort_on FAILURE -joliet on -indev "$work/out.iso" -extract / "$work/osirrox" > "$work/osirrox.log" 2>&1; then
  judge "$work/osirrox" osirrox
else
  cat "$work/osirrox.log"; echo "FAIL: osirrox could not extract"; fail=1
fi
if judge_7zz x -y -o"$work/7zz" "$work/out.iso" > "$work/7zz.log" 2>&1; then
  judge "$work/7zz" 7zz
else
  cat "$work/7zz.log"; echo "FAIL: 7zz could not extract"; fail=1
fi
[ $fail = 0 ] && echo "the image holds the tree, the unread files as zeros and empty"
judges_end $fail
