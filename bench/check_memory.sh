#!/usr/bin/env bash
# koveta-check's peak memory and time against the converter's.
#
#   bench/check_memory.sh KOVETA KOVETA_CHECK
#
# Generates, in a temporary directory, a list of 1,000,000 channel lines, a
# 20 MB list of blank lines, a 100 MB list that is one line, and 20 MB of NUL
# bytes; runs koveta-check on each and reports its peak resident memory
# (GNU time) and wall time. On the 1,000,000-line list the converter runs
# beside it, alternating, REPEAT times each (default 3, standard output to a
# file), and the ratio of the medians is reported.
set -euo pipefail

if [[ $# -lt 2 || ! -x $1 || ! -x $2 ]]; then
  echo "usage: $0 path/to/koveta path/to/koveta-check" >&2
  exit 2
fi
koveta=$(realpath "$1")
check=$(realpath "$2")
repeat=${REPEAT:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make_lists() {
  mkdir -p "$work/lines" "$work/blank" "$work/long" "$work/nul"
  awk 'BEGIN { for (i = 0; i < 1000000; i++) printf "  %6d  %6d\r\n", 144000 + (i % 160) * 25, 144600 + (i % 160) * 25 }' \
    >"$work/lines/koveta.chn"
  { yes $'\r' || true; } | head -c 20000000 >"$work/blank/koveta.chn"
  head -c 100000000 /dev/zero | tr '\0' '1' >"$work/long/koveta.chn"
  head -c 20000000 /dev/zero >"$work/nul/koveta.chn"
}

# Peak RSS in KiB and wall seconds of one run in the directory.
measure() {
  local directory=$1
  shift
  (cd "$directory" && /usr/bin/time -f '%M %e' -o "$work/time.txt" "$@" </dev/null >"$work/out.txt" 2>&1) || true
  tail -n 1 "$work/time.txt"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

make_lists
printf '%-36s %14s %10s\n' "koveta-check on" "peak RSS MiB" "wall s"
for case in lines blank long nul; do
  read -r kib seconds < <(measure "$work/$case" "$check")
  case $case in
    lines) what="1,000,000 channel lines (26 MB)" ;;
    blank) what="20 MB of blank lines (CR LF)" ;;
    long) what="one line of 100 MB" ;;
    nul) what="20 MB of NUL bytes" ;;
  esac
  printf '%-36s %14.1f %10.2f\n' "$what" "$(awk -v k="$kib" 'BEGIN { print k / 1024 }')" "$seconds"
done

echo
echo "1,000,000 lines side by side ($repeat runs each, alternating):"
: >"$work/check.txt"
: >"$work/koveta.txt"
for ((i = 0; i < repeat; i++)); do
  rm -f "$work/lines/KOVETARX.BIN" "$work/lines/KOVETATX.BIN"
  read -r kib seconds < <(measure "$work/lines" "$check")
  echo "$seconds" >>"$work/check.txt"
  read -r kib seconds < <(measure "$work/lines" "$koveta")
  echo "$seconds $kib" >>"$work/koveta.txt"
  rm -f "$work/lines/KOVETARX.BIN" "$work/lines/KOVETATX.BIN"
done
check_median=$(median <"$work/check.txt")
koveta_median=$(cut -d' ' -f1 "$work/koveta.txt" | median)
koveta_rss=$(cut -d' ' -f2 "$work/koveta.txt" | median)
printf 'koveta-check: median %.2f s\n' "$check_median"
printf 'koveta:       median %.2f s, peak RSS %.1f MiB\n' "$koveta_median" \
  "$(awk -v k="$koveta_rss" 'BEGIN { print k / 1024 }')"
printf 'ratio check / converter: %.2f\n' "$(awk -v a="$check_median" -v b="$koveta_median" 'BEGIN { print a / b }')"
