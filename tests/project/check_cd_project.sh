#!/bin/sh
# Judges on Linux the CD project file that the Wine half saved: its magic (xxd), its size
# field and table offsets (od), and its data from the size field on against the session's
# own data (cmp). Argument: the folder with p.bin and session.bin. Exit 77 without the tools.
set -u
dir="$1"
for tool in xxd od cmp tail; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool not found: skipped"; exit 77; }
done
p="$dir/p.bin"
[ -f "$p" ] && [ -f "$dir/session.bin" ] || { echo "missing files in $dir"; exit 1; }
fail=0
magic=$(xxd -p -l 16 "$p")
[ "$magic" = "4f52425850726f6a65637446696c6500" ] || { echo "magic: $magic"; xxd -l 16 "$p"; fail=1; }
size=$(od -A n -t u4 -j 16 -N 4 "$p" | tr -d ' ')
[ "$size" = 156 ] || { echo "size field $size, expected 156"; fail=1; }
sessions=$(od -A n -t u8 -j 20 -N 8 "$p" | tr -d ' ')
tracks=$(od -A n -t u8 -j 28 -N 8 "$p" | tr -d ' ')
[ "$sessions" = 56 ] || { echo "session table at $sessions, expected 56"; fail=1; }
[ "$tracks" = 92 ] || { echo "track table at $tracks, expected 92"; fail=1; }
if ! tail -c +157 "$p" | cmp - "$dir/session.bin"; then
  echo "the data from 156 on differ from the session's"; fail=1
fi
exit $fail
