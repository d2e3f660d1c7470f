#!/usr/bin/env bash
# The cross targets: for each, a fresh configure, the build and the whole
# test suite (unit, golden, end-to-end, differential) under its emulator:
# Windows x86-64 under wine (preset mingw), Linux aarch64 under qemu (preset
# aarch64). Any failure fails the run. Prints each target's wall time.
#
#   .ci/cross.sh [PRESET...]     (default: mingw aarch64)
set -euo pipefail
cd "$(dirname "$0")/.."

presets=("$@")
((${#presets[@]})) || presets=(mingw aarch64)

# The product computes without host floating point beyond storing; nothing
# in it may depend on the host's long double.
if grep -rnw 'long double' src; then
  echo "cross: long double in product code" >&2
  exit 1
fi

for preset in "${presets[@]}"; do
  echo
  echo "== cross target $preset ($(date +%T), $(nproc) processors)"
  start=$(date +%s)
  status=0
  cmake --workflow --preset "$preset" --fresh || status=$?
  if [[ $preset == mingw ]]; then
    # The wine server of the build tree's own prefix lingers after the last
    # program; stop it so that nothing outlives the run.
    WINEPREFIX="$PWD/build/mingw/wine-prefix" wineserver -k 2>/dev/null || true
  fi
  echo "== cross target $preset: $(( $(date +%s) - start )) s, status $status"
  ((status == 0)) || exit "$status"
done
