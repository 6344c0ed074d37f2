#!/bin/sh
# Makes the audio CD that `orbx-host write` puts on a blank CD-R in the host's tests: a CUE
# sheet of one audio track of four seconds over its BIN file, and the scenario of one virtual
# recorder with the blank disc. Argument: the folder (made anew).
set -eu
dir="$1"
rm -rf "$dir"
mkdir -p "$dir"
# 300 sectors of 2352 bytes: the shortest track a CD takes.
yes 'orbx audio samples' | head -c 705600 > "$dir/audio.bin"
printf 'FILE "audio.bin" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n' > "$dir/audio.cue"
cat > "$dir/audio.ini" <<'INI'
[Scenario]
Adapters=1

[Adapter0]
Identifier=AUDIO
Targets=1
MaxTransfer=65536

[Adapter0.Target0]
Vendor=EMUDRV
Product=AUDIO RECORDER
Revision=1.00
DriveLetter=E
Medium=CD-R
Status=blank
Image=audio-cdr.img
INI
