#!/bin/sh
# `orbx-host videocd` onto the demo's recorders, in a copy of demo.ini of its own: a video CD
# 2.0 of two streams onto the blank CD-RW is "written", the next process finds three tracks on
# the disc, and the blocks of its MPEG tracks hold the sectors of the BIN that the file pair
# saved (the last track is padded to the 300 blocks a CD track has at least); the blank DVD-R is refused by the video creator with
# the library's message (exit code 1) and stays blank; a stream that is no DVD video object is
# refused for --dvd in one line (exit code 2).
# Arguments: the Wine wrapper, orbx-host.exe, a work folder (made anew), demo.ini and the ISO
# image of its reader, the BIN of the video CD 2.0 of the two streams, the two streams.
set -u
run="$1"; exe="$2"; work="$3"; ini="$4"; iso="$5"; bin="$6"; first="$7"; second="$8"
rm -rf "$work" && mkdir -p "$work" && cp "$ini" "$work/demo.ini" && cp "$iso" "$work/demo.iso" || exit 1
[ -f "$bin" ] && [ -f "$first" ] && [ -f "$second" ] || { echo "no streams or BIN (ffmpeg missing): skipped"; exit 77; }
export VOR_SPTI_SCENARIO="$work/demo.ini"
out=$(mktemp -d) || exit 1
trap 'rm -rf "$out"' EXIT

fail=0
step() {
  what="$1"; code="$2"; shift 2
  patterns=""
  while [ "$1" != "--" ]; do patterns="$patterns$1
"; shift; done
  shift
  "$run" "$exe" "$@" > "$out/stdout" 2> "$out/stderr" < /dev/null
  got=$?
  cat "$out/stdout" "$out/stderr" | tr -d '\r' | grep -v -e '^wine: ' -e ':fixme:' -e ':err:' > "$out/said"
  printf '%s: exit %s\n' "$what" "$got"
  sed 's/^/    /' "$out/said"
  [ "$got" = "$code" ] || { echo "FAIL: $what: exit code $got, expected $code"; fail=1; }
  printf '%s' "$patterns" | while IFS= read -r pattern; do
    grep -Eq -- "$pattern" "$out/said" || { echo "FAIL: $what: no line matches: $pattern"; exit 1; }
  done || fail=1
}

step "a video CD onto the CD-RW" 0 "^video CD 2\.0 of 2 MPEG files onto the CD-RW in EMUDRV DEMO CD-RW 2\.00$" "^written$" \
  -- videocd F: "$first" "$second"
step "the CD-RW in the next process" 0 "^disc: +CD-RW, complete$" "^sessions: 1, tracks: 3$" -- disc F:
# The MPEG tracks from the second track's start (the LSN of its INDEX 01) to the BIN's end: every
# block's subheader and 2,324 bytes of form 2 data, as the BIN's sectors hold them behind their
# sync and header. The drive makes a sector's EDC itself, and the first track holds the time the
# image was made.
cue="${bin%.bin}.cue"
start=$(awk '/INDEX 01/ { split($3, m, ":"); print (m[1] * 60 + m[2]) * 75 + m[3] }' "$cue" | sed -n 2p)
sectors=$(( $(stat -c %s "$bin") / 2352 ))
[ -n "$start" ] && [ "$start" -gt 0 ] || { echo "FAIL: no second track in $cue"; exit 1; }
perl -e 'binmode STDIN; binmode STDOUT; my ($size, $skip, $from) = @ARGV;
  my $n = 0; while (read(STDIN, my $s, $size) == $size) { print substr($s, $skip, 2332) if $n++ >= $from }'   2352 16 "$start" < "$bin" > "$out/bin-tracks"
head -c $((sectors * 2336)) "$work/demo-cdrw.img" | perl -e 'binmode STDIN; binmode STDOUT; my ($size, $skip, $from) = @ARGV;
  my $n = 0; while (read(STDIN, my $s, $size) == $size) { print substr($s, $skip, 2332) if $n++ >= $from }'   2336 0 "$start" > "$out/disc-tracks"
[ -s "$out/bin-tracks" ] && cmp "$out/bin-tracks" "$out/disc-tracks" \
  || { echo "FAIL: the CD-RW's blocks $start to $((sectors - 1)) are not the BIN's MPEG tracks"; fail=1; }
step "a video CD onto the DVD-R" 1 "^orbx-host: the DVD-R in EMUDRV DEMO RECORDER 2\.00 does not take the image: .*not compatible" \
  -- videocd E: "$first"
step "the DVD-R after the refusal" 0 "^disc: +DVD-R, blank$" -- disc E:
before=$(ls "$work")
step "a video CD stream for a DVD-video disc" 2 "^orbx-host: .*pal-vcd\.mpg is no DVD video object: " \
  -- videocd "$work/dvd.iso" "$first" --dvd
[ "$(wc -l < "$out/said")" = 1 ] || { echo "FAIL: the refusal is not one line"; fail=1; }
[ "$before" = "$(ls "$work")" ] || { echo "FAIL: the refusal left a file"; fail=1; }
exit $fail
