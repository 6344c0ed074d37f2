#!/bin/sh
# `orbx-host image --joliet --udf` and `write <folder> <drive> --joliet --udf` of a tree with
# names that Windows reaches only in the "\\?\" form (a file and a folder whose names end in a
# dot, a file and a folder whose names end in a blank) and a folder it cannot list at all (a
# name with '?'; run as root, a folder of mode 000 would be listed all the same). The image is
# made and the disc written, the folder that cannot be listed goes in empty and is named with
# its Windows error where the library gives one, and the command ends with exit code 1; every other file goes in with its
# bytes: 7-Zip extracts the UDF tree equal (diff -r) to the folder with that folder empty,
# osirrox the Joliet tree with the same files' bytes and as many folders.
# Arguments: wine-run.sh, orbx-host.exe, demo.ini, the demo reader's image, a work folder (made
# anew).
set -u
. "$(dirname "$0")/../support/judges.sh"
run="$1"; exe="$2"; ini="$3"; reader="$4"; work="$5"
for tool in osirrox 7zz md5sum diff; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool not found: skipped"; exit 77; }
done
export LC_ALL=C.UTF-8
rm -rf "$work"
tree="$work/tree"; expected="$work/expected"
mkdir -p "$work/demo" "$tree/dotted." "$tree/blank " "$tree/what?" "$tree/sub" || exit 1
cp "$ini" "$reader" "$work/demo/" || exit 1
printf 'trailing dot\n' > "$tree/trailing."
printf 'trailing blank\n' > "$tree/trailing "
seq 1 3000 > "$tree/dotted./inside.txt"
printf 'inside a blank\n' > "$tree/blank /inside.txt"
printf 'below\n' > "$tree/sub/dotted."
printf 'lost with its folder\n' > "$tree/what?/lost.txt"
printf 'plain\n' > "$tree/plain.txt"
cp -R "$tree" "$expected" && rm -f "$expected/what?/lost.txt" || exit 1

fail=0
# Every file's bytes, and the number of folders.
contents() { (cd "$1" && find . -type f -exec md5sum {} + | cut -d' ' -f1 | sort; find . -mindepth 1 -type d | wc -l); }
contents "$expected" > "$work/expected-contents"
judge() {
  what="$1"; medium="$2"; closing="$3"
  tr -d '\r' < "$work/raw" > "$work/out"; tr -d '\r' < "$work/raw-err" | tr '\r' '\n' | grep -v '%' | grep -v '^ *$' > "$work/err"
  cat "$work/out" "$work/err"
  [ "$code" = 1 ] || { echo "FAIL: orbx-host $what ended with $code, expected 1"; fail=1; }
  grep -Eq '^orbx-host: could not list the folder .*[\\/]what\?( \(Windows error [0-9]+.*\))?: it (goes|went) (in|on) empty$' "$work/err" \
    || { echo "FAIL: $what does not name the folder it cannot list"; fail=1; }
  [ "$(grep -c '^orbx-host: could not' "$work/err")" = 1 ] || { echo "FAIL: $what names other entries as unreadable"; fail=1; }
  [ "$(tail -n 1 "$work/err")" = "orbx-host: $closing" ] || { echo "FAIL: $what does not end counting the folder"; fail=1; }
  [ -f "$medium" ] || { echo "FAIL: $what made nothing"; fail=1; return; }
  rm -rf "$work/7zz" "$work/osirrox"
  if judge_7zz x -y -tudf -o"$work/7zz" "$medium" > "$work/7zz.log" 2>&1; then
    diff -r "$expected" "$work/7zz" || { echo "FAIL: $what: the UDF tree of 7zz differs"; fail=1; }
  else
    cat "$work/7zz.log"; echo "FAIL: $what: 7zz could not extract"; fail=1
  fi
  if osirrox -abort_on FAILURE -local_charset UTF-8 -joliet on -indev "$medium" -extract / "$work/osirrox" > "$work/osirrox.log" 2>&1; then
    contents "$work/osirrox" | diff "$work/expected-contents" - > /dev/null \
      || { echo "FAIL: $what: the Joliet tree of osirrox holds other files or folders"; find "$work/osirrox"; fail=1; }
  else
    cat "$work/osirrox.log"; echo "FAIL: $what: osirrox could not extract"; fail=1
  fi
}

"$run" "$exe" image "$tree" "$work/names.iso" --joliet --udf > "$work/raw" 2> "$work/raw-err"
code=$?
judge image "$work/names.iso" 'image made, 1 folder could not be read: what?'
VOR_SPTI_SCENARIO="$work/demo/demo.ini" "$run" "$exe" write "$tree" E: --joliet --udf < /dev/null > "$work/raw" 2> "$work/raw-err"
code=$?
judge write "$work/demo/demo-dvdr.img" '1 folder could not be read'
[ $fail = 0 ] && echo "every name was read, and the folder that cannot be listed went in empty and was named"
judges_end $fail
