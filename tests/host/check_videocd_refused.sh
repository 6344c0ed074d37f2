#!/bin/sh
# `orbx-host videocd` of streams whose picture the disc asked for cannot carry, by the
# library's verdict: ffmpeg's DVD stream (720 x 576 MPEG-2) as a video CD and as a super video
# CD, its super-video-CD stream (480 x 576) as a video CD 1.1, its video-CD stream (352 x 288)
# as a super video CD, and a 720 x 576 MPEG-2 stream without navigation packs, which no disc
# of the command carries, after a good stream. Each row must end with exit code 2 in the one
# line that names the stream, the disc, the reason and, where there is one, the disc that
# fits it; nothing goes to standard output and no CUE sheet or BIN is made.
# Arguments: wine-run.sh, orbx-host.exe, a work folder (made anew), the folder of ffmpeg's
# streams. Exit 77 (skipped) without ffmpeg or its streams.
set -u
run="$1"; exe="$2"; work="$3"; streams="$4"
command -v ffmpeg >/dev/null 2>&1 || { echo "ffmpeg not found: skipped"; exit 77; }
for name in pal-vcd pal-svcd pal-dvd; do
  [ -f "$streams/$name.mpg" ] || { echo "no $streams/$name.mpg (ffmpeg missing at build time): skipped"; exit 77; }
done
rm -rf "$work" && mkdir -p "$work" || exit 1
plain="$work/plain-720x576.mpg"
ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=720x576:rate=25 \
  -f lavfi -i sine=frequency=440:sample_rate=48000 -t 2 -c:v mpeg2video -c:a mp2 -f vob "$plain" || exit 1

fail=0
size="picture size not allowed"
fast="video bit rate too high"
# row FLAG LINE STREAM...: FLAG "-" for the default disc; LINE after "orbx-host: ".
row() {
  flag="$1"; line="$2"; shift 2
  [ "$flag" = - ] || set -- "$@" "$flag"
  rm -f "$work/out.cue" "$work/out.bin"
  "$run" "$exe" videocd "$work/out.cue" "$@" > "$work/stdout" 2> "$work/stderr" < /dev/null
  code=$?
  grep -v -e '^wine: ' -e ':fixme:' -e ':err:' "$work/stderr" | tr -d '\r' > "$work/said"
  echo "videocd $flag $(basename "$1"): exit $code: $(cat "$work/said")"
  [ "$code" = 2 ] || { echo "FAIL: exit code $code, expected 2"; fail=1; }
  [ "$(wc -l < "$work/said")" = 1 ] && grep -qxF "orbx-host: $line" "$work/said" \
    || { echo "FAIL: not the one line \"orbx-host: $line\""; fail=1; }
  [ -s "$work/stdout" ] && { echo "FAIL: something went to standard output"; fail=1; }
  for made in out.cue out.bin; do
    [ -e "$work/$made" ] && { echo "FAIL: $made was made"; fail=1; }
  done
}

row - "$streams/pal-dvd.mpg cannot go on a video CD 2.0: $size, $fast; it fits a DVD-video disc (--dvd)" \
  "$streams/pal-dvd.mpg"
row --svcd "$streams/pal-dvd.mpg cannot go on a super video CD: $size, $fast; it fits a DVD-video disc (--dvd)" \
  "$streams/pal-dvd.mpg"
row --vcd11 "$streams/pal-svcd.mpg cannot go on a video CD 1.1: $size, $fast; it fits a super video CD (--svcd)" \
  "$streams/pal-svcd.mpg"
row --svcd "$streams/pal-vcd.mpg cannot go on a super video CD: $size; it fits a video CD 2.0 (the default)" \
  "$streams/pal-vcd.mpg"
row - "$plain cannot go on a video CD 2.0: $size" "$streams/pal-vcd.mpg" "$plain"
[ $fail = 0 ] && echo "every stream a video CD cannot carry refused with its reason, nothing made"
exit $fail
