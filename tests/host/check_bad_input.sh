#!/bin/sh
# Runs orbx-host with input it cannot use, row by row: each row must end with exit code 2
# (1 in the rows the library refuses), exactly one line on standard error (and nothing on
# standard output), and no file made or changed in the work folder, which holds the demo
# scenario whose recorder has a blank DVD-R.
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
printf 'too short' > "$work/demo.ini.short"
printf 'too short' > "$work/short.iso"
printf '[Scenario]\nAdapters=9\n' > "$work/refused.ini"
printf 'FILE "missing.bin" BINARY\n  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n' > "$work/missing.cue"
out=$(mktemp -d) || exit 1
trap 'rm -rf "$out"' EXIT
state() { (cd "$work" && find . -printf '%p %s %T@\n' | sort); }

fail=0
check_row() {
  wanted="$1"; what="$2"; shift 2
  before=$(state)
  "$run" "$exe" "$@" > "$out/stdout" 2> "$out/stderr"
  code=$?
  # Wine's own diagnostics are not the program's.
  grep -v -e '^wine: ' -e ':fixme:' -e ':err:' "$out/stderr" > "$out/said"
  lines=$(wc -l < "$out/said")
  printf '%s: exit %s: %s\n' "$what" "$code" "$(cat "$out/said")"
  [ "$code" = "$wanted" ] || { echo "FAIL: $what: exit code $code, expected $wanted"; fail=1; }
  [ "$lines" = 1 ] && grep -q '^orbx-host: ' "$out/said" \
    || { echo "FAIL: $what: $lines lines on standard error, expected one"; fail=1; }
  [ -s "$out/stdout" ] && { echo "FAIL: $what: wrote to standard output:"; cat "$out/stdout"; fail=1; }
  [ "$before" = "$(state)" ] || { echo "FAIL: $what: the work folder changed"; fail=1; }
}
row() { check_row 2 "$@"; }
# row_saying <what the line must say> <row>
row_saying() {
  reason="$1"; shift
  row "$@"
  tr -d '\r' < "$out/said" | grep -Eq -- "$reason" || { echo "FAIL: $1: the line does not say: $reason"; fail=1; }
}
# scenario_row <scenario> <what the line must say> <row>: the row under another scenario.
scenario_row() {
  scenario="$1"; reason="$2"; shift 2
  VOR_SPTI_SCENARIO="$scenario"
  row "$@"
  VOR_SPTI_SCENARIO="$work/demo.ini"
  tr -d '\r' < "$out/said" | grep -Eq -- "$reason" || { echo "FAIL: $1: the line does not say: $reason"; fail=1; }
}
refused() { check_row 1 "$@"; }

row "an unknown command" frobnicate
row "a missing folder" image "$work/no such folder" "$work/out.iso"
row "a file for the folder" image "$work/demo.iso" "$work/out.iso"
row "an output in a missing folder" image "$tree" "$work/missing/out.iso"
row "an output that is a folder" image "$tree" "$work"
row "an unknown option" image "$tree" "$work/out.iso" --rockridge
row "a label without its text" image "$tree" "$work/out.iso" --label
row "an unknown drive by number" disc 7
scenario_row "$work/demo.in" "^orbx-host: no drives: the scenario .*demo\.in was refused: scenario not found: .*demo\.in$" \
  "a misspelt scenario" drives
scenario_row "$work/refused.ini" "^orbx-host: no drives: the scenario .*refused\.ini was refused: Scenario: Adapters must be 0\.\.8$" \
  "a scenario the virtual drives refuse" disc E:
row "an unknown drive by letter" disc Q:
row "a report in a missing folder" disc D: --xml "$work/missing/disc.xml"
row "a missing image" write "$work/missing.iso" E:
row "writing to an unknown drive" write "$work/demo.iso" 9
row "a speed that is no factor" write "$work/demo.iso" E: --speed fast
row "a speed without its factor" write "$work/demo.iso" E: --speed
row "an unknown option of write" write "$work/demo.iso" E: --burnproof
row "write without a drive" write "$work/demo.iso"
row "writing a file of no image format" write "$work/demo.ini" E:
row "an ISO image of no whole sectors" write "$work/short.iso" E:
row_saying "^orbx-host: cannot read the image .*missing\.cue: missing\.bin: not found$" \
  "a CUE sheet whose BIN is missing" write "$work/missing.cue" E:
