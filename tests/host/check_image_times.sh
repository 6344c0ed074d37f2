#!/bin/sh
# `orbx-host image --joliet --udf` over a tree whose files and folders were last written in
# 1970, 1999 (in winter and in summer time), 2038 and 2100, each with its seconds, imaged by a
# Wine whose zone is Europe/Berlin, so that every record carries a local time and its offset.
# Two files written an hour and a half before midnight UTC, one in winter and one in summer,
# each listed after entries of the other season, fall on another local day with its offset.
# Judged on Linux against the sources' times: isoinfo -l and -J -l show each entry's local
# date, osirrox extracts every file and folder with its UTC time, and 7-Zip lists the Joliet and
# the UDF tree with each entry's UTC time to the second.
# Arguments: wine-run.sh, orbx-host.exe, a work folder (made anew).
set -u
. "$(dirname "$0")/../support/judges.sh"
run="$1"; exe="$2"; work="$3"
for tool in isoinfo osirrox 7zz touch stat date; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool not found: skipped"; exit 77; }
done
zone=Europe/Berlin
[ "$(TZ=$zone date -d @0 +%H)" = 01 ] || { echo "no zone data for $zone: skipped"; exit 77; }
export LC_ALL=C
rm -rf "$work"
tree="$work/tree"
mkdir -p "$tree/d2038/d1999" "$tree/d2100"
# path, UTC time; folders after what they hold, since a new entry moves a folder's time.
stamps="f1970.txt|1970-01-02 03:04:05
f1999.txt|1999-12-31 23:59:58
d2038/summer.txt|1999-07-15 10:20:30
d2038/winter.txt|2031-01-15 22:30:00
d2038/f2100.txt|2100-03-01 12:34:56
d2100/summer.txt|2030-07-01 22:30:00
d2038/d1999/f2038.txt|2038-01-19 03:14:09
d2038/d1999|1999-07-04 05:06:07
d2038|2038-06-30 21:43:17
d2100|2100-12-30 22:33:44"
printf '%s\n' "$stamps" | while IFS='|' read -r path when; do
  case "$path" in d*/*.txt|f*) printf '%s\n' "$path" > "$tree/$path" ;; esac
  TZ=UTC touch -m -d "$when" "$tree/$path" || exit 1
done || exit 1

TZ=$zone "$run" "$exe" image "$tree" "$work/times.iso" --joliet --udf > "$work/raw" 2>&1
code=$?
tr '\r' '\n' < "$work/raw" | grep -v '%' | grep -v '^ *$'
[ "$code" = 0 ] || { echo "FAIL: orbx-host image ended with $code"; exit 1; }

fail=0
# isoinfo prints a record's own clock fields: the local date in the image's zone.
isoinfo -l -i "$work/times.iso" > "$work/primary.txt" || fail=1
isoinfo -J -l -i "$work/times.iso" > "$work/joliet.txt" || fail=1
osirrox -abort_on FAILURE -joliet on -indev "$work/times.iso" -extract / "$work/osirrox" > "$work/osirrox.log" 2>&1 \
  || { cat "$work/osirrox.log"; echo "FAIL: osirrox could not extract"; fail=1; }
TZ=UTC judge_7zz l -slt "$work/times.iso" > "$work/7zz-iso.txt" 2>&1 || { cat "$work/7zz-iso.txt"; fail=1; }
TZ=UTC judge_7zz l -slt -tudf "$work/times.iso" > "$work/7zz-udf.txt" 2>&1 || { cat "$work/7zz-udf.txt"; fail=1; }

# The modification time 7-Zip lists for a path (its "Path = " block, times in TZ=UTC).
modified() {
  awk -v want="$2" '/^Path = /{p=substr($0,8)} /^Modified = /{if (p==want) print substr($0,12,19)}' "$1"
}
# isoinfo's date of the entry named $3 in the listing of folder $2 (Month day year).
listed() {
  awk -v dir="Directory listing of $2" -v name="$3" '
    /^Directory listing of /{inside=($0==dir); next}
    inside { sub(/;1$/, "", $NF); if (toupper($NF)==toupper(name)) { print $(NF-6), $(NF-5), $(NF-4); exit } }' "$1"
}

printf '%s\n' "$stamps" | {
  bad=0
  while IFS='|' read -r path when; do
    epoch=$(stat -c %Y "$tree/$path")
    utc=$(TZ=UTC date -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
    local_day=$(TZ=$zone date -d "@$epoch" '+%b %-d %Y')
    name=${path##*/}
    case "$path" in */*) parent="/${path%/*}/" ;; *) parent=/ ;; esac
    joliet=$(listed "$work/joliet.txt" "$parent" "$name" | tr -s ' ')
    primary=$(listed "$work/primary.txt" "$(echo "$parent" | tr a-z A-Z)" "$name" | tr -s ' ')
    [ "$joliet" = "$local_day" ] || { echo "FAIL: isoinfo -J -l dates $path '$joliet', expected '$local_day'"; bad=1; }
    [ "$primary" = "$local_day" ] || { echo "FAIL: isoinfo -l dates $path '$primary', expected '$local_day'"; bad=1; }
    got=""
    [ -e "$work/osirrox/$path" ] && got=$(stat -c %Y "$work/osirrox/$path")
    [ "$got" = "$epoch" ] || { echo "FAIL: osirrox gives $path the time ${got:-none}, expected $epoch ($utc UTC)"; bad=1; }
    iso=$(modified "$work/7zz-iso.txt" "$path")
    udf=$(modified "$work/7zz-udf.txt" "$path")
    [ "$iso" = "$utc" ] || { echo "FAIL: 7zz (Joliet) dates $path '$iso', expected '$utc'"; bad=1; }
    [ "$udf" = "$utc" ] || { echo "FAIL: 7zz -tudf dates $path '$udf', expected '$utc'"; bad=1; }
    echo "$path: $utc UTC, $local_day in $zone; osirrox $got, 7zz ISO '$iso', UDF '$udf'"
  done
  exit $bad
} || fail=1

[ $fail = 0 ] && echo "every entry carries its source's time"
judges_end $fail
