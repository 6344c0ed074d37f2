#!/bin/sh
# Runs `orbx-host write` with files that are no disc image onto a virtual recorder whose
# commands go to a log file, row by row: each row must end with exit code 2, one line on
# standard error naming the file, nothing on standard output, no command in the recorder's log
# and its blank disc untouched.
# Arguments: the Wine wrapper, orbx-host.exe, the work folder (made anew).
set -u
run="$1"; exe="$2"; work="$3"
rm -rf "$work" && mkdir -p "$work" || exit 1
printf '%s\n' "[Scenario]" "Adapters=1" "[Adapter0]" "Targets=1" "MaxTransfer=65536" \
  "[Adapter0.Target0]" "Vendor=EMUDRV" "Product=LOGGED RECORDER" "Revision=1.00" "DriveLetter=E" \
  "Medium=DVD-R" "Status=blank" "Image=dvdr.img" "CommandLog=commands.log" > "$work/recorder.ini"
: > "$work/dvdr.img"
export VOR_SPTI_SCENARIO="$work/recorder.ini"
out=$(mktemp -d) || exit 1
trap 'rm -rf "$out"' EXIT

# The files: text under an ISO name (a size of no whole sector, and none at all), text under a
# name of no image format, a CUE sheet without a FILE line, a .vordisc that is no chunk file,
# and a name without a point whose content no format's probe takes.
printf 'not a disc image\n' > "$work/notes.iso"
: > "$work/empty.iso"
head -c 4096 /dev/urandom > "$work/photo.jpg"
printf 'TITLE "nothing"\r\nREM no files here\r\n' > "$work/sheet.cue"
head -c 3000 /dev/zero > "$work/broken.vordisc"
printf 'plain words\n' > "$work/README"

fail=0
row() {
  what="$1"; file="$2"; reason="$3"
  rm -f "$work/commands.log"
  "$run" "$exe" write "$work/$file" E: > "$out/stdout" 2> "$out/stderr" < /dev/null
  code=$?
  grep -v -e '^wine: ' -e ':fixme:' -e ':err:' "$out/stderr" | tr -d '\r' > "$out/said"
  lines=$(wc -l < "$out/said")
  printf '%s: exit %s: %s\n' "$what" "$code" "$(cat "$out/said")"
  [ "$code" = 2 ] || { echo "FAIL: $what: exit code $code, expected 2"; fail=1; }
  [ "$lines" = 1 ] && grep -q "^orbx-host: .*$file" "$out/said" \
    || { echo "FAIL: $what: expected one line on standard error naming $file"; fail=1; }
  grep -Eq -- "$reason" "$out/said" || { echo "FAIL: $what: the line does not say why ($reason)"; fail=1; }
  [ -s "$out/stdout" ] && { echo "FAIL: $what: wrote to standard output:"; cat "$out/stdout"; fail=1; }
  # The module makes the log when it loads the scenario; no line means no command.
  if [ -s "$work/commands.log" ]; then
    echo "FAIL: $what: commands reached the drive:"; head -n 5 "$work/commands.log"; fail=1
  fi
  [ -s "$work/dvdr.img" ] && { echo "FAIL: $what: the disc was written"; fail=1; }
}

row "text under an ISO name" notes.iso "no ISO image: 17 bytes"
row "an empty ISO" empty.iso "no ISO image: the file is empty"
row "a file of no image format" photo.jpg "is no disc image"
row "a CUE sheet without files" sheet.cue "cannot read the image"
row "a .vordisc that is none" broken.vordisc "cannot read the image"
row "a name without a point" README "is no disc image"
# The log itself works: listing the drives leaves their commands in it.
rm -f "$work/commands.log"
"$run" "$exe" drives > /dev/null 2>&1 < /dev/null
grep -q '^CDB 12' "$work/commands.log" 2>/dev/null || { echo "FAIL: the recorder logged no INQUIRY for drives"; fail=1; }
[ $fail = 0 ] && echo "every file that is no image was refused with exit code 2 before any drive was used"
exit $fail
