# shellcheck shell=bash
# shellcheck disable=SC2154  # koveta and emulator are set by the script that sources this
# Sourced by the tools' end-to-end scripts after test_script.sh: running a
# program of the build (through the emulator array, which may be empty) with
# its output in files, and the checks on what it gave. Needs koveta (the
# converter) and emulator set.

skip() {
  echo "SKIP: $*"
  exit 77
}

# Runs a program here with standard output and error to files; sets rc.
# Standard error is kept without CR (the Windows build's C streams add them).
run() {
  local program=$1
  shift
  "${emulator[@]}" "$program" "$@" >out.txt 2>err.raw </dev/null
  rc=$?
  tr -d '\r' <err.raw >err.txt
  # Every JSON the tests make goes through a real parser, strict on UTF-8.
  if [[ " $* " == *" --json "* && -s out.txt ]] && command -v python3 >/dev/null; then
    python3 -c 'import json, sys; json.loads(open(sys.argv[1], "rb").read())' out.txt ||
      fail "$*: standard output is no JSON a parser takes"
  fi
}
convert() { run "$koveta"; [[ $rc == 0 ]] || fail "the converter ended with $rc"; }

expect_rc() { [[ "$rc" == "$1" ]] || fail "exit status: expected $1, got $rc ($(head -c 300 err.txt))"; }
# expect_out TEXT: standard output holds this line (or text).
expect_out() {
  grep -qF -- "$1" out.txt || { fail "standard output lacks: $1"; echo "got:"; head -n 40 out.txt; }
}
expect_err() {
  grep -qF -- "$1" err.txt || { fail "standard error lacks: $1"; echo "got:"; head -n 10 err.txt; }
}
expect_no_err() { [[ ! -s err.txt ]] || fail "standard error: $(head -c 300 err.txt)"; }
