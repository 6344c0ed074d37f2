#!/bin/sh
# Rewritable discs that hold data keep it until the user says otherwise. Over virtual drives
# whose media hold the image (a DVD+RW, a BD-RE and a DVD-RW in restricted overwrite, each
# formatted, and a CD-RW with one closed session), each step a process of its own with its
# medium's command log read after it:
# - `write`, `write <folder>`, `copy` and `videocd --dvd` onto a medium that holds data are refused with exit
#   code 2, and the medium's image is as it was, with no WRITE, BLANK or FORMAT UNIT sent;
# - `write --erase` of an image the disc cannot take is refused before the erase, the medium
#   again as it was;
# - `erase` of the DVD+RW and `erase --full` of the BD-RE end well: the DVD+RW holds no volume,
#   isoinfo finds the BD-RE's "EMPTY MEDIA" volume; the erased DVD+RW then takes a write without
#   --erase, and so does the DVD-RW whose medium holds nothing but the erase's empty volume;
# - `write --erase` onto the DVD+RW and `write --erase --full` onto the BD-RE write the image
#   after the FORMAT UNIT or BLANK that erases, and the media begin with the image.
# Arguments: the Wine wrapper, orbx-host.exe, the work folder (made anew), an ISO image, a
# folder and an MPEG stream that a DVD-video disc takes.
set -u
. "$(dirname "$0")/../support/judges.sh"
run="$1"; exe="$2"; work="$3"; iso="$4"; tree="$5"; stream="$6"
command -v isoinfo >/dev/null 2>&1 || { echo "isoinfo not installed: skipped"; exit 77; }
[ -f "$iso" ] && [ -d "$tree" ] && [ -f "$stream" ] || { echo "no image $iso, folder $tree or stream $stream"; exit 1; }
rm -rf "$work" && mkdir -p "$work" || exit 1
out=$(mktemp -d) || exit 1
trap 'rm -rf "$out"' EXIT
blocks=$(( $(stat -c %s "$iso") / 2048 ))
for medium in source plusrw bdre minusrw cdrw; do cp "$iso" "$work/$medium.img" || exit 1; done
# Images that no CD and no DVD takes: the image, then zeros (sparse) up to the size.
cp "$iso" "$work/big-cd.iso" && truncate -s 900M "$work/big-cd.iso" || exit 1
cp "$iso" "$work/big-dvd.iso" && truncate -s 6G "$work/big-dvd.iso" || exit 1

drive() {  # target letter medium image [more lines]
  target="$1"; letter="$2"; medium="$3"; image="$4"; shift 4
  printf '%s\n' "[Adapter0.Target$target]" "Vendor=EMUDRV" "Product=DRIVE $letter" "Revision=1.00" \
    "DriveLetter=$letter" "Medium=$medium" "Image=$image.img" "CommandLog=$image.log" "$@"
}
{
  printf '%s\n' "[Scenario]" "Adapters=1" "[Adapter0]" "Targets=5" "MaxTransfer=65536"
  drive 0 D DVD-ROM source "Profiles=0008,0010"
  drive 1 H DVD+RW plusrw Formatted=1 Status=complete
  drive 2 I BD-RE bdre Formatted=1 Status=complete
  drive 3 J DVD-RW-RO minusrw Formatted=1 Status=complete
  drive 4 F CD-RW cdrw Status=complete Tracks=1
  printf '%s\n' "[Adapter0.Target4.Track1]" "Session=1" "Start=0" "Size=$blocks" "Written=$blocks" \
    "State=complete" "Type=data"
} > "$work/rewritable.ini"
export VOR_SPTI_SCENARIO="$work/rewritable.ini"

fail=0
step() {
  what="$1"; code="$2"; pattern="$3"; shift 3
  "$run" "$exe" "$@" > "$out/stdout" 2> "$out/stderr" < /dev/null
  got=$?
  cat "$out/stdout" "$out/stderr" | tr '\r' '\n' | grep -v -e '^wine: ' -e ':fixme:' -e ':err:' -e '^$' > "$out/said"
  printf '%s: exit %s\n' "$what" "$got"
  sed 's/^/    /' "$out/said"
  [ "$got" = "$code" ] || { echo "FAIL: $what: exit code $code expected, got $got"; fail=1; }
  grep -Eq -- "$pattern" "$out/said" || { echo "FAIL: $what: no line matches: $pattern"; fail=1; }
}
# The log's lines of the commands that change a medium: WRITE (10), (12), WRITE AND VERIFY,
# BLANK and FORMAT UNIT, each as "<line> <opcode>".
changes() { grep -En '^CDB (2a|aa|2e|a1|04)' "$work/$1.log" 2>/dev/null | sed -E 's/^([0-9]+):CDB (..).*/\1 \2/'; }
# refused WHAT CODE PATTERN MEDIUM COMMAND...: the step, then its medium as it was.
refused() {
  what="$1"; code="$2"; pattern="$3"; medium="$4"; shift 4
  cp "$work/$medium.img" "$out/before.img"
  step "$what" "$code" "$pattern" "$@"
  grep -q '^erasing' "$out/said" && { echo "FAIL: $what: an erase began"; fail=1; }
  [ -z "$(changes "$medium")" ] || { echo "FAIL: $what: the medium was changed: $(changes "$medium" | tr '\n' ' ')"; fail=1; }
  cmp -s "$out/before.img" "$work/$medium.img" || { echo "FAIL: $what: the medium's image changed"; fail=1; }
}
holds_image() {
  head -c "$(stat -c %s "$iso")" "$work/$1.img" | cmp -s - "$iso" || { echo "FAIL: $2: the medium does not hold the image"; fail=1; }
  isoinfo -d -i "$work/$1.img" | grep -q '^Volume id: DEMO$' || { echo "FAIL: $2: isoinfo finds no DEMO volume"; fail=1; }
}

