#!/usr/bin/env bash
# Whole-run benchmarks of the converter against its floor.
#
#   bench/run.sh KOVETA [BENCH_DIR]
#
# KOVETA is the converter built by the bench preset (build/bench/src/koveta,
# the user's build); BENCH_DIR holds koveta_floor, koveta_minimal_c and
# koveta_minimal (default: the bench/ folder of the same build tree).
# Generates channel lists of 1,000, 50,000 and 1,000,000 lines and one of
# 32,000-character lines in a temporary directory, runs the converter and the
# floor program (bench/floor.cpp: the converter's system calls, call by
# call, and next to no work) on each, in alternating pairs on one processor,
# with standard output to a file and then to /dev/null, and reports wall and
# CPU time per line (min, median and max of the runs, the ratio of the
# medians and min/median/max of the pair-by-pair ratios to the floor),
# system calls per line by kind, peak resident memory and instructions per
# line (callgrind, net of the empty list's start-up); checks the floor's
# calls against the converter's (tests/bench/floor_calls.sh); then start-up
# on an empty list against a minimal C program, in alternating rounds.
# Timings on a shared machine are noisy: the pairs alternate so that a
# change of load hits both programs, and the load average is printed at the
# start.
#
# Environment: SIZES (default "1000 50000 1000000"), LONG_LINES (lines of the
# 32,000-character list, default 1000), REPEAT (pairs per timing and output,
# default by size), OUTPUTS (default "file null"), STRACE_MAX (largest list
# counted with strace, default 100000; larger ones are counted with perf's
# system-call tracepoints where they can be read, else with strace too),
# STARTUP_ROUNDS and STARTUP_RUNS (default 10 rounds of 30 runs of each
# program), BENCH_CPU (the processor of the timed runs, default the last one
# the script may use), KEEP=1 keeps the temporary directory.
set -euo pipefail

