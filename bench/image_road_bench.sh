#!/usr/bin/env bash
# orbx-host image against genisoimage on the same trees, interleaved in pairs with a warm page
# cache: best and median seconds of each, the median of the pairs' ratios, the floor (a plain
# walk and copy of the tree under Wine, bench/WalkCopyFloor.cpp), the µs per file of the host's
# walk into the project and of the volume build (bench/ImageBuildBench.cpp), the machine's
# load, and the
# peak private committed memory of the orbx-host process (bench/PeakMemoryRun.cpp, a run of
# its own, since its walks of the child's memory slow the child down).
#   bench/image_road_bench.sh [-n pairs] [-t "trees"] [-b build folder] [-B baseline build]
#                             [-w work folder] [-M] [-c] [-k] [-U]
#     -n  pairs per tree (5)
#     -t  trees and rows, any of: 2k 20k 100k 3g s1k s10k s100k s200k, each also with -udf
#         (2k-udf, 100k-udf, ...), or "scale" for the four s* trees (when not given: 2k
#         2k-udf 20k 100k 3g and the four s* trees)
#     -B  also time the orbx-host of another build (an unchanged one) in each round, beside
#         this build's (the two take turns at going first), and print its best and median and
#         the median of the rounds' ratios this/baseline; on a loaded machine only such pairs
#         tell a change apart
#     -M  no memory run
#     -c  check the memory figure first: a child that commits 256 MiB must read 256 MiB more
#         than one that commits nothing
#     -k  keep the images of the last pair (they are removed after each run otherwise)
#     -U  run orbx-host beside the build's orbx.dll as it is linked, debug sections and all
# orbx-host runs as it ships: beside a copy of orbx.dll without its debug sections (what
# `cmake --install` puts in the SDK), in a folder of the work folder; the linked DLL is about
# ten times its size, and mapping it costs Wine a tenth of a second at every start.
# The trees are made once in the work folder and kept:
#   2k    2,000 files of 550,000 bytes (1.1 GB) in 40 folders with long names
#   20k   20,000 files of 1-8 KB in 200 folders
#   100k  100,000 files of 1-8 KB in 1,000 folders
#   3g    one file of 3,000,000,000 bytes
#   s*    1,000 / 10,000 / 100,000 / 200,000 one-byte files, 500 to a folder: the scaling
#         table, whose µs per file must not grow with the count
# A "-udf" row images its tree with --udf and genisoimage -udf.
# The build folder is the one of the default preset (an optimised build, as shipped).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
pairs=5
build=$here/build
work=${TMPDIR:-/tmp}/orbx-image-road-bench
rows="2k 2k-udf 20k 100k 3g s1k s10k s100k s200k"
memory=1 check=0 keep=0 baseline= shipped=1
while getopts "n:t:b:B:w:MckU" option; do
  case $option in
    n) pairs=$OPTARG ;;
    t) rows=${OPTARG//scale/s1k s10k s100k s200k} ;;
    b) build=$(cd "$OPTARG" && pwd) ;;
    B) baseline=$(cd "$OPTARG" && pwd) ;;
    w) work=$OPTARG ;;
    M) memory=0 ;;
    c) check=1 ;;
    k) keep=1 ;;
    U) shipped=0 ;;
    *) sed -n '2,34p' "$0"; exit 2 ;;
  esac
done
host=$build/bin/orbx-host.exe
launcher=$build/bin/PeakMemoryRun.exe
floor=$build/bin/WalkCopyFloor.exe
steps=$build/bin/ImageBuildBench.exe
base_host=${baseline:+$baseline/bin/orbx-host.exe}
for program in "$host" "$launcher" "$floor" "$steps" ${base_host:+"$base_host"}; do
  [ -f "$program" ] || { echo "no $program: build first"; exit 1; }
done
command -v genisoimage >/dev/null || { echo "genisoimage not installed"; exit 1; }
mkdir -p "$work"

