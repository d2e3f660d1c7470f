#!/usr/bin/env bash
# The packages, checked the way users meet them:
#  1. the converter alone configures and builds with nothing but a C++
#     compiler and make: tests and tools off (the tools need CLI11), every
#     package the tests look for disabled, no Ninja;
#     it links the C++ run time in, as the arm64 package does, so that the
#     rule that gives that package's dependency (cmake/debian_depends.cmake)
#     is checked against dpkg-shlibdeps on a program of this machine;
#  2. the package workflow from fresh build trees: the .deb for amd64 and
#     arm64 and the Windows zip, in build/packages;
#  3. lintian on both .deb (no error, no warning), their control fields and
#     compression, and the copyright file parsed as machine-readable
#     copyright with a paragraph for each third-party part the link maps
#     show; the pages' roff is linted once, by the test suite
#     (docs.man_pages_lint);
#  4. the amd64 .deb installed in this machine with dpkg -i: /usr/bin/koveta
#     on the installed example in a scratch directory gives the golden
#     images and listing, man shows the page, dpkg -r leaves no file behind;
#  5. the arm64 .deb unpacked: the same files, a dependency on libc6 alone,
#     and its koveta under qemu gives the same images;
#  6. the Windows zip unpacked: the expected files, only system DLLs, each
#     program's version resource, THIRD-PARTY.txt, and koveta.exe under wine
#     gives the same images.
# Any failure fails the run. Needs root for dpkg -i and dpkg -r.
set -euo pipefail
# The packages must not depend on the umask (.ci/reproducible.sh rebuilds
# them with 002 and compares).
umask 022
cd "$(dirname "$0")/.."
source_dir=$PWD
version=$(sed -n 's/^project(koveta VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[[ -n "$version" ]] || { echo "package: no version in CMakeLists.txt" >&2; exit 1; }
golden=$source_dir/tests/golden/cases/bundled_example/expected
packages=$source_dir/build/packages
deb_amd64=$packages/koveta_${version}_amd64.deb
deb_arm64=$packages/koveta_${version}_arm64.deb
zip=$packages/koveta-${version}-win64.zip

work=$(mktemp -d)
wine_prefix=$work/wine-prefix
cleanup() {
  WINEPREFIX=$wine_prefix wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

step() { echo; echo "== package: $1 ($(date +%T))"; }
fail() { echo "package: $*" >&2; exit 1; }

# The files a package or zip holds, one path a line, sorted.
expected_deb_files() {
  printf '%s\n' /usr/bin/koveta /usr/share/man/man1/koveta.1.gz \
    /usr/share/doc/koveta/README.md /usr/share/doc/koveta/copyright \
    /usr/share/doc/koveta/changelog.gz /usr/share/doc/koveta/examples/koveta.chn
  for tool in koveta-check koveta-decode koveta-import; do
    if [[ -f "$source_dir/docs/man/$tool.1" ]]; then
      printf '%s\n' "/usr/bin/$tool" "/usr/share/man/man1/$tool.1.gz"
    fi
  done
}

# convert_example DIRECTORY LIST COMMAND...: runs the converter on a copy of
# LIST in DIRECTORY and compares the images and the listing with the golden
# ones of the bundled example.
convert_example() {
  local dir=$1 list=$2
  shift 2
  mkdir -p "$dir"
  cp "$list" "$dir/koveta.chn"
  local status=0
  (cd "$dir" && "$@" >listing 2>stderr </dev/null) || status=$?
  [[ $status == 0 ]] || fail "$* exited with $status"
  for f in KOVETARX.BIN KOVETATX.BIN listing; do
    cmp "$golden/$f" "$dir/$f" || fail "$f of $* differs from the golden one"
  done
  [[ ! -s "$dir/stderr" ]] || fail "$* wrote to standard error: $(head -n 3 "$dir/stderr")"
  echo "images and listing as expected: $*"
}

step "the converter with only a C++ compiler"
cmake -S . -B build/only-compiler -G "Unix Makefiles" --fresh -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DKOVETA_BUILD_TOOLS=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_MPFR=ON -DCMAKE_DISABLE_FIND_PACKAGE_GMP=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_Threads=ON "-DCMAKE_EXE_LINKER_FLAGS=-static-libstdc++ -static-libgcc"
cmake --build build/only-compiler --parallel "$(nproc)"
if grep -E '^(GTest_DIR|benchmark_DIR|KOVETA_MPFR_LIBRARY|KOVETA_GMP_LIBRARY|MPFR_|GMP_|KOVETA_CLI11_)' \
  build/only-compiler/CMakeCache.txt; then
  fail "the build without tests and tools still looked for a dependency of theirs"
fi
convert_example "$work/only-compiler" examples/koveta.chn "$source_dir/build/only-compiler/src/koveta"
cmake -DOBJDUMP=objdump -DOUTPUT="$work/rule-depends" -DPROGRAMS=build/only-compiler/src/koveta \
  -P cmake/debian_depends.cmake
mkdir -p "$work/shlibdeps/debian" "$work/shlibdeps/usr/bin"
touch "$work/shlibdeps/debian/control"
cp build/only-compiler/src/koveta "$work/shlibdeps/usr/bin/"
shlibdeps=$(cd "$work/shlibdeps" && dpkg-shlibdeps -O usr/bin/koveta 2>/dev/null)
[[ "${shlibdeps#shlibs:Depends=}" == "$(cat "$work/rule-depends")" ]] ||
  fail "dependency rule: '$(cat "$work/rule-depends")', dpkg-shlibdeps: '$shlibdeps'"
echo "dependency rule agrees with dpkg-shlibdeps: $(cat "$work/rule-depends")"

step "the package workflow, from fresh build trees"
rm -rf build/package build/package-win64 build/package-arm64 "$packages"
cmake --workflow --preset package
ls -l "$packages"
for f in "$deb_amd64" "$deb_arm64" "$zip"; do [[ -f "$f" ]] || fail "missing $f"; done

step "lintian"
for deb in "$deb_amd64" "$deb_arm64"; do
  status=0
  report=$(lintian --fail-on error,warning --display-info --pedantic "$deb" 2>&1) || status=$?
  echo "$(basename "$deb"):"
  grep -v 'running with root privileges' <<<"$report" || echo "(no tags)"
  ((status == 0)) || fail "lintian reports an error or a warning on $deb"
done

step "control fields, compression and notices"
for deb in "$deb_amd64" "$deb_arm64"; do
  dpkg-deb -f "$deb" >"$work/control"
  cat "$work/control"
  grep -qx 'Multi-Arch: foreign' "$work/control" || fail "$deb: no Multi-Arch: foreign"
  grep -qx 'Suggests: srecord' "$work/control" || fail "$deb: no Suggests: srecord"
  ! grep -q '^Homepage:' "$work/control" || fail "$deb: a Homepage though none is set"
  members=$(ar t "$deb" | tr '\n' ' ')
  [[ "$members" == "debian-binary control.tar.xz data.tar.xz " ]] || fail "$deb: members $members"
done
depends=$(dpkg-deb -f "$deb_amd64" Depends)
[[ "$depends" == *libstdc++6* ]] || fail "the amd64 package does not use the shared C++ run time: $depends"
for build in package package-arm64; do
  deb=$deb_amd64
  [[ $build == package-arm64 ]] && deb=$deb_arm64
  dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/koveta/copyright >"$work/copyright"
  python3 tests/packaging/third_party_notices.py "build/$build/CMakeCache.txt" "$work/copyright" dep5 \
    build/$build/src/koveta.map build/$build/src/tools/koveta-check.map build/$build/src/tools/koveta-decode.map \
    build/$build/src/tools/koveta-import.map
done

step "installing the amd64 package"
if dpkg-query -W -f='${Status}' koveta 2>/dev/null | grep -q "ok installed"; then
  fail "koveta is installed already; remove it first (dpkg -r koveta)"
fi
[[ ! -e /usr/bin/koveta ]] || fail "/usr/bin/koveta exists before the install"
dpkg -i "$deb_amd64"
dpkg-query -W -f='${Package} ${Version} ${Architecture}: ${Depends}\n' koveta
dpkg -L koveta | while read -r path; do [[ -d "$path" ]] || echo "$path"; done | sort >"$work/installed"
expected_deb_files | sort >"$work/expected"
diff -u "$work/expected" "$work/installed" || fail "the package installs other files"

while read -r target; do
  [[ -e "/usr/share/doc/koveta/$target" ]] || fail "the installed README.md links to $target, which is not installed"
done < <(grep -oE '\]\([^)#:]+\)' /usr/share/doc/koveta/README.md | sed -E 's/^\]\((.*)\)$/\1/')
convert_example "$work/deb-run" /usr/share/doc/koveta/examples/koveta.chn /usr/bin/koveta
[[ "$(command -v koveta)" == /usr/bin/koveta ]] || fail "koveta is not /usr/bin/koveta on the PATH"

page=$(man -w koveta)
[[ "$page" == /usr/share/man/man1/koveta.1.gz ]] || fail "man -w koveta gives $page"
MANWIDTH=80 man -l /usr/share/man/man1/koveta.1.gz | col -b >"$work/page.txt"
MANPAGER=cat MANWIDTH=80 man koveta | col -b >"$work/page-by-name.txt"
cmp "$work/page.txt" "$work/page-by-name.txt" || fail "man koveta differs from man -l"
grep -q "^KOVETA(1)" "$work/page.txt" || fail "the page has no KOVETA(1) header"
grep -q "koveta $version" "$work/page.txt" || fail "the page does not show version $version"
head -n 12 "$work/page.txt"

step "removing the amd64 package"
dpkg -r koveta
if dpkg-query -W -f='${Status}' koveta 2>/dev/null | grep -qv "not-installed"; then
  fail "dpkg still knows koveta: $(dpkg-query -W -f='${Status}' koveta)"
fi
left=()
while read -r path; do
  if [[ -e "$path" ]]; then left+=("$path"); fi
done <"$work/installed"
if [[ -e /usr/share/doc/koveta ]]; then left+=(/usr/share/doc/koveta); fi
((${#left[@]} == 0)) || fail "left behind: ${left[*]}"
echo "nothing left"

step "the arm64 package, unpacked"
dpkg-deb -x "$deb_arm64" "$work/arm64"
(cd "$work/arm64" && find . -type f | sed 's|^\.||' | sort) >"$work/arm64-files"
diff -u "$work/expected" "$work/arm64-files" || fail "the arm64 package holds other files"
depends=$(dpkg-deb -f "$deb_arm64" Depends)
[[ "$depends" =~ ^libc6\ \(\>=\ 2\.[0-9]+\)$ ]] || fail "arm64 Depends: '$depends'"
echo "Depends: $depends"
convert_example "$work/arm64-run" "$work/arm64/usr/share/doc/koveta/examples/koveta.chn" \
  qemu-aarch64 -L /usr/aarch64-linux-gnu "$work/arm64/usr/bin/koveta"

step "the Windows zip"
unzip -q "$zip" -d "$work/zip"
folder=$work/zip/koveta-${version}-win64
(cd "$work/zip" && find . -type f | sed 's|^\./||' | sort) >"$work/zip-files"
{
  files=(koveta.exe README.txt LICENSE CHANGELOG.md THIRD-PARTY.txt examples/koveta.chn)
  for tool in koveta-check koveta-decode koveta-import; do
    if [[ -f "$source_dir/docs/man/$tool.1" ]]; then files+=("$tool.exe"); fi
  done
  printf "koveta-$version-win64/%s\n" "${files[@]}"
} | sort >"$work/zip-expected"
diff -u "$work/zip-expected" "$work/zip-files" || fail "the zip holds other files"
bash tests/packaging/windows_imports.sh x86_64-w64-mingw32-objdump "$folder"/*.exe
python3 tests/packaging/windows_version.py "$version" "$folder"/*.exe
python3 tests/packaging/third_party_notices.py build/package-win64/CMakeCache.txt "$folder/THIRD-PARTY.txt" text \
  build/package-win64/src/koveta.exe.map build/package-win64/src/tools/koveta-check.exe.map \
  build/package-win64/src/tools/koveta-decode.exe.map build/package-win64/src/tools/koveta-import.exe.map
convert_example "$work/zip-run" "$folder/examples/koveta.chn" \
  "$source_dir/cmake/wine-run.sh" "$wine_prefix" "$folder/koveta.exe"

echo
echo "== package: all checks passed ($(date +%T))"