held="holds data: --erase erases it before the write$"
refused "a write onto the DVD+RW" 2 "DVD\+RW in EMUDRV DRIVE H 1\.00 $held" plusrw write "$work/source.img" H:
refused "a write onto the BD-RE" 2 "BD-RE in EMUDRV DRIVE I 1\.00 $held" bdre write "$work/source.img" I:
refused "a write onto the DVD-RW in restricted overwrite" 2 "DVD-RW \(RO\) in EMUDRV DRIVE J 1\.00 $held" minusrw \
  write "$work/source.img" J:
refused "a folder onto the DVD+RW" 2 "DVD\+RW in EMUDRV DRIVE H 1\.00 holds data: erase it first \(orbx-host erase H:\)$" \
  plusrw write "$tree" H:
refused "a DVD-video disc onto the BD-RE" 2 "BD-RE in EMUDRV DRIVE I 1\.00 holds data: erase it first \(orbx-host erase I:\)$" \
  bdre videocd I: "$stream" --dvd
refused "a copy onto the BD-RE" 2 "BD-RE in EMUDRV DRIVE I 1\.00 holds data: erase it first \(orbx-host erase I:\)$" \
  bdre copy D: I:
refused "a copy onto the CD-RW" 2 "CD-RW in EMUDRV DRIVE F 1\.00 holds data: erase it first \(orbx-host erase F:\)$" \
  cdrw copy D: F:
refused "an image too large for any CD, with --erase" 1 "^orbx-host: the disc does not take the image: " cdrw \
  write "$work/big-cd.iso" F: --erase
refused "an image too large for any DVD, with --erase" 1 "^orbx-host: the disc does not take the image: " plusrw \
  write "$work/big-dvd.iso" H: --erase

step "the erase of the DVD+RW" 0 "^erased$" erase H:
[ "$(changes plusrw | cut -d' ' -f2 | sort -u)" = 04 ] || { echo "FAIL: the erase sent no FORMAT UNIT alone"; fail=1; }
[ -z "$(tr -d '\000' < "$work/plusrw.img" | head -c 1)" ] || { echo "FAIL: the erased DVD+RW holds data"; fail=1; }
step "a write onto the erased DVD+RW" 0 "^written and verified$" write "$work/source.img" H:
holds_image plusrw "the write onto the erased DVD+RW"
step "a write onto the DVD+RW with --erase" 0 "^written and verified$" write "$work/source.img" H: --erase
case "$(changes plusrw | cut -d' ' -f2 | uniq | head -n 2 | tr '\n' ' ')" in
  "04 2a " | "04 aa ") ;;
  *) echo "FAIL: the write --erase did not format before it wrote: $(changes plusrw | cut -d' ' -f2 | uniq | tr '\n' ' ')"; fail=1 ;;
esac
holds_image plusrw "the write --erase"

step "the whole erase of the BD-RE" 0 "^erased$" erase I: --full
sh "$(dirname "$0")/../driver/check_erased_disc.sh" "$work/bdre.img" || fail=1
# The erase's empty volume on another medium written in place is no data either.
head -c 1048576 "$work/bdre.img" > "$work/minusrw.img"
step "a write onto a DVD-RW holding the erase's empty volume" 0 "^written and verified$" write "$work/source.img" J:
holds_image minusrw "the write onto the DVD-RW"
step "a write onto the BD-RE with --erase --full" 0 "^written and verified$" write "$work/source.img" I: --erase --full
first=$(changes bdre | head -n 1 | cut -d' ' -f2)
[ "$first" = 04 ] || [ "$first" = a1 ] || { echo "FAIL: the BD-RE was not erased before the write ($first)"; fail=1; }
holds_image bdre "the write --erase --full"
[ $fail = 0 ] && echo "no medium that held data was written over without --erase, and every erase ended well"
judges_end $fail
