#!/bin/sh
# The Linux half of video.VideoCDPair: vcd-info judges the BIN/CUE image <kind> (vcd11, vcd20
# or svcd) that the Wine half built from two streams, and the MPEG tracks vcdxrip extracts must
# be the two streams byte for byte. Skips (77) without vcd-info and vcdxrip or the image.
. "$(dirname "$0")/../support/judges.sh"
dir=$(cd "$1" && pwd) kind=$2 first=$3 second=$4
for tool in vcd-info vcdxrip; do
  command -v $tool >/dev/null 2>&1 || { echo "$tool missing (vcdimager): skipped"; exit 77; }
done
[ -f "$dir/$kind.cue" ] || { echo "no $kind image (ffmpeg missing when it was built): skipped"; exit 77; }
fail=0
expect() {
  printf '%s\n' "$out" | grep -qE -- "$1" || { echo "missing: $1"; fail=1; }
}
refuse() {
  ! printf '%s\n' "$out" | grep -qE -- "$1" || { echo "unexpected: $1"; fail=1; }
}

# The LSNs of the MPEG tracks, from the INDEX 01 lines of tracks 2 and 3.
lsns=$(awk '/INDEX 01/ { split($3, m, ":"); print (m[1] * 60 + m[2]) * 75 + m[3] }' "$dir/$kind.cue" | tail -n +2)
set -- $lsns
[ $# -eq 2 ] || { echo "the cue has not two MPEG tracks: $lsns"; exit 1; }
lsn1=$1 lsn2=$2

options="-f -I -E -p -L -T -F -P"
[ "$kind" = svcd ] && options="$options -s -X"
out=$(cd "$dir" && vcd_info -B -c "$kind.cue" $options 2>&1) || { echo "$out"; echo "vcd-info failed"; exit 1; }
expect "^ entries: 2$"
expect "ENTRY\[00\]: track#  1 \(SEQUENCE\[0\]\), LSN +$lsn1"
expect "ENTRY\[01\]: track#  2 \(SEQUENCE\[1\]\), LSN +$lsn2"
expect 'CD-ROM TRACKS \(1 - 3\)'
case $kind in
vcd11)
  expect '^VCD 1\.1 detected'
  expect "volume id: \`VIDEOCD'"
  for folder in CDI EXT SEGMENT; do
    expect "^  d .*\[LSN +[0-9]+\] +2048  $folder\$"
    # The folder's listing holds nothing but its dot entries.
    entries=$(printf '%s\n' "$out" | awk -v f=" /$folder/:" '$0 == f { on = 1; next } on && /^$/ { on = 0 } on' |
      grep -cvE '  \.\.?$')
    [ "$entries" = 0 ] || { echo "$folder is not empty"; fail=1; }
  done
  refuse 'LOT\.VCD|PSD\.VCD|LOT_X\.VCD|PSD_X\.VCD'
  ;;
vcd20)
  expect '^VCD 2\.0 detected'
  expect 'psd size: 40$'
  expect 'offset multiplier: 0x08$'
  expect '^ maximum lid: 2$'
  expect 'PSD_X\.VCD'
  ;;
svcd)
  expect '^SVCD detected'
  expect "volume id: \`SUPERVCD'"
  expect 'psd size: 40$'
  expect 'offset multiplier: 0x08$'
  expect '^ maximum lid: 2$'
  ;;
esac
# Every scan point of SEARCH.DAT lies in one of the MPEG tracks, and every one of SCANDATA.DAT
# in the track its sequence offset gives it.
if [ "$kind" = svcd ]; then
  bad=$(printf '%s\n' "$out" | awk -v t1=$lsn1 -v t2=$lsn2 '
    / leadout$/ { end = $3 + 0 }
    /^ scanpoint\[[0-9]+\]: .* sector: LSN / { search++; lsn = $(NF - 2)
      if (!(lsn >= t1 && lsn < t2 - 150 || lsn >= t2 && lsn < end)) print "SEARCH.DAT point outside the tracks: " $0 }
    /track \[1\]: TOC num: 3, sd offset: / { second = $NF + 0 }
    /^ \(scanpoint\[0\] offset = / { first = $NF + 0 }
    /^  scanpoint\[[0-9]+\] \(ofs: / { scan++; lsn = $(NF - 2); ofs = $3 + 0
      if (ofs - first < second ? !(lsn >= t1 && lsn < t2 - 150) : !(lsn >= t2 && lsn < end))
        print "SCANDATA.DAT point outside its track: " $0 }
    END { if (!search || !scan || !end || !second) print "no scan points or sequence offsets" }')
  [ -z "$bad" ] || { printf '%s\n' "$bad"; fail=1; }
fi
# vcd-info's warnings and errors fail the judges; other complaints name an error too.
complaints=$(printf '%s\n' "$out" | grep -i error)
[ -z "$complaints" ] || { printf '%s\n' "$complaints"; fail=1; }
[ $fail -eq 0 ] || { printf '%s\n' "$out"; exit 1; }

rip=$(mktemp -d) || exit 1
trap 'rm -rf "$rip"' EXIT
ripped=$(cd "$rip" && vcd_xrip -c "$dir/$kind.cue" 2>&1) || { echo "$ripped"; echo "vcdxrip failed"; exit 1; }
cmp "$rip/avseq01.mpg" "$first" || fail=1
cmp "$rip/avseq02.mpg" "$second" || fail=1
[ $fail -eq 0 ] || { echo "$ripped"; exit 1; }
echo "vcd-info reads the $kind image and vcdxrip rips both streams back"
judges_end 0
