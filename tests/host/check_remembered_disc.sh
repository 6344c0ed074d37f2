#!/bin/sh
# The demo recorders remember their discs across processes: `orbx-host write` puts the image
# on the blank DVD-R, `orbx-host disc` in the next process finds it recorded with the image's
# blocks in its first track, however the scenario is named (its whole path, a path relative to
# the current folder, its bare name in its own folder), a second write is refused with exit
# code 1 and leaves the disc's image file as the first write made it, and once the README's
# "start over" is done (demo.ini copied afresh, the .state files deleted) the next process
# finds a blank DVD-R again; after a larger image and another start, the DVD-R's image holds the
# image last written alone, as the README's cmp checks. Arguments: the Wine wrapper, orbx-host.exe, the work folder (made
# anew), demo.ini and an ISO image.
set -u
run="$1"; exe="$2"; work="$3"; ini="$4"; iso="$5"
rm -rf "$work" && mkdir -p "$work/other" && cp "$ini" "$work/demo.ini" && cp "$iso" "$work/demo.iso" || exit 1
work=$(cd "$work" && pwd)
export VOR_SPTI_SCENARIO="$work/demo.ini"
out=$(mktemp -d) || exit 1
trap 'rm -rf "$out"' EXIT
blocks=$(( $(stat -c %s "$iso") / 2048 ))

fail=0
# step <what> <exit code> <pattern> <orbx-host's arguments>: run in the current folder with
# the scenario of VOR_SPTI_SCENARIO.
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
whole="Image=Z:$(printf '%s' "$work" | tr '/' '\\')\\demo-dvdr.img"
tr -d '\r' < "$work/demo-dvdr.img.state" | grep -qixF -- "$whole" \
  || { printf 'FAIL: the state file does not name the image as %s:\n' "$whole"; cat "$work/demo-dvdr.img.state"; fail=1; }
# The same scenario by other names: the state file names the same image.
(cd "$work" && VOR_SPTI_SCENARIO=demo.ini && step "its bare name in its folder" 0 "^disc: +DVD-R, complete$" disc E:; exit $fail) \
  || fail=1
(cd "$work/other" && VOR_SPTI_SCENARIO=../demo.ini && step "a relative path" 0 "^disc: +DVD-R, complete$" disc E:; exit $fail) \
  || fail=1
cp "$work/demo-dvdr.img" "$out/first.img"
refusal="^orbx-host: the disc does not take the image: the DVD-R in EMUDRV DEMO RECORDER 2\\.00 cannot be written: it is finalised or full$"
step "a second write" 1 "$refusal" write "$work/demo.iso" E:
(cd "$work/other" && VOR_SPTI_SCENARIO=../demo.ini && step "a second write by a relative path" 1 "$refusal" write "$work/demo.iso" E:
 exit $fail) || fail=1
cmp -s "$out/first.img" "$work/demo-dvdr.img" || { echo "FAIL: the second write changed the disc"; fail=1; }
cmp -s "$iso" "$work/demo-dvdr.img" || { echo "FAIL: the disc does not hold the image"; fail=1; }

# Start over as the README says, with a larger image, and once more with the first one, which
# the DVD-R's image then holds alone.
head -c 1000000 /dev/urandom > "$work/other/more.bin"
step "a larger image" 0 "more\\.iso: " image "$work/other" "$work/more.iso"
start_over() { cp "$ini" "$work/demo.ini" && rm -f "$work"/*.state; }
start_over
step "the disc once its state is deleted" 0 "^disc: +DVD-R, blank$" disc E:
step "a write after starting over" 0 "^written and verified$" write "$work/more.iso" E:
start_over
step "a write after starting over again" 0 "^written and verified$" write "$work/demo.iso" E:
cmp "$work/demo.iso" "$work/demo-dvdr.img" || { echo "FAIL: the disc's image is not the image last written"; fail=1; }
exit $fail
