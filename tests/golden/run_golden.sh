#!/usr/bin/env bash
# One golden case through the real executable in a scratch directory:
#
#   run_golden.sh PROGRAM CASE_DIR [EMULATOR...]
#
# The case directory holds the channel list koveta.chn (as bytes), before/
# with images that exist before the run, and expected/ with the images, the
# listing (standard output, redirected) and the exit status after it. The
# program runs with standard input and output redirected, so no key prompt.
set -u

program=$1
[[ -e "$program" ]] && program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
case_dir=$(cd "$2" && pwd)
shift 2
emulator=("$@")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/run"

failures=0
fail() {
  echo "FAIL ($(basename "$case_dir")): $*"
  failures=$((failures + 1))
}

# dump FILE FROM: hex and characters of 64 bytes from offset FROM.
dump() { od -Ad -tx1 -c -v -j "$2" -N 64 "$1"; }

# same NAME EXPECTED GOT: byte for byte; when not, both around the first
# differing byte.
same() {
  if [[ ! -f "$3" ]]; then
    fail "$1 does not exist"
  elif ! cmp -s "$2" "$3"; then
    local first
    first=$(cmp "$2" "$3" 2>/dev/null | sed -n 's/.* byte \([0-9]*\).*/\1/p')
    first=${first:-$(($(wc -c <"$2") < $(wc -c <"$3") ? $(wc -c <"$2") : $(wc -c <"$3")))}
    local from=$(( first > 32 ? first - 32 : 0 ))
    fail "$1 differs from byte $first ($(wc -c <"$2") bytes expected, $(wc -c <"$3") got)"
    echo "expected:"; dump "$2" "$from"
    echo "got:"; dump "$3" "$from"
  fi
}

[[ -f "$case_dir/koveta.chn" ]] && cp "$case_dir/koveta.chn" "$work/run/koveta.chn"
if [[ -d "$case_dir/before" ]]; then
  cp "$case_dir"/before/* "$work/run/"
fi

(cd "$work/run" && "${emulator[@]}" "$program" >"$work/listing" 2>"$work/stderr" </dev/null)
status=$?

expected_status=$(tr -d '\r\n' <"$case_dir/expected/status")
[[ "$status" == "$expected_status" ]] || fail "exit status: expected $expected_status, got $status"
same listing "$case_dir/expected/listing" "$work/listing"
same KOVETARX.BIN "$case_dir/expected/KOVETARX.BIN" "$work/run/KOVETARX.BIN"
same KOVETATX.BIN "$case_dir/expected/KOVETATX.BIN" "$work/run/KOVETATX.BIN"
[[ -f "$case_dir/koveta.chn" ]] && same koveta.chn "$case_dir/koveta.chn" "$work/run/koveta.chn"

# Nothing else appears in the directory.
others=$(cd "$work/run" && find . -mindepth 1 -maxdepth 1 ! -name koveta.chn ! -name KOVETARX.BIN \
  ! -name KOVETATX.BIN -printf '%P\n' | sort)
[[ -z "$others" ]] || fail "unexpected files: $others"
if [[ -s "$work/stderr" ]]; then
  fail "standard error is not empty"
  head -n 5 "$work/stderr"
fi

((failures == 0)) && echo "PASS: $(basename "$case_dir")"
((failures == 0))
