#!/bin/sh
# The Linux half of host.VideoCD.dvd: lsdvd reads the DVD-video image `orbx-host videocd
# --dvd` made of two 16:9 PAL DVD streams as two titles of one chapter each, the disc named
# as the imager names it.
# Arguments: the image. Skips (77) without lsdvd or the image.
. "$(dirname "$0")/../support/judges.sh"
iso=$1
command -v lsdvd >/dev/null 2>&1 || { echo "lsdvd missing: skipped"; exit 77; }
[ -s "$iso" ] || { echo "no image (ffmpeg missing when it was made): skipped"; exit 77; }
out=$(lsdvd -x "$iso" 2>&1) || { printf '%s\n' "$out"; echo "FAIL: lsdvd -x"; exit 1; }
fail=0
expect() { printf '%s\n' "$out" | grep -qE -- "$1" || { echo "FAIL: no line matches: $1"; fail=1; }; }
expect '^Disc Title: DVDVIDEO$'
expect '^Title: 01, Length: 00:00:04\.[0-9]+ Chapters: 01,'
expect '^Title: 02, Length: 00:00:02\.[0-9]+ Chapters: 01,'
expect 'VTS: 02, TTN: 01, FPS: 25\.00, Format: PAL, Aspect ratio: 16/9, Width: 720, Height: 576'
titles=$(printf '%s\n' "$out" | grep -c '^Title: ')
[ "$titles" = 2 ] || { echo "FAIL: $titles titles, expected 2"; fail=1; }
[ $fail = 0 ] || printf '%s\n' "$out"
[ $fail = 0 ] && echo "lsdvd reads two titles of one chapter each"
judges_end $fail
