#!/bin/sh
# Compares the library's ASC/ASCQ descriptions, written by the Wine side as lines
# "KEY ASC ASCQ TEXT" (hex), with what sg_decode_sense says of the same fixed-format sense.
# Usage: check_sense_texts.sh <texts file>
command -v sg_decode_sense >/dev/null 2>&1 || { echo "sg_decode_sense not installed (sg3-utils): skipped"; exit 77; }
[ -s "$1" ] || { echo "no texts written by the Wine side"; exit 1; }
status=0
tr -d "\r" < "$1" | { while read -r key asc ascq text; do
  decoded=$(sg_decode_sense 70 00 "$key" 00 00 00 00 0a 00 00 00 00 "$asc" "$ascq" 00 00 00 00 2>&1)
  if ! printf '%s\n' "$decoded" | grep -qiF "$text"; then
    echo "$asc/$ascq: library '$text', sg_decode_sense: $decoded"
    status=1
  fi
done
[ $status -eq 0 ] && echo "every description agrees with sg_decode_sense"
exit $status; }
