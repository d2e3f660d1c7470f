#!/usr/bin/env bash
# Holds every #include of src/ against the folder table of docs/development.md's
# Layout section: a folder includes only from itself and from the folders in
# its "May include" column, and each of those must stand in an earlier row:
# the table runs bottom up, so the graph has no cycle. The
# files directly in src/ are the top and may include every folder. Only the
# in-memory platform's own files (memory_*) include its headers, and the
# tools' check folder, which converts a list in memory: the converter never
# uses them.
#
#   include_graph.sh SOURCE_DIR
# shellcheck disable=SC2016  # the backquotes are the table's own, not commands
set -euo pipefail
root=${1:?usage: include_graph.sh SOURCE_DIR}
problems=0
problem() {
  echo "include graph: $*" >&2
  problems=$((problems + 1))
}

# The table rows: | `src/NAME` | what it holds | May include |
declare -A allowed=()
declare -a order=()
while IFS='|' read -r _ folder _ includes _; do
  folder=$(sed -E 's/^ *`src\/([a-z0-9_]+)` *$/\1/' <<<"$folder")
  deps=$(grep -oE '`[a-z0-9_]+`' <<<"$includes" | tr -d '`' | tr '\n' ' ' || true)
  for dep in $deps; do
    [[ -n ${allowed[$dep]+set} ]] || problem "docs/development.md: $folder may include $dep, which is not in an earlier row"
  done
  allowed[$folder]="$folder $deps"
  order+=("$folder")
done < <(sed -n '/^## Layout/,/^## [^L]/p' "$root/docs/development.md" | grep -E '^\| *`src/[a-z0-9_]+` *\|')

((${#order[@]})) || problem "docs/development.md: no folder table in the Layout section"

for dir in "$root"/src/*/; do
  folder=$(basename "$dir")
  if [[ -z ${allowed[$folder]+set} ]]; then
    problem "docs/development.md: src/$folder is not in the Layout table"
    continue
  fi
  while IFS=: read -r file line target; do
    top=${target%%/*}
    [[ $target == */* && -d $root/src/$top ]] || continue
    if [[ " ${allowed[$folder]} " != *" $top "* ]]; then
      problem "${file#"$root"/}:$line includes $target: src/$folder may not include $top"
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$dir" |
             sed -E 's/^([^:]+):([0-9]+):.*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1:\2:\3/')
done

while IFS=: read -r file _; do
  [[ $file == "$root"/src/platform/memory_* || $file == "$root"/src/check/* ]] ||
    problem "${file#"$root"/} includes the in-memory platform, which the product must not use"
done < <(grep -rnE '#[[:space:]]*include[[:space:]]*"platform/memory_(platform|tool_files|file_probe)\.h"' "$root/src" || true)

if ((problems)); then
  echo "include graph: $problems problem(s); order bottom up: ${order[*]}" >&2
  exit 1
fi
echo "include graph: ${#order[@]} folders, bottom up: ${order[*]}"
