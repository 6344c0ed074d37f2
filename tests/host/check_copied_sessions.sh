#!/bin/sh
# `orbx-host copy` and `read` of a virtual CD-R of two sessions (one data track of 300 blocks
# each, the second at 11,700): a CUE sheet, which holds one session, and an ISO image, which
# holds one track, are refused with exit code 2 and leave no file; the copy onto a blank CD-R
# and the .vordisc file written onto another one each hold both sessions, as `disc` shows in
# the next process, with the source's blocks (cmp of the media's image files). An ISO image of
# a CD-ROM's one mode-2 track is refused alike.
# Arguments: the Wine wrapper, orbx-host.exe, the work folder (made anew).
set -u
run="$1"; exe="$2"; work="$3"
rm -rf "$work" && mkdir -p "$work" || exit 1
head -c $((600 * 2048)) /dev/urandom > "$work/two.img" || exit 1
head -c $((300 * 2336)) /dev/zero > "$work/xa.img" || exit 1
{
  printf '%s\n' "[Scenario]" "Adapters=1" "" "[Adapter0]" "Targets=4" "MaxTransfer=65536" "" \
    "[Adapter0.Target0]" "Vendor=EMUDRV" "Product=TWO SESSIONS" "Revision=1.00" "DriveLetter=D" \
    "Medium=CD-R" "Status=appendable" "Image=two.img" "Tracks=2" "" \
    "[Adapter0.Target0.Track1]" "Session=1" "Start=0" "Size=300" "" \
    "[Adapter0.Target0.Track2]" "Session=2" "Start=11700" "Size=300"
  for target in "1 E copy" "2 F written"; do
    set -- $target
    printf '%s\n' "" "[Adapter0.Target$1]" "Vendor=EMUDRV" "Product=RECORDER $2" "Revision=1.00" \
      "DriveLetter=$2" "Medium=CD-R" "Status=blank" "Image=$3-cdr.img" "Persist=1"
  done
  printf '%s\n' "" "[Adapter0.Target3]" "Vendor=EMUDRV" "Product=XA READER" "Revision=1.00" "DriveLetter=X" \
    "Medium=CD-ROM" "Image=xa.img" "Tracks=1" "" \
    "[Adapter0.Target3.Track1]" "Session=1" "Start=0" "Size=300" "Type=mode2" "BlockSize=2336"
} > "$work/two.ini"
export VOR_SPTI_SCENARIO="$work/two.ini"
out=$(mktemp -d) || exit 1
trap 'rm -rf "$out"' EXIT

fail=0
step() {
  what="$1"; code="$2"; pattern="$3"; shift 3
  "$run" "$exe" "$@" > "$out/stdout" 2> "$out/stderr" < /dev/null
  got=$?
  cat "$out/stdout" "$out/stderr" | tr -d '\r' | grep -v -e '^wine: ' -e ':fixme:' -e ':err:' > "$out/said"
  printf '%s: exit %s\n' "$what" "$got"
  sed 's/^/    /' "$out/said"
  [ "$got" = "$code" ] || { echo "FAIL: $what: exit code $got, expected $code"; fail=1; }
  grep -Eq -- "$pattern" "$out/said" || { echo "FAIL: $what: no line matches: $pattern"; fail=1; }
}
twoSessions() {
  for line in "^disc: +CD-R, complete, multisession$" "^sessions: 2, tracks: 2$" \
      "^    track 1: data, start 0, 300 blocks$" "^    track 2: data, start 11700, 300 blocks$"; do
    grep -Eq -- "$line" "$out/said" || { echo "FAIL: $1: no line matches: $line"; fail=1; }
  done
}

step "a CUE sheet of two sessions" 2 "^orbx-host: the CD-R in EMUDRV TWO SESSIONS 1\.00 holds 2 sessions and a CUE sheet one" \
  copy D: "$work/out.cue"
step "an ISO image of two tracks" 2 "^orbx-host: the CD-R in EMUDRV TWO SESSIONS 1\.00 holds 2 tracks; an ISO image holds one data track" \
  read D: "$work/out.iso"
step "an ISO image of a mode 2 track" 2 "^orbx-host: the CD-ROM in EMUDRV XA READER 1\.00 holds a mode 2 data track; an ISO image holds mode 1 sectors" \
  read X: "$work/out.iso"
for left in out.cue out.bin out.iso; do
  [ ! -e "$work/$left" ] || { echo "FAIL: $left was made"; fail=1; }
done

step "the copy onto a blank CD-R" 0 "^written and verified$" copy D: E:
step "the copy in the next process" 0 "^drive: +EMUDRV RECORDER E 1\.00$" disc E:
twoSessions "the copy"
cmp "$work/two.img" "$work/copy-cdr.img" || { echo "FAIL: the copy's medium differs from the source's"; fail=1; }

step "the dump into a .vordisc file" 0 "out\.vordisc: [0-9]+ bytes, the CD-R in EMUDRV TWO SESSIONS 1\.00$" \
  copy D: "$work/out.vordisc"
step "the .vordisc file onto a blank CD-R" 0 "^written and verified$" write "$work/out.vordisc" F:
step "the written file in the next process" 0 "^drive: +EMUDRV RECORDER F 1\.00$" disc F:
twoSessions "the written file"
cmp "$work/two.img" "$work/written-cdr.img" || { echo "FAIL: the written file's medium differs from the source's"; fail=1; }
[ $fail = 0 ] && echo "two sessions: refused by the one-session formats, kept by the copy and the .vordisc file"
exit $fail
