#!/bin/sh
# Judges on Linux the sectors that video_tests gave the files of an authored VIDEO_TS folder
# against where genisoimage's DVD-video option put them: every file's extent minus that of
# VIDEO_TS.IFO must be the layout's sector, and the layout must end where the last file ends.
# The layout file holds "NAME SECTOR" lines and one "LAYOUT_SIZE n". Exit 77 (skipped) when
# the image was not made (no ffmpeg, dvdauthor or genisoimage) or isoinfo is missing.
iso="$1"; layout="$2"
[ -f "$iso" ] || { echo "no $iso (ffmpeg, dvdauthor or genisoimage missing): skipped"; exit 77; }
command -v isoinfo >/dev/null 2>&1 || { echo "isoinfo not found: skipped"; exit 77; }
[ -f "$layout" ] || { echo "missing $layout"; exit 1; }

# "NAME EXTENT BYTES" of each file in /VIDEO_TS/.
listing=$(isoinfo -l -i "$iso" | awk '
  /^Directory listing of / { inside = ($4 == "/VIDEO_TS/"); next }
  inside && /^-/ {
    line = $0
    sub(/^[^[]*\[ */, "", line); split(line, extent, " ")
    name = line; sub(/^[^]]*\] */, "", name); sub(/;.*/, "", name)
    print name, extent[1], $5
  }')
[ -n "$listing" ] || { echo "no files in /VIDEO_TS/ of $iso"; exit 1; }
echo "$listing"
echo "$listing" | awk -v layout="$layout" '
  BEGIN {
    while ((getline line < layout) > 0) {
      split(line, f, " ")
      if (f[1] == "LAYOUT_SIZE") size = f[2]; else sector[f[1]] = f[2]
    }
  }
  { extent[$1] = $2; bytes[$1] = $3; names[++n] = $1 }
  END {
    if (!("VIDEO_TS.IFO" in extent)) { print "no VIDEO_TS.IFO in the image"; exit 1 }
    base = extent["VIDEO_TS.IFO"]; bad = 0; end = 0
    for (i = 1; i <= n; i++) {
      name = names[i]; want = extent[name] - base
      if (!(name in sector)) { print name ": not laid out"; bad = 1; continue }
      if (sector[name] != want) { print name ": layout " sector[name] ", image " want; bad = 1 }
      last = want + int((bytes[name] + 2047) / 2048); if (last > end) end = last
      delete sector[name]
    }
    for (name in sector) { print name ": laid out but not in the image"; bad = 1 }
    if (size != end) { print "layout size " size ", image files end at " end; bad = 1 }
    if (!bad) print n " files at the sectors of the image, layout size " size
    exit bad
  }'
