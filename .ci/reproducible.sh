#!/usr/bin/env bash
# The packages are reproducible: the packages that .ci/package.sh left in
# build/packages (built with umask 022 from this checkout) must come out
# byte for byte the same
#  1. from a fresh clone in another directory with umask 002: the native
#     .deb through the package-deb workflow (a full Release build: another
#     build directory and path, another umask);
#  2. repacked with umask 002 from this checkout's build trees: the arm64
#     .deb and the Windows zip (the staging, modes, order and time stamps;
#     their cross builds are not repeated, to keep CI short).
# Run after .ci/package.sh. The clone holds the last commit, so run it on a
# clean tree.
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(sed -n 's/^project(koveta VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
packages=$PWD/build/packages
names=("koveta_${version}_amd64.deb" "koveta_${version}_arm64.deb" "koveta-${version}-win64.zip")
fail() { echo "reproducible: $*" >&2; exit 1; }
for name in "${names[@]}"; do [[ -f "$packages/$name" ]] || fail "no $packages/$name: run .ci/package.sh first"; done
[[ -z "$(git status --porcelain --untracked-files=no)" ]] ||
  echo "reproducible: the tree has uncommitted changes; the clone holds the last commit only" >&2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/first"
cp "$packages"/* "$work/first/"

echo "== reproducible: the native .deb from a clone, umask 002 ($(date +%T))"
git clone -q --no-hardlinks "$PWD" "$work/clone"
(umask 002 && cd "$work/clone" && cmake --workflow --preset package-deb >"$work/clone.log" 2>&1) ||
  { tail -n 30 "$work/clone.log"; fail "the package-deb workflow failed in the clone"; }
cmp "$work/first/${names[0]}" "$work/clone/build/packages/${names[0]}" ||
  fail "${names[0]} from the clone differs"
echo "identical: ${names[0]}"

echo "== reproducible: the cross packages repacked, umask 002 ($(date +%T))"
(umask 002 && cmake --build build/package-arm64 --target koveta-package >"$work/arm64.log" 2>&1 &&
  cmake --build build/package-win64 --target koveta-package >"$work/win64.log" 2>&1) ||
  { tail -n 30 "$work"/*.log; fail "repacking failed"; }
for name in "${names[@]:1}"; do
  cmp "$work/first/$name" "$packages/$name" || fail "$name repacked differs"
  echo "identical: $name"
done
