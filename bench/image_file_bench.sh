#!/usr/bin/env bash
# The image-file writers beside a plain copy of the same bytes, in one run: CueBinBench (the
# CUE/BIN save) and ImageFileBench (the ISO file written back, the library's own disc-image
# file saved), seven interleaved rounds each; each way's best and median rate and its ratio to
# the copy, with the machine's load before and after each program (the machine may be shared).
#   bench/image_file_bench.sh [build folder] [work folder] [MiB] [rounds]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
work=${2:-${TMPDIR:-/tmp}/orbx-image-file-bench}
mib=${3:-700}
rounds=${4:-7}
mkdir -p "$work"
load() { cut -d' ' -f1-3 /proc/loadavg; }
for exe in CueBinBench ImageFileBench; do
  [ -f "$build/bin/$exe.exe" ] || { echo "no $build/bin/$exe.exe: build first"; exit 1; }
  echo "== $exe, $mib MiB, load before: $(load)"
  "$here/scripts/wine-run.sh" "$build/bin/$exe.exe" "Z:$work" "$mib" "$rounds" 2>/dev/null
  echo "== load after: $(load)"
done
