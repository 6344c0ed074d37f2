#!/bin/sh
# Every recordable medium of the virtual drives remembers what `orbx-host write` put on it.
# For each, `disc` finds it blank before the write; after it, `disc` in the next process finds
# the medium recorded with the image's blocks in its first track (a DVD-RW that the writer
# formatted is in restricted overwrite now, a mode of the same disc), and a further process
# that names the scenario by its bare name in its folder prints the same. The medium's image
# begins with the ISO image, which isoinfo reads there.
# Arguments: the Wine wrapper, orbx-host.exe, the work folder (made anew) and an ISO image
# labelled DEMO.
set -u
run="$1"; exe="$2"; work="$3"; iso="$4"
. "$(dirname "$0")/../support/judges.sh"
command -v isoinfo >/dev/null 2>&1 || { echo "isoinfo missing: skipped"; exit 77; }
rm -rf "$work" && mkdir -p "$work" || exit 1
work=$(cd "$work" && pwd)
# The formatted media's images are as large as their capacity.
trap 'rm -f "$work"/*.img' EXIT
blocks=$(( $(stat -c %s "$iso") / 2048 ))

# The scenario's name of each medium, its drive letter and the name `disc` gives it after the
# write.
media="CD-R:H:CD-R CD-RW:I:CD-RW DVD-R:J:DVD-R DVD-R-DL:K:DVD-R_DL DVD-RW:L:DVD-RW_(RO) DVD+R:M:DVD+R
DVD+R-DL:N:DVD+R_DL DVD+RW:O:DVD+RW DVD-RAM:P:DVD-RAM BD-R:Q:BD-R BD-RE:R:BD-RE"
count=$(echo $media | wc -w)
{
  printf '[Scenario]\nAdapters=1\n[Adapter0]\nIdentifier=MEDIA\nTargets=%s\nMaxTransfer=65536\n' "$count"
  target=0
  for entry in $media; do
    medium=${entry%%:*}; rest=${entry#*:}; letter=${rest%%:*}
    printf '[Adapter0.Target%s]\nVendor=EMUDRV\nProduct=%s\nRevision=1.00\nDriveLetter=%s\nMedium=%s\n' \
      "$target" "$medium" "$letter" "$medium"
    printf 'Image=%s.img\nPersist=1\nCapacity=65536\n' "$medium"
    target=$((target + 1))
  done
} > "$work/media.ini"
export VOR_SPTI_SCENARIO="$work/media.ini"

fail=0
said() { tr -d '\r' | grep -v -e '^wine: ' -e ':fixme:' -e ':err:'; }
for entry in $media; do
  medium=${entry%%:*}; rest=${entry#*:}; letter=${rest%%:*}; shown=$(echo "${rest#*:}" | tr '_' ' ')
  before=$("$run" "$exe" disc "$letter:" 2>&1 < /dev/null | said)
  echo "$before" | grep -q "^disc: .*, blank$" || { echo "FAIL: $medium: not blank before the write:"; echo "$before"; fail=1; }
  wrote=$("$run" "$exe" write "$iso" "$letter:" 2>&1 < /dev/null | said)
  echo "$wrote" | grep -q "^written and verified$" || { echo "FAIL: $medium: the write failed:"; echo "$wrote"; fail=1; }
  after=$("$run" "$exe" disc "$letter:" 2>&1 < /dev/null | said)
  printf '%s after the write:\n%s\n' "$medium" "$after" | sed '2,$s/^/    /'
  echo "$after" | grep -Eq "^disc: +$(echo "$shown" | sed 's/[+()]/\\&/g'), (complete|appendable)$" \
    || { echo "FAIL: $medium: the next process does not find the $shown recorded"; fail=1; }
  track=$(echo "$after" | sed -n 's/^    track 1: data, start 0, \([0-9]*\) blocks$/\1/p')
  [ -n "$track" ] && [ "$track" -ge "$blocks" ] \
    || { echo "FAIL: $medium: track 1 does not hold the image's $blocks blocks"; fail=1; }
  again=$(cd "$work" && VOR_SPTI_SCENARIO=media.ini && "$run" "$exe" disc "$letter:" 2>&1 < /dev/null | said)
  [ "$after" = "$again" ] || { echo "FAIL: $medium: the scenario by its bare name gives another disc:"; echo "$again"; fail=1; }
  cmp -n "$(stat -c %s "$iso")" "$iso" "$work/$medium.img" || { echo "FAIL: $medium: the image is not on the medium"; fail=1; }
  isoinfo -d -i "$work/$medium.img" | grep -q '^Volume id: DEMO$' \
    || { echo "FAIL: $medium: isoinfo finds no volume DEMO on the medium"; fail=1; }
done
judges_end $fail
