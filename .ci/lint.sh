#!/usr/bin/env bash
# The style check: clang-format 14 must change nothing in any tracked *.cpp
# or *.h, clang-tidy 14 (the checks of .clang-tidy) must find nothing in any
# source file the native build or the Windows build compiles, and ShellCheck
# (with .shellcheckrc) must find nothing in the scripts of .ci/ and tests/.
# All parts always run, so one run shows everything; any difference or
# finding fails.
# LINT_JOBS sets the parallel jobs (default: the number of processors).
set -euo pipefail
cd "$(dirname "$0")/.."

root=$(pwd)
jobs=${LINT_JOBS:-$(nproc)}
failed=()

echo "== clang-format ($(date +%T))"
format_log=build/lint/clang-format.log
mkdir -p build/lint
format_status=0
git ls-files -z -- '*.cpp' '*.h' |
  xargs -0 -r -n 16 -P "$jobs" clang-format-14 --dry-run --Werror >"$format_log" 2>&1 ||
  format_status=$?
if ((format_status != 0)); then
  mapfile -t unformatted < <(sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' \
    "$format_log" | sort -u)
  head -n 30 "$format_log"
  echo "..."
  echo "!! ${#unformatted[@]} files differ from .clang-format:"
  printf '   %s\n' "${unformatted[@]}"
  echo "!! to reformat: git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format-14 -i"
  failed+=(clang-format)
else
  echo "all tracked *.cpp and *.h files are formatted"
fi

echo
echo "== shellcheck ($(date +%T))"
mapfile -t scripts < <(git ls-files -- .ci/run '.ci/*.sh' 'tests/*.sh')
if shellcheck -x "${scripts[@]}"; then
  echo "${#scripts[@]} scripts checked, nothing found"
else
  failed+=(shellcheck)
fi

# A compilation database of every configuration that has sources of its own:
# the native build with tests, fuzz targets and benchmarks (clang, which the
# fuzz targets need), and the Windows build. Configuring builds nothing.
echo
echo "== clang-tidy ($(date +%T))"
configure() {
  local log=build/lint/$1.configure.log
  shift
  cmake "$@" -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$log" 2>&1 || {
    cat "$log"
    exit 1
  }
}
configure native -S . -B build/lint/native -DCMAKE_CXX_COMPILER=clang++-14 \
  -DKOVETA_BUILD_BENCHMARKS=ON -DKOVETA_BUILD_FUZZERS=ON
configure mingw -S . -B build/lint/mingw \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake"

# Only the project's own files: not the recordings generated into the
# build tree, nor the headers of GoogleTest and the system.
own="^$root/(src|tests|fuzz|bench)/"

# clang reads the Windows build's commands as for the mingw target, with
# the cross compiler's C++ and Windows headers (not its compiler-internal
# ones, which clang brings itself).
mingw_cxx=x86_64-w64-mingw32-g++-posix
mingw_args=(-extra-arg=--target=x86_64-w64-mingw32)
while read -r dir; do
  mingw_args+=("-extra-arg=-isystem$dir")
done < <(echo | "$mingw_cxx" -std=c++20 -xc++ -E -v - 2>&1 |
  sed -n '/#include <...> search starts here/,/End of search list/p' |
  sed '1d;$d' | grep -E 'c\+\+|mingw32/include$')

tidy() {
  local log=build/lint/clang-tidy-$1.log status=0
  shift
  run-clang-tidy-14 -clang-tidy-binary=clang-tidy-14 -quiet -j "$jobs" -header-filter="$own" \
    "$@" >"$log" 2>&1 || status=$?
  echo "$(grep -c '^clang-tidy-14 ' "$log") files checked"
  # Without colours, the per-file command lines and the counts of warnings
  # in system headers that clang-tidy suppresses.
  sed 's/\x1b\[[0-9;]*m//g' "$log" |
    grep -vE '^(clang-tidy-14 |[0-9]+ warnings( and [0-9]+ errors?)? generated\.$|Suppressed [0-9]+ warnings|Use -header-filter|$)' ||
    true
  return "$status"
}
tidy_status=0
tidy native -p build/lint/native "$own" || tidy_status=$?
# Of the Windows build only what the native one does not compile.
tidy mingw -p build/lint/mingw "${mingw_args[@]}" "^$root/(src|tests)/.*win32_" || tidy_status=$?
if ((tidy_status != 0)); then
  failed+=(clang-tidy)
else
  echo "clang-tidy found nothing"
fi

echo
if ((${#failed[@]})); then
  echo "== lint failed: ${failed[*]} ($(date +%T))"
  exit 1
fi
echo "== lint passed ($(date +%T))"
