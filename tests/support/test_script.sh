# shellcheck shell=bash
# Sourced by the test scripts after they have read their arguments: a
# scratch directory, removed at exit, becomes the current directory, and
# fail reports a failure and counts it in failures. A script that needs more
# at exit sets its own trap afterwards.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
