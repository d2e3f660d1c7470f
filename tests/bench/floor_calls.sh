#!/usr/bin/env bash
# The floor program of the benchmarks makes the converter's system calls:
# both run on the same lists under strace -f, and the two traces must agree
# call by call, from the check of the standard descriptors to the exit:
# kind, descriptor, offset, byte count and result, with addresses, the
# directory, structure contents and the data left out.
#
#   floor_calls.sh KOVETA FLOOR
#
# The lists: short lines (20 bytes, lines across block ends), a line whose
# CR is the last byte of a 512-byte block (the LF look-ahead reads), lines of
# 32,000 characters (63 reads each, and no heap call: only the fields'
# columns are kept), a last line without line end, and the empty list.
# Exit 77 skips (no strace, or tracing refused).
set -u

koveta=$(realpath "$1")
floor=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../bench/channel_lists.sh
source "$here/../../bench/channel_lists.sh"
# shellcheck source=../support/test_script.sh
source "$here/../support/test_script.sh"

skip() {
  echo "SKIP: $*"
  exit 77
}
command -v strace >/dev/null || skip "strace not found"
strace -f -o /dev/null true 2>/dev/null || skip "strace cannot trace here"

# The trace of one program in a fresh directory run-<side> (the same name
# length for both), normalised.
trace() {  # side (a or b) program list
  local dir=$work/run-$1
  rm -rf "$dir"
  mkdir "$dir"
  cp "$3" "$dir/koveta.chn"
  ( cd "$dir" && strace -f -s 0 -o "$work/trace-$1.raw" "$2" >"$work/listing-$1" 2>/dev/null ) ||
    fail "$2 failed on $(basename "$3")"
  sed -E "s/^[0-9]+ +//; s#$dir#DIR#g; s/0x[0-9a-f]+/ADDR/g; s/\\{[^}]*\\}/{...}/g; s/ +/ /g" \
    "$work/trace-$1.raw" | awk '/^fcntl\(0, F_GETFD/ { on = 1 } on' >"$work/trace-$1"
}

compare() {  # list
  trace a "$koveta" "$1"
  trace b "$floor" "$1"
  local calls
  calls=$(grep -c . "$work/trace-a")
  if ! diff "$work/trace-a" "$work/trace-b" >"$work/trace.diff"; then
    fail "$(basename "$1"): the floor's calls differ from the converter's (< koveta, > floor):"
    head -n 20 "$work/trace.diff"
  elif ((calls < 40)); then
    fail "$(basename "$1"): only $calls calls traced"
  else
    echo "$(basename "$1"): $calls calls, the same"
  fi
  cmp -s <(wc -c <"$work/listing-a") <(wc -c <"$work/listing-b") ||
    fail "$(basename "$1"): listings of different lengths"
}

mkdir lists
{
  generate 1 511
  generate 250 18
  generate 3 32000
  generate 1 18 | tr -d '\r\n'
} >lists/mixed.chn
# The CR of the first line is the last byte of the first block.
[[ $(od -An -tx1 -j511 -N1 lists/mixed.chn | tr -d ' ') == 0d ]] || fail "the fixture's CR moved"
: >lists/empty.chn

compare lists/mixed.chn
compare lists/empty.chn
((failures == 0))