row "a simulation on a disc with no test write" write "$work/demo.iso" G: --simulate
row "a missing MPEG file" videocd "$work/out.cue" "$work/missing.mpg"
row "a file that is no MPEG" videocd "$work/out.cue" "$work/demo.iso"
row "two video targets at once" videocd "$work/out.cue" "$work/demo.iso" --svcd --dvd
row "a video CD in a missing folder" videocd "$work/missing/out.cue" "$work/demo.iso"
row "a video CD as an ISO image" videocd "$work/out.iso" "$work/demo.iso"
row "a video CD onto an unknown drive" videocd Q: "$work/demo.iso"
row "a video CD into a file of no image kind" videocd "$work/out.bin" "$work/demo.iso"
row "a video CD of no MPEG file" videocd "$work/out.cue"
row "a video CD of a folder" videocd "$work/out.cue" "$tree"
row "a DVD-video disc as a CUE sheet" videocd "$work/out.cue" "$work/demo.iso" --dvd
row "an unknown video disc" videocd "$work/out.cue" "$work/demo.iso" --vcd30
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
row "a folder's DVD-video layout without VIDEO_TS" write "$tree" E: --dvd-video
row "erase without a drive" erase
row "erase with two drives" erase E: F:
row "erase with an unknown option" erase F: --quick
row "erasing an unknown drive" erase Q:
row "erasing with the reader" erase D:
refused "erasing a disc that is not rewritable" erase E:
row "an emulation without a boot image" image "$tree" "$work/out.iso" --emulation 144disk
row "a platform without a boot image" image "$tree" "$work/out.iso" --platform efi
row "an unknown emulation" image "$tree" "$work/out.iso" --boot "$work/demo.iso" --emulation floppy
row "an emulation in other letters" image "$tree" "$work/out.iso" --boot "$work/demo.iso" --emulation NoEmulation
row "an unknown platform" image "$tree" "$work/out.iso" --boot "$work/demo.iso" --platform arm
row "a boot image that does not exist" image "$tree" "$work/out.iso" --boot "$work/boot.img"
row "a folder for the boot image" image "$tree" "$work/out.iso" --boot "$tree"
row "a boot image without its name" image "$tree" "$work/out.iso" --boot
row "an unknown UDF revision" image "$tree" "$work/out.iso" --udf-revision 2.51
row "a UDF revision as a number" image "$tree" "$work/out.iso" --udf-revision 0x250
row "an unknown ISO 9660 level" image "$tree" "$work/out.iso" --level 3
row "a DVD-video layout without VIDEO_TS" image "$tree" "$work/out.iso" --dvd-video
# The library's El Torito check refuses a boot image shorter than its 64-byte header.
refused "a boot image too short to boot" image "$tree" "$work/out.iso" --boot "$work/demo.ini.short"
row "ls of a missing image" ls "$work/missing.iso"
row "ls of a folder" ls "$work"
row "ls of an unknown drive" ls 9
row "ls of two trees at once" ls "$work/demo.iso" --joliet --udf
row "ls without an image" ls
refused "ls of a file that holds no file system" ls "$work/demo.ini"
refused "ls of a tree the image does not have" ls "$work/demo.iso" --udf
row "extract of a path not in the image" extract "$work/demo.iso" "no/such.txt" "$work/out.txt"
row "extract of a folder" extract "$work/demo.iso" "Documents" "$work/out.txt"
row "extract of the root" extract "$work/demo.iso" "/" "$work/out.txt"
row "extract into a missing folder" extract "$work/demo.iso" "readme.txt" "$work/missing/out.txt"
row "extract onto a folder" extract "$work/demo.iso" "readme.txt" "$work"
row "extract from a missing image" extract "$work/missing.iso" "readme.txt" "$work/out.txt"
row "extract without its output" extract "$work/demo.iso" "readme.txt"
row "extract over the image it reads" extract "$work/demo.iso" "readme.txt" "$work/demo.iso"
[ $fail = 0 ] && echo "every row was refused in one line with exit code 2 (1 where the library refuses), nothing written"
exit $fail
