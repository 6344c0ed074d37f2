#!/usr/bin/env bash
# `orbx-host write` of a 300 MiB ISO (or the MiB given) to a blank virtual DVD-R of
# vor_spti.dll, with its verification, against cp + cmp of the same file in the same folder:
# five rounds, the two ways in turn in each, every round on a fresh medium. Printed: each
# round's seconds with the machine's load beside them, best and median of each way, and the
# ratio of their speeds (cp + cmp's time over orbx-host's).
#   bench/host_write_bench.sh [build folder] [MiB] [work folder]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
mib=${2:-300}
work=${3:-${TMPDIR:-/tmp}/orbx-host-write-bench}
exe=$build/bin/orbx-host.exe
[ -f "$exe" ] || { echo "no $exe: build first"; exit 1; }
mkdir -p "$work"
iso=$work/image.iso
if [ "$(stat -c %s "$iso" 2>/dev/null || echo 0)" != $((mib * 1048576)) ]; then
  head -c $((mib * 1048576)) /dev/urandom > "$iso"
fi
cat "$iso" > /dev/null  # warm the page cache

seconds() { local t0 t1; t0=$(date +%s.%N); "$@"; t1=$(date +%s.%N); echo "$t1 - $t0" | bc; }
host_write() {
  local ini=$work/scenario.ini
  rm -f "$work/medium.img"
  printf '%s\n' "[Scenario]" "Adapters=1" "[Adapter0]" "Targets=1" "MaxTransfer=65536" \
    "[Adapter0.Target0]" "Vendor=EMUDRV" "Product=BENCH RECORDER" "Revision=1.00" "DriveLetter=E" \
    "Medium=DVD-R" "Status=blank" "Image=medium.img" > "$ini"
  VOR_SPTI_SCENARIO="$ini" "$here/scripts/wine-run.sh" "$exe" write "$iso" E: < /dev/null > "$work/host.out" 2>&1 \
    || { echo "orbx-host write failed:"; tr '\r' '\n' < "$work/host.out" | tail -n 5; exit 1; }
}
copy_compare() {
  cp "$iso" "$work/copy.iso"
  cmp "$iso" "$work/copy.iso"
}

# The Wine server and the prefix are up before the first timed run.
"$here/scripts/wine-run.sh" "$exe" --help > /dev/null 2>&1 || true

host=() plain=()
for round in 1 2 3 4 5; do
  load=$(cut -d' ' -f1-3 /proc/loadavg)
  h=$(seconds host_write)
  p=$(seconds copy_compare)
  host+=("$h") plain+=("$p")
  printf 'round %d: orbx-host write+verify %.2f s  cp+cmp %.2f s  load %s\n' "$round" "$h" "$p" "$load"
done
rm -f "$work/copy.iso" "$work/medium.img"

best() { printf '%s\n' "$@" | sort -g | head -n 1; }
median() { printf '%s\n' "$@" | sort -g | sed -n 3p; }
hb=$(best "${host[@]}") hm=$(median "${host[@]}") pb=$(best "${plain[@]}") pm=$(median "${plain[@]}")
printf '%-26s %8s %8s %10s\n' way best_s median_s MiB/s_med
printf '%-26s %8.2f %8.2f %10.1f\n' "orbx-host write+verify" "$hb" "$hm" "$(echo "$mib / $hm" | bc -l)"
printf '%-26s %8.2f %8.2f %10.1f\n' "cp + cmp" "$pb" "$pm" "$(echo "$mib / $pm" | bc -l)"
printf 'speed of orbx-host / cp+cmp: best %.3f  median %.3f\n' "$(echo "$pb / $hb" | bc -l)" "$(echo "$pm / $hm" | bc -l)"
