#!/usr/bin/env bash
# Configures, builds and runs every test under Wine. ORBX_BUILD_DIR picks another build tree
# (default: build/); extra arguments go to ctest (for example -R tavu to run a subset).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORBX_BUILD_DIR:-$root/build}
cd "$root"
cmake --preset default -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)"

export WINEPREFIX="$build/wineprefix"
# The server that the wrapper starts for the run is stopped after it.
trap 'WINEPREFIX="$WINEPREFIX" wineserver -k 2>/dev/null || true' EXIT
# A test that fails once fails the run: nothing is retried.
ctest --test-dir "$build" -j "$(nproc)" --output-on-failure --timeout 300 "$@"
