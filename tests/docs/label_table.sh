#!/usr/bin/env bash
# The label table of docs/development.md against the labels the tests of
# this build carry (`ctest --print-labels`): every label printed is in the
# table, every row for "every build" is printed, and every test named
# after a label's folder (tools.*, docs.*, ...) carries that label, so
# `ctest -L tools` selects the tools' tests.
#
#   label_table.sh CTEST BUILD_DIR SOURCE_DIR [EMULATOR...]
# shellcheck disable=SC2016  # the backquotes are the table's own, not commands
set -euo pipefail
ctest=$1 build=$2 source=$3
doc=$source/docs/development.md
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

table=$(sed -n '/^### Labels/,/^##/p' "$doc" | grep -E '^\| `[a-z_0-9]+` \|') ||
  { echo "FAIL: no label table in $doc"; exit 1; }
mapfile -t documented < <(sed -E 's/^\| `([a-z_0-9]+)` \|.*/\1/' <<<"$table" | sort)
mapfile -t everywhere < <(grep -E '\| every build \|$' <<<"$table" | sed -E 's/^\| `([a-z_0-9]+)` \|.*/\1/' | sort)
mapfile -t printed < <("$ctest" --test-dir "$build" --print-labels | sed -n 's/^  //p' | sort)
((${#printed[@]})) || { echo "FAIL: ctest printed no label"; exit 1; }

for label in $(comm -23 <(printf '%s\n' "${printed[@]}") <(printf '%s\n' "${documented[@]}")); do
  fail "label $label is not in the table of $doc"
done
for label in $(comm -13 <(printf '%s\n' "${printed[@]}") <(printf '%s\n' "${everywhere[@]}")); do
  fail "the table gives $label for every build, but no test of this build carries it"
done

# Tests named after a label: ctest -L LABEL selects every one of them.
names=$("$ctest" --test-dir "$build" -N | sed -n -E 's/^ *Test +#[0-9]+: ([^ ]+).*/\1/p')
for label in "${printed[@]}"; do
  named=$(grep -c -E "^${label}\." <<<"$names" || true)
  ((named)) || continue
  selected=$("$ctest" --test-dir "$build" -N -L "^${label}\$" | sed -n -E 's/^ *Test +#[0-9]+: ([^ ]+).*/\1/p' |
    grep -c -E "^${label}\." || true)
  ((selected == named)) || fail "ctest -L $label selects $selected of the $named tests named $label.*"
done
((failures == 0)) && echo "PASS: ${#printed[@]} labels, all in the table"
((failures == 0))
