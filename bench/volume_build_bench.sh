#!/usr/bin/env bash
# ISO 9660 + Joliet images of one tree by genisoimage -J and by the library
# (VolumeBuildBench.exe under Wine), three runs each with a warm page cache: medians, MB/s
# and the ratio, and the library's peak working set for the tree and for a quarter of it;
# the row "orbx session" writes the same volume through the one-session data-disc image.
#   bench/volume_build_bench.sh [build folder] [work folder]
# The tree: 2,000 files, 1 GB, in 40 folders with long names (made once, kept in the work
# folder).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
work=${2:-${TMPDIR:-/tmp}/orbx-volume-bench}
exe=$build/bin/VolumeBuildBench.exe
[ -f "$exe" ] || { echo "no $exe: build first"; exit 1; }
command -v genisoimage >/dev/null || { echo "genisoimage not installed"; exit 1; }

make_tree() { # folder, folders, files per folder
  local dir=$1 folders=$2 files=$3
  [ -f "$dir/.done" ] && return
  rm -rf "$dir"
  for ((f = 0; f < folders; f++)); do
    local sub="$dir/A folder with a rather long name, number $f"
    mkdir -p "$sub"
    for ((i = 0; i < files; i++)); do
      head -c 500000 /dev/urandom > "$sub/File with a long descriptive name $i of folder $f.dat"
    done
  done
  touch "$dir/.done"
}
make_tree "$work/tree" 40 50
make_tree "$work/quarter" 10 50

median() { sort -g | sed -n 2p; }
bytes=$(du -sb --exclude=.done "$work/tree" | cut -f1)
cat "$work"/tree/*/* > /dev/null  # warm the page cache

geniso=()
for run in 1 2 3; do
  t0=$(date +%s.%N)
  genisoimage -quiet -J -o "$work/genisoimage.iso" "$work/tree"
  t1=$(date +%s.%N)
  geniso+=("$(echo "$t1 - $t0" | bc)")
done
orbx=() ws=()
for run in 1 2 3; do
  line=$("$here/scripts/wine-run.sh" "$exe" "Z:$work/tree" "Z:$work/orbx.iso")
  orbx+=("$(echo "$line" | awk '{print $2}')")
  ws+=("$(echo "$line" | awk '{print $6}')")
done
image=()
for run in 1 2 3; do
  line=$("$here/scripts/wine-run.sh" "$exe" "Z:$work/tree" "Z:$work/orbx-session.iso" sessioned)
  image+=("$(echo "$line" | awk '{print $2}')")
done
quarter=$("$here/scripts/wine-run.sh" "$exe" "Z:$work/quarter" "Z:$work/orbx-quarter.iso" | awk '{print $6}')

g=$(printf '%s\n' "${geniso[@]}" | median)
o=$(printf '%s\n' "${orbx[@]}" | median)
mb=$(echo "$bytes / 1000000" | bc -l)
printf '%-12s %10s %10s %14s\n' tool median_s MB/s peak_ws_MB
printf '%-12s %10.2f %10.1f %14s\n' genisoimage "$g" "$(echo "$mb / $g" | bc -l)" -
printf '%-12s %10.2f %10.1f %14s\n' orbx "$o" "$(echo "$mb / $o" | bc -l)" "$(printf '%s\n' "${ws[@]}" | median)"
i=$(printf '%s\n' "${image[@]}" | median)
printf '%-12s %10.2f %10.1f %14s\n' "orbx session" "$i" "$(echo "$mb / $i" | bc -l)" -
printf '%-12s %10s %10s %14s\n' "orbx 1/4" - - "$quarter"
printf 'speed ratio orbx / genisoimage: %.2f\n' "$(echo "$g / $o" | bc -l)"
cmp -s <(isoinfo -f -i "$work/orbx.iso" | sort) <(isoinfo -f -i "$work/genisoimage.iso" | sort) \
  && echo "both images list the same ISO 9660 names" || echo "the images name their files differently (not an error)"
