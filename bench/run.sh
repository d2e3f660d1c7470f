#!/usr/bin/env bash
# Whole-run benchmarks of the converter against its floor.
#
#   bench/run.sh KOVETA [BENCH_DIR]
#
# KOVETA is the converter built by the bench preset (build/bench/src/koveta);
# BENCH_DIR holds koveta_floor and koveta_minimal (default: the bench/ folder
# of the same build tree). Generates channel lists of 1,000, 100,000 and
# 1,000,000 lines and one of 32,000-character lines in a temporary directory,
# runs the converter and the floor program on each with standard output to a
# file, and reports wall and CPU time per line, system calls per line by kind,
# peak resident memory and the ratio to the floor; then start-up on an empty
# list against a minimal C++ program.
#
# Environment: SIZES (default "1000 100000 1000000"), LONG_LINES (lines of the
# 32,000-character list, default 1000), REPEAT (runs per timing, default by
# size), STRACE_MAX (largest list counted with strace, default 100000; larger
# ones are counted with perf's system-call tracepoints where they can be
# read, else with strace too), KEEP=1 keeps the temporary directory.
set -euo pipefail

if [[ $# -lt 1 || ! -x $1 ]]; then
  echo "usage: $0 path/to/koveta [dir with koveta_floor and koveta_minimal]" >&2
  exit 2
fi
koveta=$(realpath "$1")
bench_dir=$(realpath "${2:-$(dirname "$koveta")/../bench}")
floor=$bench_dir/koveta_floor
minimal=$bench_dir/koveta_minimal
for program in "$floor" "$minimal"; do
  [[ -x $program ]] || { echo "missing $program (build the bench preset)" >&2; exit 2; }
done
for tool in strace /usr/bin/time hyperfine awk; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 2; }
done

sizes=${SIZES:-"1000 100000 1000000"}
long_lines=${LONG_LINES:-1000}
long_width=32000
strace_max=${STRACE_MAX:-100000}

work=$(mktemp -d "${TMPDIR:-/tmp}/koveta-bench.XXXXXX")
if [[ ${KEEP:-0} == 1 ]]; then
  echo "work directory: $work"
else
  trap 'rm -rf "$work"' EXIT
fi

# --- Channel lists ----------------------------------------------------------

# Realistic lists: 2 m and 70 cm channels in kHz on the 12.5 kHz raster,
# simplex and repeater pairs, right-aligned in columns 1-8 and 11-18, CR LF
# line ends. A width above 18 pads every line with a memo to that many
# characters. The generator is deterministic.
generate() {  # lines width > file
  awk -v lines="$1" -v width="$2" '
    function rnd(n) { seed = (seed * 16807) % 2147483647; return seed % n }
    function khz(f) { return (f == int(f)) ? sprintf("%d", f) : sprintf("%.1f", f) }
    BEGIN {
      seed = 20240601
      filler = ""
      if (width > 18) {
        while (length(filler) < width - 18) filler = filler "; channel memo "
        filler = substr(filler, 1, width - 18)
      }
      for (i = 0; i < lines; i++) {
        kind = rnd(10)
        if (kind < 4) {          # 2 m simplex, 144.000-146.000 MHz
          rx = 144000 + 12.5 * rnd(161); tx = rx
        } else if (kind < 6) {   # 2 m repeater, output 145.600-145.800, shift -600
          rx = 145600 + 12.5 * rnd(17); tx = rx - 600
        } else if (kind < 8) {   # 70 cm simplex, 430-440 MHz
          rx = 430000 + 12.5 * rnd(801); tx = rx
        } else {                 # 70 cm repeater, output 438.650-439.425, shift -7600
          rx = 438650 + 12.5 * rnd(63); tx = rx - 7600
        }
        printf "%8s  %8s%s\r\n", khz(rx), khz(tx), filler
      }
    }'
}

lists=()
for n in $sizes; do
  generate "$n" 18 >"$work/list-$n.chn"
  lists+=("$n:$n")
done
if ((long_lines > 0)); then
  generate "$long_lines" "$long_width" >"$work/list-long.chn"
  lists+=("long:$long_lines")
fi
: >"$work/list-empty.chn"

# A run directory per list and program, holding the list under its usual
# lower-case name; the images are removed before every run, so each run
# creates them.
run_dir() {  # list-name program-name
  local dir=$work/run-$1-$2
  if [[ ! -d $dir ]]; then
    mkdir "$dir"
    ln "$work/list-$1.chn" "$dir/koveta.chn"
  fi
  rm -f "$dir/KOVETARX.BIN" "$dir/KOVETATX.BIN"
  echo "$dir"
}

# --- Measurements -----------------------------------------------------------

# Wall, user and system seconds of one run, standard output to a file.
time_once() {  # dir program
  local TIMEFORMAT='%3R %3U %3S'
  ( cd "$1" && { time "$2" >listing.txt 2>/dev/null; } 2>&1 )
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Peak resident set size in KiB.
peak_rss() {  # dir program
  ( cd "$1" && /usr/bin/time -f '%M' -o rss.txt "$2" >listing.txt 2>/dev/null && cat rss.txt )
}

# How the calls of a list of that many lines are counted: strace -c -f up to
# STRACE_MAX lines; above, perf's system-call tracepoints where they can be
# read (strace would take many minutes there), else strace all the same.
count_method() {  # lines
  if (($1 > strace_max)) && perf_usable; then echo perf; else echo strace; fi
}

# System calls by kind: "name count" lines and a "total" line. perf counts
# read, write, pwrite64 and the total only.
count_syscalls() {  # dir program method
  local dir=$1 program=$2
  if [[ $3 == perf ]]; then
    ( cd "$dir" && perf stat -x, -o perf.txt \
        -e syscalls:sys_enter_read -e syscalls:sys_enter_write \
        -e syscalls:sys_enter_pwrite64 -e raw_syscalls:sys_enter \
        "$program" >listing.txt 2>/dev/null )
    awk -F, '/^#/ || NF < 3 { next }
      { n = $3; sub(/^syscalls:sys_enter_/, "", n); sub(/^raw_syscalls:sys_enter$/, "total", n)
        print n, $1 }' "$dir/perf.txt"
  else
    ( cd "$dir" && strace -c -f -o strace.txt "$program" >listing.txt 2>/dev/null )
    # Rows are "% seconds usecs/call calls [errors] syscall".
    awk '$1 ~ /^[0-9.]+$/ && $4 ~ /^[0-9]+$/ && $NF != "total" { print $NF, $4; total += $4 }
      END { print "total", total }' "$dir/strace.txt" | sort
  fi
}

perf_usable() {
  command -v perf >/dev/null &&
    perf stat -x, -o /dev/null -e syscalls:sys_enter_write true >/dev/null 2>&1
}

# The kinds whose counts differ between two count files, as "kind a b".
count_differences() {  # file-a file-b
  join -a1 -a2 -e0 -o 0,1.2,2.2 <(sort "$1") <(sort "$2") | awk '$2 != $3'
}

calls_of() { awk -v k="$1" '$1 == k { print $2; found = 1 } END { if (!found) print 0 }' "$2"; }

per_line() { awk -v a="$1" -v n="$2" -v scale="${3:-1}" 'BEGIN { printf "%.3f", a * scale / n }'; }

# --- Whole runs -------------------------------------------------------------

echo "koveta: $koveta"
echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo

# The calls of a run of the empty list: start-up, the opens, the first and
# last listing lines, the closes. Per-line figures are net of them.
methods=strace
perf_usable && methods="strace perf"
for method in $methods; do
  for program in koveta floor; do
    binary=$koveta
    [[ $program == floor ]] && binary=$floor
    count_syscalls "$(run_dir empty "$program")" "$binary" "$method" \
      >"$work/calls-empty-$program-$method"
  done
done

declare -A rss ratio reads_per_line writes_per_line pwrites_per_line others list_bytes
printf '%-6s %8s %-7s %11s %11s %11s %9s %8s %8s %8s %8s\n' \
  list lines program "wall us/ln" "user us/ln" "sys us/ln" "RSS KiB" \
  "read/ln" "write/ln" "pwrite/ln" "other"
for entry in "${lists[@]}"; do
  name=${entry%%:*}
  lines=${entry##*:}
  if [[ -n ${REPEAT:-} ]]; then
    repeat=$REPEAT
  elif ((lines >= 1000000)); then
    repeat=3
  elif ((lines >= 100000)) || [[ $name == long ]]; then
    repeat=5
  else
    repeat=21
  fi
  # Alternate the two programs so that a change in machine load hits both.
  : >"$work/times-$name-koveta"
  : >"$work/times-$name-floor"
  time_once "$(run_dir "$name" koveta)" "$koveta" >/dev/null  # warm the page cache
  for ((r = 0; r < repeat; r++)); do
    time_once "$(run_dir "$name" koveta)" "$koveta" >>"$work/times-$name-koveta"
    time_once "$(run_dir "$name" floor)" "$floor" >>"$work/times-$name-floor"
  done
  declare -A wall=()
  for program in koveta floor; do
    binary=$koveta
    [[ $program == floor ]] && binary=$floor
    times=$work/times-$name-$program
    wall[$program]=$(awk '{ print $1 }' "$times" | median)
    user=$(awk '{ print $2 }' "$times" | median)
    system=$(awk '{ print $3 }' "$times" | median)
    rss[$name-$program]=$(peak_rss "$(run_dir "$name" "$program")" "$binary")
    counts=$work/calls-$name-$program
    method=$(count_method "$lines")
    count_syscalls "$(run_dir "$name" "$program")" "$binary" "$method" >"$counts"
    empty=$work/calls-empty-$program-$method
    net() { echo $(($(calls_of "$1" "$counts") - $(calls_of "$1" "$empty"))); }
    reads=$(net read)
    writes=$(net write)
    pwrites=$(net pwrite64)
    # Calls beyond the empty run's that are none of these three.
    other=$(($(net total) - reads - writes - pwrites))
    if [[ $program == koveta ]]; then
      reads_per_line[$name]=$(per_line "$reads" "$lines")
      writes_per_line[$name]=$(per_line "$writes" "$lines")
      pwrites_per_line[$name]=$(per_line "$pwrites" "$lines")
      others[$name]=$other
    fi
    printf '%-6s %8d %-7s %11s %11s %11s %9s %8s %8s %8s %8d\n' \
      "$name" "$lines" "$program" \
      "$(per_line "${wall[$program]}" "$lines" 1e6)" "$(per_line "$user" "$lines" 1e6)" \
      "$(per_line "$system" "$lines" 1e6)" "${rss[$name-$program]}" \
      "$(per_line "$reads" "$lines")" "$(per_line "$writes" "$lines")" \
      "$(per_line "$pwrites" "$lines")" "$other"
  done
  bytes=$(stat -c %s "$work/list-$name.chn")
  list_bytes[$name]=$bytes
  listing_koveta=$(stat -c %s "$work/run-$name-koveta/listing.txt")
  listing_floor=$(stat -c %s "$work/run-$name-floor/listing.txt")
  ratio[$name]=$(awk -v a="${wall[koveta]}" -v b="${wall[floor]}" 'BEGIN { printf "%.3f", a / b }')
  printf '       %s: %d bytes, %.2f reads of 512 bytes; listing %d bytes (floor %d); wall koveta/floor = %s\n' \
    "$name" "$bytes" "$(per_line "$bytes" 512)" "$listing_koveta" "$listing_floor" "${ratio[$name]}"
  differences=$(count_differences "$work/calls-$name-koveta" "$work/calls-$name-floor")
  if [[ -z $differences ]]; then
    echo "       calls by kind ($method): koveta and the floor the same, $(calls_of total "$counts") in all"
  else
    echo "       calls by kind ($method) DIFFER (kind, koveta, floor):" $differences
  fi
done
echo

# The floor must make the same requests as the converter: compare the two
# traces of the 1,000-line list (or the smallest one), call by call, with the
# data left out.
first=${lists[0]%%:*}
trace() {  # program: a fresh directory of the same name length for both
  local dir=$work/trace-$2
  rm -rf "$dir"
  mkdir "$dir"
  ln "$work/list-$first.chn" "$dir/koveta.chn"
  ( cd "$dir" && strace -s 0 -e trace=openat,close,read,write,pwrite64,getcwd,getdents64,newfstatat,ioctl \
      -o ../trace-$2.txt "$1" >listing.txt 2>/dev/null )
  # From the first getcwd on: the loader's requests are not the program's.
  sed -E "s#$dir#DIR#g; s/0x[0-9a-f]+/ADDR/g; s/\\{[^}]*\\}/{...}/g" "$work/trace-$2.txt" |
    awk '/^getcwd/ { on = 1 } on'
}
if diff <(trace "$koveta" a) <(trace "$floor" b) >"$work/trace.diff"; then
  echo "system calls of koveta and the floor on the $first list: identical, call by call" \
    "($(grep -c . "$work/trace-a.txt") traced)"
else
  echo "system calls of koveta and the floor on the $first list DIFFER (first lines of the diff):"
  head -20 "$work/trace.diff"
fi

# Memory flat in the lines and the line length.
smallest=${lists[0]%%:*}
for entry in "${lists[@]}"; do
  name=${entry%%:*}
  printf 'peak RSS %s: %s KiB (floor %s KiB)' "$name" "${rss[$name-koveta]}" "${rss[$name-floor]}"
  [[ $name != "$smallest" ]] && printf ', %s of the %s list' \
    "$(awk -v a="${rss[$name-koveta]}" -v b="${rss[$smallest-koveta]}" 'BEGIN { printf "%.3f", a / b }')" \
    "$smallest"
  echo
done
echo

differences=$(count_differences "$work/calls-empty-koveta-strace" "$work/calls-empty-floor-strace")
if [[ -z $differences ]]; then
  echo "calls by kind of the empty run (strace): koveta and the floor the same"
else
  echo "calls by kind of the empty run (strace) DIFFER (kind, koveta, floor):" $differences
fi
echo

# --- Start-up ---------------------------------------------------------------

empty_koveta=$(run_dir empty koveta)
empty_minimal=$(run_dir empty minimal)
startup() {  # dir program name
  ( cd "$1" && hyperfine -N --warmup 20 --runs "${STARTUP_RUNS:-300}" --style none \
      --prepare 'rm -f KOVETARX.BIN KOVETATX.BIN' --output=./listing.txt \
      --export-json startup.json -n "$3" "$2" >/dev/null 2>&1 )
  awk -F: '/"median"/ { gsub(/[ ,]/, "", $2); print $2; exit }' "$1/startup.json"
}
startup_koveta=$(startup "$empty_koveta" "$koveta" koveta)
startup_minimal=$(startup "$empty_minimal" "$minimal" minimal)
startup_floor=$(startup "$(run_dir empty floor)" "$floor" floor)
ms() { awk -v s="$1" 'BEGIN { printf "%.3f ms", s * 1e3 }'; }
echo "start-up to exit on an empty list (median of ${STARTUP_RUNS:-300} runs):"
echo "  koveta $(ms "$startup_koveta"), minimal C++ program $(ms "$startup_minimal")," \
  "ratio $(awk -v a="$startup_koveta" -v b="$startup_minimal" 'BEGIN { printf "%.3f", a / b }')"
echo "  floor program (the same calls as koveta, none of its work) $(ms "$startup_floor")"
printf 'calls of the empty run: koveta %s, floor %s\n' \
  "$(calls_of total "$work/calls-empty-koveta-strace")" "$(calls_of total "$work/calls-empty-floor-strace")"
printf 'listing of the empty run:%s\n' "$(od -An -c "$empty_koveta/listing.txt" | tr -s ' ')"
echo

# --- Targets ----------------------------------------------------------------

verdict() { if awk "BEGIN { exit !($1) }"; then echo met; else echo "NOT met"; fi; }
echo "targets:"
for entry in "${lists[@]}"; do
  name=${entry%%:*}
  lines=${entry##*:}
  reads_needed=$(awk -v b="${list_bytes[$name]}" -v n="$lines" 'BEGIN { printf "%.3f", (int(b / 512) + 1) / n }')
  echo "  calls per line, $name list: ${pwrites_per_line[$name]} positioned writes (18)," \
    "${writes_per_line[$name]} writes (24 print calls), ${reads_per_line[$name]} reads" \
    "(512-byte blocks + 1: $reads_needed), ${others[$name]} other calls in all beyond the empty run:" \
    "$(verdict "${pwrites_per_line[$name]} == 18 && ${writes_per_line[$name]} <= 24 &&
        ${reads_per_line[$name]} <= $reads_needed && ${others[$name]} <= 2")"
done
largest=""
for entry in "${lists[@]}"; do
  [[ ${entry%%:*} != long ]] && largest=${entry%%:*}
done
if [[ -n $largest ]]; then
  echo "  wall time, $largest lines: ${ratio[$largest]} times the floor (at most 1.15):" \
    "$(verdict "${ratio[$largest]} <= 1.15")"
  echo "  peak RSS flat: $largest lines ${rss[$largest-koveta]} KiB against ${rss[$smallest-koveta]} KiB" \
    "at $smallest (within 10 %):" \
    "$(verdict "${rss[$largest-koveta]} <= 1.1 * ${rss[$smallest-koveta]} &&
        ${rss[$largest-koveta]} >= 0.9 * ${rss[$smallest-koveta]}")"
fi
if [[ -n ${rss[long-koveta]:-} ]]; then
  echo "  peak RSS, 32,000-character lines: ${rss[long-koveta]} KiB (below 4096 KiB):" \
    "$(verdict "${rss[long-koveta]} < 4096")"
fi
echo "  start-up: $(awk -v a="$startup_koveta" -v b="$startup_minimal" 'BEGIN { printf "%.3f", a / b }')" \
  "times the minimal C++ program (at most 1.5): $(verdict "$startup_koveta <= 1.5 * $startup_minimal")"
