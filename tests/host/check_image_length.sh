#!/bin/sh
# `orbx-host write` of ISO images against the length their volume claims, each onto the blank
# CD-R of a virtual recorder whose commands go to a log file, one row a scenario. An image
# shorter than its volume (cut at a sector boundary; a primary or a Joliet descriptor that
# claims more than the file holds; a UDF volume of mkudffs cut inside its partition) must be
# refused with exit code 2 in one line that names the file and both sizes, with no command in
# the log and the CD-R blank. An image that holds its whole volume (mkudffs' volume, the demo
# image with the blocks behind its volume space) must be written and verified, and the CD-R
# must then begin with it, as cmp and isoinfo or udfinfo read it.
# Arguments: the Wine wrapper, orbx-host.exe, the work folder (made anew), the demo image.
set -u
. "$(dirname "$0")/../support/judges.sh"
run="$1"; exe="$2"; work="$3"; iso="$4"
mkudffs=$(command -v mkudffs || echo /usr/sbin/mkudffs)
for tool in isoinfo udfinfo "$mkudffs"; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool not installed: skipped"; exit 77; }
done
[ -f "$iso" ] || { echo "no image $iso"; exit 1; }
rm -rf "$work" && mkdir -p "$work" || exit 1
out=$(mktemp -d) || exit 1
trap 'rm -rf "$out"' EXIT

space=$(isoinfo -d -i "$iso" | sed -n 's/^Volume size is: //p')
[ -n "$space" ] || { echo "isoinfo reads no volume size of $iso"; exit 1; }
cp "$iso" "$work/whole.iso"
head -c $(( (space - 30) * 2048 )) "$iso" > "$work/cut.iso"
# set_space FILE BLOCK SIZE: the volume space size of the descriptor at BLOCK, in both byte
# orders.
octal() { printf '\\%03o' "$@"; }
set_space() {
  n=$3
  printf "$(octal $((n & 255)) $((n >> 8 & 255)) $((n >> 16 & 255)) $((n >> 24 & 255)) \
                  $((n >> 24 & 255)) $((n >> 16 & 255)) $((n >> 8 & 255)) $((n & 255)))" \
    | dd of="$1" bs=1 seek=$(( $2 * 2048 + 80 )) conv=notrunc status=none || exit 1
}
cp "$iso" "$work/claims-10gb.iso" && set_space "$work/claims-10gb.iso" 16 5000000
imageBlocks=$(( $(stat -c %s "$iso") / 2048 ))
cp "$iso" "$work/joliet-claims.iso" && set_space "$work/joliet-claims.iso" 17 $(( imageBlocks + 1 ))
isoinfo -d -i "$work/joliet-claims.iso" | grep -q '^Joliet' || { echo "the demo image has no Joliet descriptor at block 17"; exit 1; }
"$mkudffs" --media-type=hd --blocksize=2048 --label=LENGTH "$work/udf.iso" 3000 > /dev/null || exit 1
partition=$(udfinfo "$work/udf.iso" | sed -n 's/^start=\([0-9]*\), blocks=\([0-9]*\), type=PSPACE$/\1 \2/p')
set -- $partition
[ $# = 2 ] || { echo "udfinfo gives no partition of mkudffs' volume"; exit 1; }
partitionEnd=$(( $1 + $2 ))
head -c $(( (partitionEnd - 1) * 2048 )) "$work/udf.iso" > "$work/udf-cut.iso"

fail=0
n=0
# row WHAT FILE EXIT PATTERN
row() {
  what="$1"; file="$2"; expected="$3"; pattern="$4"
  n=$((n + 1))
  printf '%s\n' "[Scenario]" "Adapters=1" "[Adapter0]" "Targets=1" "MaxTransfer=65536" \
    "[Adapter0.Target0]" "Vendor=EMUDRV" "Product=LENGTH RECORDER" "Revision=1.00" "DriveLetter=E" \
    "Medium=CD-R" "Status=blank" "Image=cdr$n.img" "CommandLog=cdr$n.log" > "$work/cdr$n.ini"
  : > "$work/cdr$n.img"
  VOR_SPTI_SCENARIO="$work/cdr$n.ini" "$run" "$exe" write "$work/$file" E: < /dev/null > "$out/stdout" 2> "$out/stderr"
  code=$?
  cat "$out/stdout" "$out/stderr" | tr '\r' '\n' | grep -v -e '^wine: ' -e ':fixme:' -e ':err:' -e '^$' > "$out/said"
  printf '%s: exit %s: %s\n' "$what" "$code" "$(tail -n 1 "$out/said")"
  [ "$code" = "$expected" ] || { echo "FAIL: $what: exit code $code, expected $expected"; cat "$out/said"; fail=1; }
  grep -Eq -- "$pattern" "$out/said" || { echo "FAIL: $what: no line matches: $pattern"; fail=1; }
  if [ "$expected" = 2 ]; then
    [ "$(wc -l < "$out/said")" = 1 ] || { echo "FAIL: $what: more than the one line of the refusal"; fail=1; }
    [ -s "$work/cdr$n.log" ] && { echo "FAIL: $what: commands reached the drive"; fail=1; }
    [ -s "$work/cdr$n.img" ] && { echo "FAIL: $what: the CD-R was written"; fail=1; }
  else
    head -c "$(stat -c %s "$work/$file")" "$work/cdr$n.img" | cmp -s - "$work/$file" \
      || { echo "FAIL: $what: the CD-R does not begin with the image"; fail=1; }
  fi
}
short() {  # the refusal's line: the file, what claims, the claimed bytes and blocks, the file's bytes
  echo "^orbx-host: .*/$1 is shorter than its volume: its $2 claims $(( $3 * 2048 )) bytes \\($3 blocks\\), the file holds $(stat -c %s "$work/$1") bytes$"
}

row "an image cut inside its volume space" cut.iso 2 "$(short cut.iso "primary volume descriptor" "$space")"
row "a primary descriptor that claims 10 GB" claims-10gb.iso 2 "$(short claims-10gb.iso "primary volume descriptor" 5000000)"
row "a Joliet descriptor that claims more than the file" joliet-claims.iso 2 \
  "$(short joliet-claims.iso "Joliet volume descriptor" $(( imageBlocks + 1 )))"
row "a UDF volume cut inside its partition" udf-cut.iso 2 "$(short udf-cut.iso "UDF partition" "$partitionEnd")"
row "a whole UDF volume" udf.iso 0 "^written and verified$"
udfinfo "$work/cdr$n.img" > /dev/null || { echo "FAIL: udfinfo does not read the written UDF volume"; fail=1; }
row "an image with blocks behind its volume space" whole.iso 0 "^written and verified$"
isoinfo -d -i "$work/cdr$n.img" | grep -q '^Volume id: DEMO$' || { echo "FAIL: isoinfo finds no DEMO volume on the CD-R"; fail=1; }
[ $fail = 0 ] && echo "every image shorter than its volume was refused before any drive command, and the whole ones written"
judges_end $fail
