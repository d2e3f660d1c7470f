#!/bin/sh
# Runs a Windows program under wine with a private prefix, so that tests
# neither see nor change the user's own wine setup.
#   wine-run.sh PREFIX-DIRECTORY PROGRAM [ARGUMENT...]
#   wine-run.sh PREFIX-DIRECTORY --init     (only prepares the prefix)
# The prefix is made once, under a lock, because test runners start many
# programs at the same moment.
set -eu
prefix=$1
shift
export WINEPREFIX="$prefix"
export WINEDEBUG=-all
# No installer dialogs for components the tests never use.
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$prefix/.ready" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -f "$prefix/.ready" ]; then
      wineboot --init >/dev/null 2>&1 </dev/null
      touch "$prefix/.ready"
    fi
  ) 9>"$prefix.lock"
fi
if [ "${1-}" = "--init" ]; then exit 0; fi
exec wine "$@"