# A build's orbx-host in a folder of its own beside the modules of its bin/, orbx.dll stripped
# of its debug sections as the install strips it: prints the copy's path.
shipped_host() { # build folder, folder name
  local bin=$1/bin copy=$work/$2
  rm -rf "$copy" && mkdir -p "$copy"
  cp "$bin/orbx-host.exe" "$bin"/*.dll "$copy/"
  i686-w64-mingw32-objcopy --strip-debug "$bin/orbx.dll" "$copy/orbx.dll"
  echo "$copy/orbx-host.exe"
}
if ((shipped)); then
  command -v i686-w64-mingw32-objcopy >/dev/null || { echo "i686-w64-mingw32-objcopy not installed"; exit 1; }
  host=$(shipped_host "$build" shipped)
  [ -z "$base_host" ] || base_host=$(shipped_host "$baseline" shipped-baseline)
fi

# --- the trees -------------------------------------------------------------------------
# tree name, files, files per folder, smallest and largest size; the content is random where
# the files are large (no file system or tool may shrink it) and a numbered pattern elsewhere.
make_tree() {
  local name=$1 files=$2 per=$3 low=$4 high=$5 dir=$work/$1
  [ -f "$work/$name.done" ] && return
  echo "making the tree $name ($files files)..." >&2
  rm -rf "$dir"
  mkdir -p "$dir"
  perl -e '
    my ($dir, $files, $per, $low, $high) = @ARGV;
    srand(98);
    open(my $random, "<:raw", "/dev/urandom") or die;
    for my $i (0 .. $files - 1) {
      my $folder = int($i / $per);
      my $sub = "$dir/A folder with a rather long name, number $folder";
      mkdir $sub if $i % $per == 0;
      my $size = $low + int(rand($high - $low + 1));
      my $data;
      if ($size > 65536) { read($random, $data, $size) == $size or die; }
      else { $data = substr(("file $i " x (1 + int($size / 6))), 0, $size); }
      open(my $out, ">:raw", "$sub/File with a long descriptive name $i of folder $folder.dat") or die;
      print $out $data;
      close $out;
    }' "$dir" "$files" "$per" "$low" "$high"
  touch "$work/$name.done"
}
tree_of() { # row -> tree
  echo "${1%-udf}"
}
prepare() {
  case $1 in
    2k) make_tree 2k 2000 50 550000 550000 ;;
    20k) make_tree 20k 20000 100 1024 8192 ;;
    100k) make_tree 100k 100000 100 1024 8192 ;;
    s1k) make_tree s1k 1000 500 1 1 ;;
    s10k) make_tree s10k 10000 500 1 1 ;;
    s100k) make_tree s100k 100000 500 1 1 ;;
    s200k) make_tree s200k 200000 500 1 1 ;;
    3g)
      if [ ! -f "$work/3g.done" ]; then
        echo "making the tree 3g..." >&2
        rm -rf "$work/3g" && mkdir -p "$work/3g"
        head -c 3000000000 /dev/urandom > "$work/3g/One large file.bin"
        touch "$work/3g.done"
      fi ;;
    *) echo "unknown tree $1"; exit 2 ;;
  esac
}

# --- Wine --------------------------------------------------------------------------------
# The prefix and the lasting server as every test has them (scripts/wine-run.sh), then wine
# itself, so that the time is the program's and not the wrapper's.
"$here/scripts/wine-run.sh" "$floor" >/dev/null 2>&1 || true
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all XDG_DATA_HOME=$build/wineprefix/xdg-data
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"

load() { cut -d' ' -f1 /proc/loadavg; }
clock() { date +%s.%N; }
# Prints the seconds the command took; its output goes to $work/last.out and .err.
timed() {
  local t0 t1
  t0=$(clock)
  if ! "$@" >"$work/last.out" 2>"$work/last.err"; then
    echo "failed: $*" >&2
    cat "$work/last.out" "$work/last.err" >&2
    exit 1
  fi
  t1=$(clock)
  echo "$t1 - $t0" | bc
}
stats() { # numbers on stdin -> "best median", with $1 decimals (2)
  sort -g | awk -v f="%.${1:-2}f %.${1:-2}f" \
    '{v[NR] = $1} END {m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf f, v[1], m}'
}
spread() { # ratios on stdin -> "median (low-high)"
  sort -g | awk '{v[NR] = $1} END {m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.2f (%.2f-%.2f)", m, v[1], v[NR]}'
}

if [ "$check" = 1 ]; then
  base=$(wine "$launcher" "Z:$launcher" --allocate 0 2>&1 >/dev/null | awk '/^peak_private_committed/ {print $2}')
  more=$(wine "$launcher" "Z:$launcher" --allocate 256 2>&1 >/dev/null | awk '/^peak_private_committed/ {print $2}')
  printf 'memory check: a child that commits 256 MiB reads %.1f MiB more than one that commits none\n' \
    "$(echo "($more - $base) / 1048576" | bc -l)"
fi

for row in $rows; do prepare "$(tree_of "$row")"; done

printf '%-7s %7s %8s | %-11s | %-11s | %-22s | %-11s | %8s %8s %8s | %s\n' \
  row files MB "genisoimage" "orbx-host" "orbx/genisoimage" "floor" "orbx" "walk" "build" "load"
printf '%-7s %7s %8s | %-11s | %-11s | %-22s | %-11s | %8s %8s %8s | %s\n' \
  "" "" "" "best median" "best median" "median of pairs (range)" "best median" "µs/file" "µs/file" "µs/file" \
  "before-after"
base_rows=()
memory_rows=()
for row in $rows; do
  tree=$(tree_of "$row")
  dir=$work/$tree
  files=$(find "$dir" -type f | wc -l)
  bytes=$(du -sb "$dir" | cut -f1)
  cat "$dir"/* "$dir"/*/* >/dev/null 2>&1 || true  # warm the page cache
  host_flags=(--joliet) geniso_flags=(-J)
  if [ "$row" != "$tree" ]; then host_flags+=(--udf) geniso_flags+=(-udf); fi
  load_before=$(load)
  g=() o=() f=() r=() w=() b=() bo=() br=()
  for ((pair = 0; pair < pairs; pair++)); do
    rm -f "$work/genisoimage.iso" "$work/orbx.iso" "$work/floor.bin" "$work/base.iso"
    gt=$(timed genisoimage -quiet "${geniso_flags[@]}" -o "$work/genisoimage.iso" "$dir")
    # The two builds take turns at going first, so that neither always finds the other's
    # pages in the cache.
    if [ -n "$baseline" ] && ((pair % 2)); then
      bt=$(timed wine "$base_host" image "Z:$dir" "Z:$work/base.iso" "${host_flags[@]}")
    fi
    ot=$(timed wine "$host" image "Z:$dir" "Z:$work/orbx.iso" "${host_flags[@]}")
    if [ -n "$baseline" ]; then
      ((pair % 2)) || bt=$(timed wine "$base_host" image "Z:$dir" "Z:$work/base.iso" "${host_flags[@]}")
      bo+=("$bt") br+=("$(echo "$ot / $bt" | bc -l)")
      rm -f "$work/base.iso"
    fi
    ft=$(timed wine "$floor" "Z:$dir" "Z:$work/floor.bin")
    timed wine "$steps" "Z:$dir" "${host_flags[@]}" >/dev/null
    w+=("$(awk '{print $4}' "$work/last.out")") b+=("$(awk '{print $6}' "$work/last.out")")
    held=$(tr -d '\r' < "$work/last.out" | awk '{print $10, $11, $12}')
    g+=("$gt") o+=("$ot") f+=("$ft") r+=("$(echo "$ot / $gt" | bc -l)")
  done
  [ "$keep" = 1 ] || rm -f "$work/genisoimage.iso" "$work/orbx.iso" "$work/floor.bin"
  load_after=$(load)
  read -r ob om <<<"$(printf '%s\n' "${o[@]}" | stats)"
  read -r _ wm <<<"$(printf '%s\n' "${w[@]}" | stats 6)"
  read -r _ bm <<<"$(printf '%s\n' "${b[@]}" | stats 6)"
  printf '%-7s %7d %8.1f | %-11s | %-11s | %-22s | %-11s | %8.1f %8.1f %8.1f | %s-%s\n' \
    "$row" "$files" "$(echo "$bytes / 1000000" | bc -l)" "$(printf '%s\n' "${g[@]}" | stats)" "$ob $om" \
    "$(printf '%s\n' "${r[@]}" | spread)" "$(printf '%s\n' "${f[@]}" | stats)" \
    "$(echo "$om * 1000000 / $files" | bc -l)" "$(echo "$wm * 1000000 / $files" | bc -l)" \
    "$(echo "$bm * 1000000 / $files" | bc -l)" "$load_before" "$load_after"
  if [ -n "$baseline" ]; then
    base_rows+=("$(printf '%-7s | %-11s | %-11s | %-22s | %s-%s' "$row" "$ob $om" \
      "$(printf '%s\n' "${bo[@]}" | stats)" "$(printf '%s\n' "${br[@]}" | spread)" "$load_before" "$load_after")")
  fi
  if [ "$memory" = 1 ]; then
    line=$(wine "$launcher" "Z:$host" image "Z:$dir" "Z:$work/orbx.iso" "${host_flags[@]}" 2>&1 >/dev/null \
      | awk '/^peak_private_committed/')
    rm -f "$work/orbx.iso"
    read -r m0 m1 m2 <<<"$held"
    memory_rows+=("$(printf '%-7s %7d %12.1f %12.1f %12.1f %12.0f %12.0f' "$row" "$files" \
      "$(echo "$(echo "$line" | awk '{print $2}') / 1048576" | bc -l)" \
      "$(echo "64 + $files / 1024" | bc -l)" \
      "$(echo "$(echo "$line" | awk '{print $4}') / 1048576" | bc -l)" \
      "$(echo "($m1 - $m0) * 1048576 / $files" | bc -l)" "$(echo "($m2 - $m1) * 1048576 / $files" | bc -l)")")
  fi
done
if [ ${#base_rows[@]} -gt 0 ]; then
  echo
  echo "against the baseline build $baseline (each round: this build's run, then the baseline's):"
  printf '%-7s | %-11s | %-11s | %-22s | %s\n' row "orbx-host" "baseline" "this/baseline" load
  printf '%-7s | %-11s | %-11s | %-22s | %s\n' "" "best median" "best median" "median of pairs (range)" \
    "before-after"
  printf '%s\n' "${base_rows[@]}"
fi
if [ ${#memory_rows[@]} -gt 0 ]; then
  echo
  printf '%-7s %7s %12s %12s %12s %12s %12s\n' row files "peak MiB" "limit MiB" "wine rss-anon" \
    "project B/f" "volume B/f"
  printf '%s\n' "${memory_rows[@]}"
  echo "(peak: private committed regions of orbx-host; limit: 64 MiB + 1 KiB per file;"
  echo " wine rss-anon: what Wine reports as the process's page-file use, the DLL's sections"
  echo " included; project and volume: private committed bytes per file that the walk into the"
  echo " project and the volume build add, from bench/ImageBuildBench.cpp)"
fi