if [[ $# -lt 1 || ! -x $1 ]]; then
  echo "usage: $0 path/to/koveta [dir with koveta_floor and koveta_minimal]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
koveta=$(realpath "$1")
bench_dir=$(realpath "${2:-$(dirname "$koveta")/../bench}")
floor=$bench_dir/koveta_floor
minimal_c=$bench_dir/koveta_minimal_c
minimal=$bench_dir/koveta_minimal
for program in "$floor" "$minimal_c" "$minimal"; do
  [[ -x $program ]] || { echo "missing $program (build the bench preset)" >&2; exit 2; }
done
for tool in strace /usr/bin/time hyperfine awk; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 2; }
done

sizes=${SIZES:-"1000 50000 1000000"}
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

# shellcheck source=channel_lists.sh
source "$here/channel_lists.sh"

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

# The timed runs stay on one processor, the last one this script may use
# (BENCH_CPU chooses another): a run that moves between processors midway,
# or the two programs of a pair on processors of other speeds, is noise.
bench_cpu=${BENCH_CPU:-$(taskset -pc $$ | sed 's/.*: //; s/.*[-,]//')}

# Wall, user and system seconds of one run, standard output to a file or
# to /dev/null. The wall time is taken from the shell's microsecond clock
# around the run (the `time` keyword gives milliseconds, a per cent of a
# 75 ms run); user and system time from `time`.
time_once() {  # dir program [file|null]
  local TIMEFORMAT='%3U %3S' out=listing.txt
  [[ ${3:-file} == null ]] && out=/dev/null
  ( cd "$1" && taskset -pc "$bench_cpu" "$BASHPID" >/dev/null &&
      start=$EPOCHREALTIME &&
      { time "$2" >"$out" 2>/dev/null; } 2>cpu-time.txt &&
      end=$EPOCHREALTIME &&
      awk -v a="$start" -v b="$end" -v cpu="$(cat cpu-time.txt)" 'BEGIN { printf "%.6f %s\n", b - a, cpu }' )
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# "min median max" of a column of numbers.
spread() { sort -g | awk '{ v[NR] = $1 } END { print v[1], v[int((NR + 1) / 2)], v[NR] }'; }
# The run-by-run ratios of two columns of equally many numbers.
ratios() { paste "$1" "$2" | awk '{ printf "%.4f\n", $1 / $2 }'; }
fmt3() { awk -v a="$1" -v b="$2" -v c="$3" -v s="${4:-1}" 'BEGIN { printf "%.3f/%.3f/%.3f", a * s, b * s, c * s }'; }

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
echo "timed runs on CPU $bench_cpu"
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

outputs=${OUTPUTS:-"file null"}
declare -A rss ratio ratio_spread reads_per_line writes_per_line pwrites_per_line others list_bytes
printf '%-6s %8s %-7s %11s %11s %11s %9s %8s %8s %8s %8s\n' \
  list lines program "wall us/ln" "user us/ln" "sys us/ln" "RSS KiB" \
  "read/ln" "write/ln" "pwrite/ln" "other"
for entry in "${lists[@]}"; do
  name=${entry%%:*}
  lines=${entry##*:}
  # Single pairs spread from 0.7 to 1.5 on a shared machine, so the medians
  # need many of them where runs are short; a run of 1,000,000 lines takes
  # about a minute.
  if [[ -n ${REPEAT:-} ]]; then
    repeat=$REPEAT
  elif ((lines >= 1000000)); then
    repeat=3
  elif ((lines >= 50000)); then
    repeat=21
  else
    repeat=201  # runs of a tenth of a second: pairs are cheap
  fi
  # Alternate the two programs so that a change in machine load hits both,
  # each going first in every other pair; standard output to a file, then
  # to /dev/null.
  time_once "$(run_dir "$name" koveta)" "$koveta" >/dev/null  # warm the page cache
  for out in $outputs; do
    : >"$work/times-$name-$out-koveta"
    : >"$work/times-$name-$out-floor"
    for ((r = 0; r < repeat; r++)); do
      order=(koveta floor)
      ((r % 2 == 1)) && order=(floor koveta)
      for program in "${order[@]}"; do
        binary=$koveta
        [[ $program == floor ]] && binary=$floor
        time_once "$(run_dir "$name" "$program")" "$binary" "$out" >>"$work/times-$name-$out-$program"
      done
    done
  done
  first_out=${outputs%% *}
  cp "$work/times-$name-$first_out-koveta" "$work/times-$name-koveta"
  cp "$work/times-$name-$first_out-floor" "$work/times-$name-floor"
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
  printf '       %s: %d bytes, %.2f reads of 512 bytes; listing %d bytes (floor %d)\n' \
    "$name" "$bytes" "$(per_line "$bytes" 512)" "$listing_koveta" "$listing_floor"
  for out in $outputs; do
    for program in koveta floor; do
      awk '{ print $1 }' "$work/times-$name-$out-$program" >"$work/wall-$name-$out-$program"
    done
    ratio[$name-$out]=$(awk -v a="$(median <"$work/wall-$name-$out-koveta")" \
      -v b="$(median <"$work/wall-$name-$out-floor")" 'BEGIN { printf "%.3f", a / b }')
    ratio_spread[$name-$out]=$(ratios "$work/wall-$name-$out-koveta" "$work/wall-$name-$out-floor" | spread)
    # shellcheck disable=SC2046
    printf '       output to %s, wall us/line min/median/max of %d runs: koveta %s, floor %s\n' \
      "$out" "$repeat" \
      "$(fmt3 $(spread <"$work/wall-$name-$out-koveta") "$(awk -v n="$lines" 'BEGIN { print 1e6 / n }')")" \
      "$(fmt3 $(spread <"$work/wall-$name-$out-floor") "$(awk -v n="$lines" 'BEGIN { print 1e6 / n }')")"
    # shellcheck disable=SC2086
    printf '       output to %s, koveta/floor: %s (ratio of the medians); pair by pair min/median/max %s\n' \
      "$out" "${ratio[$name-$out]}" "$(fmt3 ${ratio_spread[$name-$out]})"
  done
  differences=$(count_differences "$work/calls-$name-koveta" "$work/calls-$name-floor")
  if [[ -z $differences ]]; then
    echo "       calls by kind ($method): koveta and the floor the same, $(calls_of total "$counts") in all"
  else
    echo "       calls by kind ($method) DIFFER (kind, koveta, floor):" $differences
  fi
done
echo

# The floor must make the same requests as the converter: the test of the
# test suite, on its small lists, call by call.
if bash "$here/../tests/bench/floor_calls.sh" "$koveta" "$floor" >"$work/floor-calls.txt" 2>&1; then
  echo "system calls of koveta and the floor, call by call: the same ($(tr '\n' ';' <"$work/floor-calls.txt"))"
else
  echo "system calls of koveta and the floor DIFFER:"
  head -n 30 "$work/floor-calls.txt"
fi
echo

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

# --- Instructions per line --------------------------------------------------

# Callgrind counts the instructions a run executes, the same on a busy
# machine as on a quiet one. Per line: a list's count net of the empty
# list's, so start-up and the loader are left out; for the first list and
# the 50,000-line list where it is measured (the one the fast paths are
# weighed on).
declare -A instructions
instructions_of() {  # dir program
  ( cd "$1" && rm -f KOVETARX.BIN KOVETATX.BIN &&
      valgrind --tool=callgrind --callgrind-out-file=/dev/null "$2" >listing.txt 2>callgrind.txt )
  awk '/Collected :/ { print $NF }' "$1/callgrind.txt"
}
counted_lists=${lists[0]}
for entry in "${lists[@]}"; do
  [[ $entry == 50000:* && $entry != "${lists[0]}" ]] && counted_lists="$counted_lists $entry"
done
if command -v valgrind >/dev/null; then
  for program in koveta floor; do
    binary=$koveta
    [[ $program == floor ]] && binary=$floor
    empty_count=$(instructions_of "$(run_dir empty "$program")" "$binary")
    for entry in $counted_lists; do
      list_count=$(instructions_of "$(run_dir "${entry%%:*}" "$program")" "$binary")
      instructions[$program-${entry%%:*}]=$(awk -v a="$list_count" -v b="$empty_count" \
        -v n="${entry##*:}" 'BEGIN { printf "%.0f", (a - b) / n }')
    done
    instructions[$program-empty]=$empty_count
  done
  for entry in $counted_lists; do
    name=${entry%%:*}
    echo "instructions per line (callgrind, $name list net of the empty one):" \
      "koveta ${instructions[koveta-$name]}, floor ${instructions[floor-$name]}," \
      "koveta above the floor $((instructions[koveta-$name] - instructions[floor-$name]))"
  done
  echo "instructions of the empty run: koveta ${instructions[koveta-empty]}, floor ${instructions[floor-empty]}"
  instructions_target=${counted_lists##* }
  instructions_target=${instructions_target%%:*}
else
  echo "instructions per line: valgrind not found, not measured"
fi
echo

# --- Start-up ---------------------------------------------------------------

# Rounds of runs of each program, alternating, so that a change in machine
# load hits all of them; the times of all rounds are pooled.
empty_koveta=$(run_dir empty koveta)
startup_rounds=${STARTUP_ROUNDS:-10}
startup_runs=${STARTUP_RUNS:-30}
startup_round() {  # dir program name
  ( cd "$1" && hyperfine -N --warmup 5 --runs "$startup_runs" --style none \
      --prepare 'rm -f KOVETARX.BIN KOVETATX.BIN' --output=./listing.txt \
      --export-json startup.json -n "$3" "$2" >/dev/null 2>&1 )
  # The run times, one a line.
  tr -d ' \n' <"$1/startup.json" | sed 's/.*"times":\[\([^]]*\)\].*/\1/' | tr ',' '\n'
  echo
}
declare -A startup_dir=([koveta]=$empty_koveta [minimal_c]=$(run_dir empty minimal_c)
  [minimal]=$(run_dir empty minimal) [floor]=$(run_dir empty floor))
declare -A startup_binary=([koveta]=$koveta [minimal_c]=$minimal_c [minimal]=$minimal [floor]=$floor)
startup_programs=(koveta minimal_c minimal floor)
for program in "${startup_programs[@]}"; do : >"$work/startup-$program"; done
: >"$work/startup-round-ratios"
for ((round = 0; round < startup_rounds; round++)); do
  for program in "${startup_programs[@]}"; do
    startup_round "${startup_dir[$program]}" "${startup_binary[$program]}" "$program" |
      grep . >"$work/startup-$program-round"
    cat "$work/startup-$program-round" >>"$work/startup-$program"
  done
  awk -v a="$(median <"$work/startup-koveta-round")" -v b="$(median <"$work/startup-minimal_c-round")" \
    'BEGIN { printf "%.4f\n", a / b }' >>"$work/startup-round-ratios"
done
declare -A startup_median
# shellcheck disable=SC2046
for program in "${startup_programs[@]}"; do
  startup_median[$program]=$(median <"$work/startup-$program")
done
startup_ratio=$(awk -v a="${startup_median[koveta]}" -v b="${startup_median[minimal_c]}" \
  'BEGIN { printf "%.3f", a / b }')
startup_ratio_cxx=$(awk -v a="${startup_median[koveta]}" -v b="${startup_median[minimal]}" \
  'BEGIN { printf "%.3f", a / b }')
echo "start-up to exit on an empty list, ms min/median/max of $startup_rounds alternating" \
  "rounds of $startup_runs runs:"
# shellcheck disable=SC2046
{
  echo "  koveta                     $(fmt3 $(spread <"$work/startup-koveta") 1e3)"
  echo "  minimal C program          $(fmt3 $(spread <"$work/startup-minimal_c") 1e3)"
  echo "  minimal C++ program        $(fmt3 $(spread <"$work/startup-minimal") 1e3)"
  echo "  floor (koveta's calls)     $(fmt3 $(spread <"$work/startup-floor") 1e3)"
  echo "  koveta / minimal C: $startup_ratio (ratio of the medians); round by round" \
    "min/median/max $(fmt3 $(spread <"$work/startup-round-ratios"))"
}
echo "  koveta / minimal C++: $startup_ratio_cxx"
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
        ${reads_per_line[$name]} <= $reads_needed && ${others[$name]} == 0")"
done
for entry in "${lists[@]}"; do
  name=${entry%%:*}
  lines=${entry##*:}
  [[ $name != long ]] && ((lines < 50000)) && continue
  what="$name lines"
  [[ $name == long ]] && what="32,000-character lines"
  for out in $outputs; do
    # The pair-by-pair median: each pair ran under the same load.
    pair_median=$(awk '{ printf "%.3f", $2 }' <<<"${ratio_spread[$name-$out]}")
    echo "  wall time, $what, output to $out: $pair_median times the floor, pair by pair" \
      "(ratio of the medians ${ratio[$name-$out]}; at most 1.03): $(verdict "$pair_median <= 1.03")"
  done
done
largest=""
for entry in "${lists[@]}"; do
  [[ ${entry%%:*} != long ]] && largest=${entry%%:*}
done
if [[ -n $largest ]]; then
  # Flat: no growth with the lines (a lower peak, which the run's
  # environment alone can make, is no growth).
  echo "  peak RSS flat: $largest lines ${rss[$largest-koveta]} KiB against ${rss[$smallest-koveta]} KiB" \
    "at $smallest (at most 10 % more):" \
    "$(verdict "${rss[$largest-koveta]} <= 1.1 * ${rss[$smallest-koveta]}")"
fi
most=0
for entry in "${lists[@]}"; do
  if ((${rss[${entry%%:*}-koveta]} > most)); then most=${rss[${entry%%:*}-koveta]}; fi
done
echo "  peak RSS below 4 MB on every list: at most $most KiB: $(verdict "$most < 4096")"
if [[ -n ${instructions_target:-} ]]; then
  echo "  instructions per line, $instructions_target list: ${instructions[koveta-$instructions_target]} (at most 3,000):" \
    "$(verdict "${instructions[koveta-$instructions_target]} <= 3000")"
fi
echo "  start-up: $startup_ratio times the minimal C program (at most 1.2):" \
  "$(verdict "$startup_ratio <= 1.2")"
