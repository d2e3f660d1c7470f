#!/usr/bin/env bash
# Every manual page under DIRECTORY passes mandoc's lint with no message at
# all (style included) and renders through man and groff with no warning.
#
#   lint_man_pages.sh DIRECTORY
# Exits 77 (skipped) when mandoc is not installed.
set -u
directory=$1
command -v mandoc >/dev/null || { echo "mandoc is not installed"; exit 77; }

shopt -s nullglob
pages=("$directory"/*.1)
((${#pages[@]})) || { echo "no pages in $directory"; exit 1; }

failures=0
for page in "${pages[@]}"; do
  if ! messages=$(mandoc -Tlint "$page" 2>&1) || [[ -n "$messages" ]]; then
    echo "FAIL mandoc -Tlint $(basename "$page"):"; echo "$messages"
    failures=$((failures + 1))
  fi
  if command -v man >/dev/null; then
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    if [[ -n "$warnings" ]]; then
      echo "FAIL man --warnings $(basename "$page"):"; echo "$warnings"
      failures=$((failures + 1))
    fi
  fi
done
((failures == 0)) && echo "PASS: ${#pages[@]} pages"
((failures == 0))
