#!/usr/bin/env bash
# The include graph check on copies of the tree, each with one fault: it
# passes on the tree as it is and fails on every fault.
#
#   include_graph_selftest.sh SOURCE_DIR
# shellcheck disable=SC2016  # the backquotes are the table's own, not commands
set -euo pipefail
root=${1:?usage: include_graph_selftest.sh SOURCE_DIR}
check=$(dirname "$0")/include_graph.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fresh() {
  rm -rf "$scratch/tree"
  mkdir -p "$scratch/tree"
  mkdir -p "$scratch/tree/docs"
  cp -R "$root/src" "$scratch/tree/"
  cp "$root/docs/development.md" "$scratch/tree/docs/"
}

failures=0
expect() {  # expect pass|fail WHAT
  local outcome=pass
  bash "$check" "$scratch/tree" >"$scratch/out" 2>&1 || outcome=fail
  if [[ $outcome != "$1" ]]; then
    echo "selftest: $2: expected the check to $1, it did not:" >&2
    cat "$scratch/out" >&2
    failures=$((failures + 1))
  fi
}

fresh
expect pass "the tree as it is"

fresh
echo '#include "conversion/conversion_run.h"' >>"$scratch/tree/src/files/file_table.cpp"
expect fail "a lower folder including a higher one"

fresh
echo '#include "failure/run_end.h"' >>"$scratch/tree/src/base/types.h"
expect fail "the bottom folder including another"

fresh
sed -i -E 's/^(\| `src\/base` \|.*\| )nothing \|$/\1`files` |/' "$scratch/tree/docs/development.md"
grep -q '`src/base`.*`files`' "$scratch/tree/docs/development.md"
expect fail "a table row naming a folder above it (a cycle)"

fresh
mkdir "$scratch/tree/src/extra"
echo '#include "base/types.h"' >"$scratch/tree/src/extra/extra.cpp"
expect fail "a folder missing from the table"

fresh
echo '#include "platform/memory_platform.h"' >>"$scratch/tree/src/program.cpp"
expect fail "the product including the in-memory platform"

((failures == 0)) || exit 1
echo "selftest: the check passes on the tree and catches every fault"
