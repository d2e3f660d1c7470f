#!/usr/bin/env bash
# Peak resident memory of the tools on the images of a long channel list.
#
#   bench/tools_memory.sh KOVETA KOVETA_DECODE KOVETA_CHECK [LINES]
#
# Generates a list of LINES channels (default 1,000,000), converts it, and
# runs koveta-decode (table, --json, --chn, --chn -o) and koveta-check
# (plain and --images) with standard output to /dev/null, printing each
# run's peak resident set (GNU time's %M) beside the two images' size.
set -euo pipefail

if [[ $# -lt 3 ]]; then
  echo "usage: $0 koveta koveta-decode koveta-check [lines]" >&2
  exit 2
fi
koveta=$(realpath "$1")
decode=$(realpath "$2")
check=$(realpath "$3")
lines=${4:-1000000}
[[ -x /usr/bin/time ]] || { echo "needs GNU time (/usr/bin/time)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/koveta-tools-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
awk -v n="$lines" 'BEGIN {
  for (i = 0; i < n; i++) {
    rx = 144000 + (i % 4000) * 12.5; tx = (i % 3 == 0) ? rx - 600 : rx
    printf "%8s  %8s\r\n", rx, tx
  }
}' >koveta.chn
"$koveta" >/dev/null
images=$(($(wc -c <KOVETARX.BIN) + $(wc -c <KOVETATX.BIN)))
echo "lines: $lines; the two images: $((images / 1024)) KiB"
measure() {  # label command...
  local label=$1
  shift
  rm -f new.chn
  /usr/bin/time -f "%M" -o rss.txt "$@" >/dev/null 2>err.txt || true
  printf '%-28s %8s KiB peak resident\n' "$label" "$(tail -n 1 rss.txt)"
}
measure "koveta-decode" "$decode"
measure "koveta-decode --json" "$decode" --json
measure "koveta-decode --chn" "$decode" --chn
measure "koveta-decode --chn -o" "$decode" --chn -o new.chn
measure "koveta-decode --csv" "$decode" --csv
measure "koveta-check" "$check"
measure "koveta-check --images" "$check" --images
