#!/usr/bin/env bash
# Builds the fuzz targets with the fuzz preset (clang, coverage
# instrumentation, ASan and UBSan) and runs each for FUZZ_SECONDS (default
# 60) on a copy of its seed corpus in the build tree; the repository is never
# written. A crash, a leak, a timeout, running out of memory or a broken
# invariant fails the run, and the log shows libFuzzer's report and a hex dump
# of the input that caused it. At the end it prints the executions per target.
# The targets run in parallel, FUZZ_JOBS at a time (default: the processors).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
runs=build/fuzz/fuzz-runs

echo "== fuzz build ($(date +%T))"
cmake --preset fuzz
cmake --build --preset fuzz

# Target, longest input in bytes, seconds one input may take. The line reader
# needs room for a line of 32767 characters; the whole run stays at a few
# hundred lines per input; the decoder's seeds include a 2 KiB EPROM dump.
# The list check's seeds are the lists its warnings are about; the CHIRP
# import's are exports with quoting, odd columns and rows it leaves out.
targets=(
  "fuzz_scanner 1024 10"
  "fuzz_line_reader 33000 30"
  "fuzz_pipeline 4096 30"
  "fuzz_decoder 4096 10"
  "fuzz_list_check 4096 10"
  "fuzz_chirp_import 8192 10"
)

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# The targets run side by side, as many at a time as there are processors
# (FUZZ_JOBS), each for the same time; their reports follow in the order above.
jobs=${FUZZ_JOBS:-$(nproc)}

fuzz_one() {
  local target=$1 max_len=$2 timeout=$3 dir=$4 status=0
  build/fuzz/fuzz/"$target" \
    -max_total_time="$seconds" -max_len="$max_len" -timeout="$timeout" -rss_limit_mb=2048 \
    -dict=fuzz/koveta.dict -print_final_stats=1 -artifact_prefix="$dir/artifacts/" \
    "$dir/corpus" >"$dir/log" 2>&1 || status=$?
  echo "$status" >"$dir/status"
}

for entry in "${targets[@]}"; do
  read -r target max_len timeout <<<"$entry"
  name=${target#fuzz_}
  dir=$runs/$name
  rm -rf "$dir"
  mkdir -p "$dir/corpus" "$dir/artifacts"
  cp fuzz/corpus/"$name"/* "$dir/corpus/"
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
  echo "== $target for ${seconds}s ($(date +%T))"
  fuzz_one "$target" "$max_len" "$timeout" "$dir" &
done
wait

failed=()
summary=()
for entry in "${targets[@]}"; do
  read -r target _ _ <<<"$entry"
  name=${target#fuzz_}
  dir=$runs/$name
  status=$(cat "$dir/status" 2>/dev/null || echo 1)
  echo
  echo "== $target: status $status"
  # The start and the end of the log: the seed, the report and the stats.
  if (($(wc -l <"$dir/log") > 80)); then
    head -n 12 "$dir/log"
    echo "..."
    tail -n 60 "$dir/log"
  else
    cat "$dir/log"
  fi
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -n 1)
  summary+=("$target: ${executions:-?} executions in ${seconds}s, corpus $(find "$dir/corpus" -mindepth 1 -maxdepth 1 | wc -l) inputs")
  shopt -s nullglob
  artifacts=("$dir"/artifacts/*)
  shopt -u nullglob
  if ((status != 0 || ${#artifacts[@]} > 0)); then
    failed+=("$target")
    echo "!! $target failed with status $status"
    for artifact in "${artifacts[@]}"; do
      echo "!! reproducer $artifact ($(wc -c <"$artifact") bytes; first 4096 shown):"
      head -c 4096 "$artifact" | od -A d -t x1z -v
      echo "!! replay: build/fuzz/fuzz/$target $artifact"
    done
  fi
done

echo
echo "== fuzz executions"
printf '%s\n' "${summary[@]}"
if ((${#failed[@]})); then
  echo "== fuzzing failed: ${failed[*]}"
  exit 1
fi
echo "== fuzzing passed ($(date +%T))"
