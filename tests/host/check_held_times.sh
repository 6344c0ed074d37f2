#!/bin/sh
# `orbx-host image --joliet --udf` and `write <folder> <drive> --joliet --udf` of a tree whose
# entries were last written after 2155, the last year an ISO 9660 record holds, and after
# 2185-07-21 23:34:33 UTC, where the library's clock (nanoseconds since 1601 in 64 bits) ends,
# made by a Wine whose zone is Europe/Berlin, east of Greenwich. Every tree must hold each
# time at its end, whole, never wrapped round: UDF records 2185-07-21 23:34:33 UTC for a time
# past the clock and the time itself before that; ISO 9660 and Joliet record
# 2155-12-31 23:59:59 local time for any time after 2155, with the offset of the entry's own
# date (22:59:59 UTC in winter, 21:59:59 in summer), where isoinfo shows the local day and
# 7-Zip the UTC time of each tree. Standard error names each
# such entry, and only those, once; the command ends with exit code 0. The image and the demo's
# DVD-R are judged alike.
# Arguments: wine-run.sh, orbx-host.exe, demo.ini, the demo reader's image, a work folder (made
# anew).
set -u
. "$(dirname "$0")/../support/judges.sh"
run="$1"; exe="$2"; ini="$3"; reader="$4"; work="$5"
for tool in isoinfo 7zz touch date; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool not found: skipped"; exit 77; }
done
zone=Europe/Berlin
[ "$(TZ=$zone date -d @0 +%H)" = 01 ] || { echo "no zone data for $zone: skipped"; exit 77; }
export LC_ALL=C
rm -rf "$work"
tree="$work/tree"
mkdir -p "$work/demo" "$tree/d2300" || exit 1
cp "$ini" "$reader" "$work/demo/" || exit 1
# path|source UTC time|ISO 9660 and Joliet: local day, UTC time|UDF: UTC time
expected="ok.txt|2030-04-05 06:07:08|Apr 5 2030|2030-04-05 06:07:08|2030-04-05 06:07:08
y2155.txt|2155-12-31 21:00:00|Dec 31 2155|2155-12-31 21:00:00|2155-12-31 21:00:00
y2156.txt|2156-01-01 00:00:00|Dec 31 2155|2155-12-31 22:59:59|2156-01-01 00:00:00
y2185.txt|2185-07-21 23:34:30|Dec 31 2155|2155-12-31 21:59:59|2185-07-21 23:34:30
y2200.txt|2200-01-01 00:00:00|Dec 31 2155|2155-12-31 22:59:59|2185-07-21 23:34:33
d2300/inside.txt|2100-01-01 00:00:00|Jan 1 2100|2100-01-01 00:00:00|2100-01-01 00:00:00
d2300|2300-05-05 00:00:00|Dec 31 2155|2155-12-31 21:59:59|2185-07-21 23:34:33"
printf '%s\n' "$expected" | while IFS='|' read -r path when rest; do
  case "$path" in *.txt) printf '%s\n' "$path" > "$tree/$path" ;; esac
  TZ=UTC touch -m -d "$when" "$tree/$path" || exit 1
done || exit 1
# The entries whose times a tree holds at its end.
held="y2156.txt y2185.txt y2200.txt d2300"

fail=0
judge() {
  what="$1"; medium="$2"
  tr -d '\r' < "$work/raw" | grep -v '%'; tr -d '\r' < "$work/raw-err" | tr '\r' '\n' | grep -v '%' | grep -v '^ *$' > "$work/err"
  cat "$work/err"
  [ "$code" = 0 ] || { echo "FAIL: orbx-host $what ended with $code"; fail=1; return; }
  for name in $held; do
    [ "$(grep -c "[\\\\/]$name: last written " "$work/err")" = 1 ] \
      || { echo "FAIL: $what does not name $name once as held"; fail=1; }
  done
  [ "$(grep -c ': last written ' "$work/err")" = 4 ] || { echo "FAIL: $what names other entries as held"; fail=1; }
  grep -q 'y2200\.txt: last written 2200-01-01 00:00:00 UTC, recorded as 2185-07-21 23:34:33 UTC' "$work/err" \
    || { echo "FAIL: $what does not say what y2200.txt is recorded as"; fail=1; }
  isoinfo -J -l -i "$medium" > "$work/joliet.txt" || fail=1
  isoinfo -l -i "$medium" > "$work/primary.txt" || fail=1
  TZ=UTC judge_7zz l -slt -tiso "$medium" > "$work/7zz-iso.txt" 2>&1 || { cat "$work/7zz-iso.txt"; fail=1; }
  TZ=UTC judge_7zz l -slt -tudf "$medium" > "$work/7zz-udf.txt" 2>&1 || { cat "$work/7zz-udf.txt"; fail=1; }
  printf '%s\n' "$expected" | {
    bad=0
    while IFS='|' read -r path when day isoUtc udfUtc; do
      name=${path##*/}
      case "$path" in */*) parent="/${path%/*}/" ;; *) parent=/ ;; esac
      joliet=$(listed "$work/joliet.txt" "$parent" "$name" | tr -s ' ')
      primary=$(listed "$work/primary.txt" "$(echo "$parent" | tr a-z A-Z)" "$name" | tr -s ' ')
      iso=$(modified "$work/7zz-iso.txt" "$path")
      udf=$(modified "$work/7zz-udf.txt" "$path")
      [ "$joliet" = "$day" ] || { echo "FAIL: $what: isoinfo -J -l dates $path '$joliet', expected '$day'"; bad=1; }
      [ "$primary" = "$day" ] || { echo "FAIL: $what: isoinfo -l dates $path '$primary', expected '$day'"; bad=1; }
      [ "$iso" = "$isoUtc" ] || { echo "FAIL: $what: 7zz -tiso dates $path '$iso', expected '$isoUtc'"; bad=1; }
      [ "$udf" = "$udfUtc" ] || { echo "FAIL: $what: 7zz -tudf dates $path '$udf', expected '$udfUtc'"; bad=1; }
      echo "$what $path: $when UTC; ISO '$primary', Joliet '$joliet', 7zz ISO '$iso', UDF '$udf'"
    done
    exit $bad
  } || fail=1
}
# The modification time 7-Zip lists for a path, to the second.
modified() {
  awk -v want="$2" '/^Path = /{p=substr($0,8)} /^Modified = /{if (p==want) print substr($0,12,19)}' "$1"
}
# isoinfo's date of the entry named $3 in the listing of folder $2 (Month day year).
listed() {
  awk -v dir="Directory listing of $2" -v name="$3" '
    /^Directory listing of /{inside=($0==dir); next}
    inside { sub(/;1$/, "", $NF); sub(/\.$/, "", $NF); if (toupper($NF)==toupper(name)) { print $(NF-6), $(NF-5), $(NF-4); exit } }' "$1"
}

TZ=$zone "$run" "$exe" image "$tree" "$work/held.iso" --joliet --udf > "$work/raw" 2> "$work/raw-err"
code=$?
judge image "$work/held.iso"
TZ=$zone VOR_SPTI_SCENARIO="$work/demo/demo.ini" "$run" "$exe" write "$tree" E: --joliet --udf \
  < /dev/null > "$work/raw" 2> "$work/raw-err"
code=$?
judge write "$work/demo/demo-dvdr.img"
[ $fail = 0 ] && echo "every tree holds each time, or its end, and the held ones are named"
judges_end $fail
