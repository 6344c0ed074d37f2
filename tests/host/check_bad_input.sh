#!/bin/sh
# Runs orbx-host with input it cannot use, row by row: each row must end with exit code 2,
# exactly one line on standard error (and nothing on standard output), and no file made or
# changed in the work folder, which holds the demo scenario whose recorder has a blank DVD-R.
# Arguments: the Wine wrapper, orbx-host.exe, the work folder (with demo.ini and demo.iso),
# and a source tree.
set -u
run="$1"; exe="$2"; work="$3"; tree="$4"
[ -f "$work/demo.ini" ] && [ -f "$work/demo.iso" ] || { echo "the work folder lacks the demo scenario"; exit 1; }
export VOR_SPTI_SCENARIO="$work/demo.ini"
# The recorders' images exist before the rows, so that loading the scenario makes no file.
for image in demo-dvdr.img demo-cdrw.img demo-bdr.img; do : > "$work/$image"; done
# One WAV file of a single 16-bit stereo frame of silence, for the audio rows.
printf 'RIFF\050\000\000\000WAVEfmt \020\000\000\000\001\000\002\000\104\254\000\000\020\261\002\000\004\000\020\000data\004\000\000\000\000\000\000\000' \
  > "$work/tone.wav"
out=$(mktemp -d) || exit 1
trap 'rm -rf "$out"' EXIT
state() { (cd "$work" && find . -printf '%p %s %T@\n' | sort); }

fail=0
row() {
  what="$1"; shift
  before=$(state)
  "$run" "$exe" "$@" > "$out/stdout" 2> "$out/stderr"
  code=$?
  # Wine's own diagnostics are not the program's.
  grep -v -e '^wine: ' -e ':fixme:' -e ':err:' "$out/stderr" > "$out/said"
  lines=$(wc -l < "$out/said")
  printf '%s: exit %s: %s\n' "$what" "$code" "$(cat "$out/said")"
  [ "$code" = 2 ] || { echo "FAIL: $what: exit code $code, expected 2"; fail=1; }
  [ "$lines" = 1 ] && grep -q '^orbx-host: ' "$out/said" \
    || { echo "FAIL: $what: $lines lines on standard error, expected one"; fail=1; }
  [ -s "$out/stdout" ] && { echo "FAIL: $what: wrote to standard output:"; cat "$out/stdout"; fail=1; }
  [ "$before" = "$(state)" ] || { echo "FAIL: $what: the work folder changed"; fail=1; }
}

row "an unknown command" frobnicate
row "a missing folder" image "$work/no such folder" "$work/out.iso"
row "a file for the folder" image "$work/demo.iso" "$work/out.iso"
row "an output in a missing folder" image "$tree" "$work/missing/out.iso"
row "an output that is a folder" image "$tree" "$work"
row "an unknown option" image "$tree" "$work/out.iso" --rockridge
row "a label without its text" image "$tree" "$work/out.iso" --label
row "an unknown drive by number" disc 7
row "an unknown drive by letter" disc Q:
row "a report in a missing folder" disc D: --xml "$work/missing/disc.xml"
row "a missing image" write "$work/missing.iso" E:
row "writing to an unknown drive" write "$work/demo.iso" 9
row "a speed that is no factor" write "$work/demo.iso" E: --speed fast
row "a missing MPEG file" videocd "$work/out.cue" "$work/missing.mpg"
row "a file that is no MPEG" videocd "$work/out.cue" "$work/demo.iso"
row "two video targets at once" videocd "$work/out.cue" "$work/demo.iso" --svcd --dvd
row "a video CD in a missing folder" videocd "$work/missing/out.cue" "$work/demo.iso"
row "a video CD as an ISO image" videocd "$work/out.iso" "$work/demo.iso"
row "a video CD onto an unknown drive" videocd Q: "$work/demo.iso"
row "an audio CD of a missing WAV" audio "$work/out.cue" "$work/tone.wav" "$work/missing.wav"
row "an audio CD of a file that is no WAV" audio "$work/out.cue" "$work/demo.iso"
row "an audio CD onto an unknown drive" audio Q: "$work/tone.wav"
row "an audio CD in a missing folder" audio "$work/missing/out.cue" "$work/tone.wav"
row "an audio CD into a file that is no CUE sheet" audio "$work/out.iso" "$work/tone.wav"
row "an audio CD of no WAV file" audio "$work/out.cue"
row "a copy of an unknown drive" copy Q: "$work/out.vordisc"
row "a copy onto an unknown drive" copy D: 9
row "a copy in a missing folder" copy D: "$work/missing/out.cue"
row "a copy into a file of no copy format" copy D: "$work/out.iso"
row "a copy of a blank disc" copy E: "$work/out.vordisc"
row "a copy onto its own drive" copy D: D:
row "a copy onto a drive that does not write" copy F: D:
row "reading a disc with no data track" read F: "$work/out.iso"
row "reading an unknown drive" read Q: "$work/out.iso"
row "reading into a missing folder" read D: "$work/missing/out.iso"
row "reading into a file that is no ISO image" read D: "$work/out.cue"
row "--full without --erase" write "$work/demo.iso" F: --full
row "--erase with --simulate" write "$work/demo.iso" F: --erase --simulate
row "a folder's option for an image" write "$work/demo.iso" G: --multisession
row "an image's option for a folder" write "$tree" E: --no-verify
row "a folder's label without its text" write "$tree" E: --label
row "a folder to an unknown drive" write "$tree" 9
row "a folder to the reader" write "$tree" D:
row "erase without a drive" erase
row "erase with two drives" erase E: F:
row "erase with an unknown option" erase F: --quick
row "erasing an unknown drive" erase Q:
row "erasing with the reader" erase D:
[ $fail = 0 ] && echo "every row was refused in one line with exit code 2, nothing written"
exit $fail
