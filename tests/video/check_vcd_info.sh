#!/bin/sh
# The Linux half of video.VideoCDImage: vcd-info reads the BIN/CUE that the Wine half wrote
# from a built video CD 2.0 of two tracks. Skips (77) without vcd-info.
. "$(dirname "$0")/../support/judges.sh"
dir=$1
command -v vcd-info >/dev/null 2>&1 || { echo "vcd-info missing: skipped"; exit 77; }
out=$(cd "$dir" && vcd_info --no-banner --cue-file vcd.cue 2>&1) || { echo "$out"; echo "vcd-info failed"; exit 1; }
fail=0
expect() {
  printf '%s\n' "$out" | grep -qE -- "$1" || { echo "missing: $1"; fail=1; }
}
expect '^VCD 2\.0 detected'
expect "volume id: \`VIDEOCD'"
expect "system id: \`CD-RTOS CD-BRIDGE'"
expect "XA marker present: yes"
expect "^ ID: \`VIDEO_CD'"
expect "^ entries: 2$"
expect 'ENTRY\[00\]: track#  1 \(SEQUENCE\[0\]\), LSN    450'
expect '\[fn 01\] \[LSN    480\] .* AVSEQ01\.DAT;1'
expect '\[fn 02\] \[LSN    765\] .* AVSEQ02\.DAT;1'
expect 'CD-ROM TRACKS \(1 - 3\)'
expect '^ maximum lid: 2$'
# vcd-info reports what it finds wrong as warnings or errors.
if printf '%s\n' "$out" | grep -qiE '^\+\+ (WARN|ERROR)|error'; then
  printf '%s\n' "$out" | grep -iE '^\+\+ (WARN|ERROR)|error'; fail=1
fi
[ $fail -eq 0 ] || { printf '%s\n' "$out"; exit 1; }
echo "vcd-info reads the built video CD"
judges_end 0
