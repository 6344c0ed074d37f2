#!/bin/sh
# `orbx-host read` of media written in place, each one formatted track over its whole capacity
# (8,192 blocks here) whatever it holds: the ISO image ends where the disc's file systems end.
# A DVD+RW holding the demo image gives the image's volume space, as isoinfo reads it from the
# image, and the tools find the tree in it; a BD-RE holding mkudffs' UDF volume of 3,000
# blocks gives the blocks up to the end of its partition, as udfinfo reads it; a BD-RE after
# `erase --full` and a DVD-RW in restricted overwrite holding that erase's empty volume hold
# no volume: exit code 2, and no file is made.
# Arguments: the Wine wrapper, orbx-host.exe, the work folder (made anew), an ISO image and
# the folder it was made of.
set -u
. "$(dirname "$0")/../support/judges.sh"
run="$1"; exe="$2"; work="$3"; iso="$4"; tree="$5"
for tool in isoinfo udfinfo mkudffs cmp; do
  command -v "$tool" >/dev/null 2>&1 || [ -x "/usr/sbin/$tool" ] || { echo "$tool not installed: skipped"; exit 77; }
done
mkudffs=$(command -v mkudffs || echo /usr/sbin/mkudffs)
[ -f "$iso" ] && [ -d "$tree" ] || { echo "no image $iso or folder $tree"; exit 1; }
rm -rf "$work" && mkdir -p "$work" || exit 1
out=$(mktemp -d) || exit 1
trap 'rm -rf "$out"' EXIT
cp "$iso" "$work/plusrw.img" || exit 1
"$mkudffs" --media-type=hd --blocksize=2048 --label=INPLACE "$work/udf.img" 3000 > /dev/null || exit 1
cp "$work/udf.img" "$work/bdre.img" && cp "$iso" "$work/erased.img" || exit 1

drive() {  # target letter medium image
  printf '%s\n' "[Adapter0.Target$1]" "Vendor=EMUDRV" "Product=DRIVE $2" "Revision=1.00" "DriveLetter=$2" \
    "Medium=$3" "Image=$4.img" "Formatted=1" "Status=complete" "Capacity=8192"
}
{
  printf '%s\n' "[Scenario]" "Adapters=1" "[Adapter0]" "Targets=4" "MaxTransfer=65536"
  drive 0 H DVD+RW plusrw
  drive 1 I BD-RE bdre
  drive 2 K BD-RE erased
  drive 3 J DVD-RW-RO minusrw
} > "$work/in-place.ini"
export VOR_SPTI_SCENARIO="$work/in-place.ini"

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
# read_as NAME SOURCE BLOCKS: the read file holds the source's first BLOCKS blocks, no more.
read_as() {
  bytes=$(( $3 * 2048 ))
  [ "$(stat -c %s "$work/$1" 2>/dev/null)" = "$bytes" ] \
    || { echo "FAIL: $1 holds $(stat -c %s "$work/$1" 2>/dev/null) bytes, expected $bytes"; fail=1; }
  head -c "$bytes" "$2" | cmp -s - "$work/$1" || { echo "FAIL: $1 is not the first $3 blocks of $2"; fail=1; }
}

space=$(isoinfo -d -i "$iso" | sed -n 's/^Volume size is: //p')
step "the DVD+RW holding the image" 0 "/plusrw\.iso: $(( space * 2048 )) bytes, the data track of the DVD\+RW" \
  read H: "$work/plusrw.iso"
read_as plusrw.iso "$iso" "$space"
ISO_VOLUME_ID=DEMO sh "$(dirname "$0")/../image/check_iso_tree.sh" "$work/plusrw.iso" "$tree" || fail=1

partition=$(udfinfo "$work/udf.img" | sed -n 's/^start=\([0-9]*\), blocks=\([0-9]*\), type=PSPACE$/\1 \2/p')
set -- $partition
[ $# = 2 ] || { echo "udfinfo gives no partition of mkudffs' volume"; exit 1; }
ends=$(( $1 + $2 ))
step "the BD-RE holding a UDF volume" 0 "/bdre\.iso: $(( ends * 2048 )) bytes, the data track of the BD-RE" \
  read I: "$work/bdre.iso"
read_as bdre.iso "$work/udf.img" "$ends"

step "the erase of a BD-RE" 0 "^erased$" erase K: --full
head -c 1048576 "$work/erased.img" > "$work/minusrw.img"
for d in "K:the erased BD-RE:BD-RE" "J:the DVD-RW holding the erase's empty volume:DVD-RW \\(RO\\)"; do
  letter=${d%%:*}; rest=${d#*:}; label=${rest%%:*}; medium=${rest#*:}
  step "$label" 2 "^orbx-host: the $medium in EMUDRV DRIVE $letter 1\.00 holds no ISO 9660 volume and no UDF partition" \
    read "$letter:" "$work/none.iso"
  ls "$work"/none.iso* > /dev/null 2>&1 && { echo "FAIL: $label: a file was made"; rm -f "$work"/none.iso*; fail=1; }
done
[ $fail = 0 ] && echo "every medium written in place was read up to the end of its file systems, or refused without one"
judges_end $fail
