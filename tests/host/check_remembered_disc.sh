#!/bin/sh
# The demo recorders remember their discs across processes: `orbx-host write` puts the image
# on the blank DVD-R, `orbx-host disc` in the next process finds it recorded with the image's
# blocks in its first track, a second write is refused with exit code 1 and leaves the disc's
# image file as the first write made it, and with the .state file deleted the next process finds a blank DVD-R
# again. Arguments: the Wine wrapper, orbx-host.exe, the work folder (made anew), demo.ini and
# an ISO image.
set -u
run="$1"; exe="$2"; work="$3"; ini="$4"; iso="$5"
rm -rf "$work" && mkdir -p "$work" && cp "$ini" "$work/demo.ini" && cp "$iso" "$work/demo.iso" || exit 1
export VOR_SPTI_SCENARIO="$work/demo.ini"
out=$(mktemp -d) || exit 1
trap 'rm -rf "$out"' EXIT
blocks=$(( $(stat -c %s "$iso") / 2048 ))

fail=0
step() {
  what="$1"; code="$2"; pattern="$3"; shift 3
  "$run" "$exe" "$@" > "$out/stdout" 2> "$out/stderr" < /dev/null
  got=$?
  cat "$out/stdout" "$out/stderr" | tr -d '\r' | grep -v -e '^wine: ' -e ':fixme:' -e ':err:' > "$out/said"
  printf '%s: exit %s\n' "$what" "$got"
  sed 's/^/    /' "$out/said"
  [ "$got" = "$code" ] || { echo "FAIL: $what: exit code $got, expected $code"; fail=1; }
  grep -Eq -- "$pattern" "$out/said" || { echo "FAIL: $what: no line matches: $pattern"; fail=1; }
}

step "the first write" 0 "^written and verified$" write "$work/demo.iso" E:
[ -f "$work/demo-dvdr.img.state" ] || { echo "FAIL: no state file beside the DVD-R's image"; fail=1; }
step "the disc in the next process" 0 "^disc: +DVD-R, complete$" disc E:
grep -Eq "^    track 1: data, start 0, $blocks blocks$" "$out/said" \
  || { echo "FAIL: the disc does not hold one track of $blocks blocks"; fail=1; }
cp "$work/demo-dvdr.img" "$out/first.img"
step "a second write" 1 "^orbx-host: the disc does not take the image: the DVD-R in EMUDRV DEMO RECORDER 2\\.00 cannot be written: it is finalised or full$" write "$work/demo.iso" E:
cmp -s "$out/first.img" "$work/demo-dvdr.img" || { echo "FAIL: the second write changed the disc"; fail=1; }
cmp -s "$iso" "$work/demo-dvdr.img" || { echo "FAIL: the disc does not hold the image"; fail=1; }
rm -f "$work"/*.state
step "the disc once its state is deleted" 0 "^disc: +DVD-R, blank$" disc E:
exit $fail
