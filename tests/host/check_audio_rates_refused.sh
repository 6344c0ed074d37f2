#!/bin/sh
# `orbx-host audio` of every tone of make_audio_rates.sh, those of rates the conversion to CD
# audio does not take (below 100 Hz, above 44,100 Hz) among the others: the command must end
# with exit code 2 before anything is made, naming each such file with its rate on a line of
# its own and no other file, and leave no CUE sheet or BIN. Arguments: wine-run.sh,
# orbx-host.exe, the folder of the tones.
set -u
run="$1"; exe="$2"; dir="$3"
[ -s "$dir/out-of-range.list" ] || { echo "no tones in $dir: make_audio_rates.sh did not run"; exit 1; }
rm -f "$dir/refused.cue" "$dir/refused.bin"
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
"$run" "$exe" audio "$dir/refused.cue" $(sort "$dir/in-range.list" "$dir/out-of-range.list") \
  > "$work/raw" 2> "$work/raw-err"
code=$?
tr -d '\r' < "$work/raw" > "$work/out"
grep -v -e '^wine: ' -e ':fixme:' -e ':err:' "$work/raw-err" | tr -d '\r' > "$work/err"
cat "$work/out" "$work/err"
fail=0
[ "$code" = 2 ] || { echo "FAIL: exit code $code, expected 2"; fail=1; }
[ -s "$work/out" ] && { echo "FAIL: something went to standard output"; fail=1; }
while IFS= read -r wav; do
  rate=$(basename "$wav" | sed 's/^r\([0-9]*\)_.*/\1/')
  grep -qxF "orbx-host: $wav holds sound of $rate Hz: an audio CD is made of 100 to 44100 Hz (resample it first)" "$work/err" \
    || { echo "FAIL: $wav is not named with its $rate Hz"; fail=1; }
done < "$dir/out-of-range.list"
while IFS= read -r wav; do
  grep -qF "$wav" "$work/err" && { echo "FAIL: $wav, which the conversion takes, is named"; fail=1; }
done < "$dir/in-range.list"
[ "$(wc -l < "$work/err")" = "$(wc -l < "$dir/out-of-range.list")" ] \
  || { echo "FAIL: standard error holds other lines than one for each refused file"; fail=1; }
for made in refused.cue refused.bin; do
  [ -e "$dir/$made" ] && { echo "FAIL: $made was made"; fail=1; }
done
[ $fail = 0 ] && echo "every tone of a rate the conversion does not take refused by name and rate, nothing made"
exit $fail
