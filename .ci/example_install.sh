#!/usr/bin/env bash
# The README's quick start followed by its install from source: after
# `cmake --workflow --preset example`, `cmake --install build/release
# --prefix P` must install the converter, the tools, their pages and the
# documents, and the installed converter must convert the installed example
# as expected; then the README's uninstall command must leave only empty
# directories. Reuses build/release when it is there.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --workflow --preset example
for kind in prefix uninstall; do
  bash tests/packaging/install_tree.sh cmake build/release "$kind" linux .1.gz "$PWD" \
    "koveta;koveta-check;koveta-decode;koveta-import"
done
