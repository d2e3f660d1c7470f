#!/usr/bin/env bash
# The Windows program while another process holds the receive image:
#
#   win32_held_image_test.sh CASE KOVETA HOLDER [EMULATOR...]
#
#   none  the holder shares nothing: the open stops the run with 70
#         "Permission denied" before the transmit image is made
#   read  the holder shares reading only: the image opens read-only and the
#         first write stops the run with 70 "Permission denied"
# Both programs run in one scratch directory, with the same emulator.
set -u

case_name=$1
program=$2
holder=$3
shift 3
emulator=("$@")

# shellcheck source=../support/test_script.sh
source "$(dirname "$0")/../support/test_script.sh"
holder_pid=
cleanup() {
  touch "$work/stop"
  [[ -n "$holder_pid" ]] && wait "$holder_pid"
  rm -rf "$work"
}
trap cleanup EXIT

printf '  145500  145500\r\n' >koveta.chn
printf 'held' >KOVETARX.BIN

"${emulator[@]}" "$holder" KOVETARX.BIN "$case_name" ready stop &
holder_pid=$!
for ((i = 0; i < 600; i++)); do
  [[ -e ready ]] || ! kill -0 "$holder_pid" 2>/dev/null && break
  sleep 0.1
done
[[ -e ready ]] || { echo "FAIL ($case_name): the holder did not take the file"; exit 1; }

"${emulator[@]}" "$program" >listing.out 2>stderr.out </dev/null
rc=$?
touch stop
wait "$holder_pid"
holder_pid=

case "$case_name" in
none)
  # Stopped at the open of the receive image.
  printf '\r\nPermission denied in module KOVETA   at address 1000:0010\r\n' >listing.expected
  [[ -e KOVETATX.BIN ]] && fail "the transmit image was made"
  ;;
read)
  # Stopped at the first write, after the listing's empty first line.
  printf '\r\n\r\nPermission denied in module KOVETA   at address 1000:00C0\r\n' >listing.expected
  [[ "$(od -An -tx1 KOVETATX.BIN 2>/dev/null)" == "" && -e KOVETATX.BIN ]] ||
    fail "the transmit image is not the new empty file"
  ;;
*)
  echo "unknown case $case_name"
  exit 2
  ;;
esac

[[ "$rc" == 70 ]] || fail "exit status: expected 70, got $rc"
cmp -s listing.out listing.expected || {
  fail "listing differs"
  echo "expected:"; od -c listing.expected
  echo "got:"; od -c listing.out
}
[[ "$(cat KOVETARX.BIN)" == held ]] || fail "the held image changed"

if ((failures)); then
  echo "stderr:"; cat stderr.out
  exit 1
fi
echo "PASS ($case_name)"
