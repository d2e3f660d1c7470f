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

dump() { od -An -tx1 -v "$1" | sed 's/^ //'; }

# same NAME EXPECTED GOT: byte for byte, with hex dumps and the first
# differing byte when not.
same() {
  if [[ ! -f "$3" ]]; then
    fail "$1 does not exist"
  elif ! cmp -s "$2" "$3"; then
    fail "$1 differs: $(cmp "$2" "$3" 2>&1 | head -n 1)"
    echo "expected ($(wc -c <"$2") bytes):"; dump "$2" | head -n 40
    echo "got ($(wc -c <"$3") bytes):"; dump "$3" | head -n 40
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
others=$(cd "$work/run" && ls -A | grep -v -x -e koveta.chn -e KOVETARX.BIN -e KOVETATX.BIN)
[[ -z "$others" ]] || fail "unexpected files: $others"
if [[ -s "$work/stderr" ]]; then
  fail "standard error is not empty"
  head -n 5 "$work/stderr"
fi

((failures == 0)) && echo "PASS: $(basename "$case_dir")"
((failures == 0))
