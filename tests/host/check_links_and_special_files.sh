#!/bin/sh
# `orbx-host image` and `write <folder> <drive>` of a tree with links and special files, as a
# Linux folder holds them: a link to a folder and one to the folder above (a loop), a link to
# a file, pipes (FIFO), a socket and a character device (when the test may make one). A link to
# a folder goes in as an empty folder, not entered, and a special file as an empty file, as
# decided; each is named on standard error, the first 20 of a kind by name and the rest in one
# count, the summary counts them, and the command ends with exit code 0. The image and the
# demo's DVD-R must hold the tree so (isoinfo, osirrox and 7-Zip against a copy with the links
# made empty folders and the special files empty files, tests/image/check_iso_tree.sh).
# Arguments: wine-run.sh, orbx-host.exe, demo.ini, the demo reader's image, a work folder (made
# anew).
set -u
run="$1"; exe="$2"; ini="$3"; reader="$4"; work="$5"
for tool in mkfifo python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool not found: skipped"; exit 77; }
done
rm -rf "$work"
tree="$work/tree"; expected="$work/expected"
mkdir -p "$work/demo" "$tree/real/inner" "$tree/sub" "$tree/zpipes" || exit 1
cp "$ini" "$reader" "$work/demo/" || exit 1
printf 'inside\n' > "$tree/real/inner/x.txt"
printf 'plain\n' > "$tree/plain.txt"
: > "$tree/empty.txt"
ln -s real "$tree/linkdir"
ln -s .. "$tree/sub/up"
ln -s plain.txt "$tree/linkfile.txt"
mkfifo "$tree/pipe"
for i in $(seq 10 31); do mkfifo "$tree/zpipes/p$i"; done
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$tree/sock" || exit 1
special=24
mknod "$tree/device" c 1 3 2>/dev/null && special=25

# What a reader must find: the links to folders as empty folders, the special files empty.
mkdir -p "$expected" && cp -R "$tree/real" "$tree/plain.txt" "$tree/empty.txt" "$expected/" || exit 1
cp "$tree/plain.txt" "$expected/linkfile.txt"
mkdir -p "$expected/linkdir" "$expected/sub/up" "$expected/zpipes"
for name in pipe sock device; do [ -e "$tree/$name" ] && : > "$expected/$name"; done
for i in $(seq 10 31); do : > "$expected/zpipes/p$i"; done

fail=0
judge() {
  what="$1"; medium="$2"
  tr -d '\r' < "$work/raw" > "$work/out"; tr -d '\r' < "$work/raw-err" | tr '\r' '\n' | grep -v '%' | grep -v '^ *$' > "$work/err"
  cat "$work/out" "$work/err"
  [ "$code" = 0 ] || { echo "FAIL: orbx-host $what ended with $code"; fail=1; return; }
  for link in linkdir 'sub.up'; do
    [ "$(grep -Ec "[\\\\/]$link is a link to a folder: it goes in as an empty folder, not entered\$" "$work/err")" = 1 ] \
      || { echo "FAIL: $what does not name the link $link once"; fail=1; }
  done
  grep -q 'linkfile' "$work/err" && { echo "FAIL: $what names the link to a file, whose bytes go in"; fail=1; }
  grep -Eq '[\\/]pipe is a pipe \(FIFO\): it goes in as an empty file$' "$work/err" || { echo "FAIL: $what does not name the pipe"; fail=1; }
  grep -Eq '[\\/]sock is a socket: it goes in as an empty file$' "$work/err" || { echo "FAIL: $what does not name the socket"; fail=1; }
  [ "$(grep -c ': it goes in as an empty file$' "$work/err")" = 20 ] || { echo "FAIL: $what does not name 20 special files"; fail=1; }
  grep -qx "orbx-host: and $((special - 20)) more special files that went in empty" "$work/err" \
    || { echo "FAIL: $what does not count the special files it does not name"; fail=1; }
  grep -q "could not read" "$work/err" && { echo "FAIL: $what calls a special file unreadable"; fail=1; }
  grep -q "2 links not entered, $special special files empty" "$work/out" || { echo "FAIL: the $what summary does not count them"; fail=1; }
  sh "$(dirname "$0")/../image/check_iso_tree.sh" "$medium" "$expected" || fail=1
}

"$run" "$exe" image "$tree" "$work/links.iso" --joliet --udf > "$work/raw" 2> "$work/raw-err"
code=$?
judge image "$work/links.iso"
VOR_SPTI_SCENARIO="$work/demo/demo.ini" "$run" "$exe" write "$tree" E: --joliet < /dev/null > "$work/raw" 2> "$work/raw-err"
code=$?
judge write "$work/demo/demo-dvdr.img"
[ $fail = 0 ] && echo "every link and special file went in as decided, and each was said"
exit $fail
