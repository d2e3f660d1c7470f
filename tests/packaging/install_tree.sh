#!/usr/bin/env bash
# Installs a build tree the two ways users do, and checks what lands:
#   prefix:  cmake --install BUILD --prefix SCRATCH
#   destdir: DESTDIR=SCRATCH cmake --install BUILD --prefix /usr/local
#   uninstall: as prefix, then every file of BUILD/install_manifest.txt
#            removed as the README's uninstall command does; only empty
#            directories may remain
# The tree must hold exactly the programs, one manual page per program
# (Linux), and README.md (Windows: README.txt and THIRD-PARTY.txt, CR LF),
# LICENSE, CHANGELOG.md and examples/koveta.chn: no test program, no
# library; the installed README's links lead to installed files. Then the
# installed converter runs on the
# installed example in a scratch directory and must give the images and the
# listing of the golden case bundled_example.
#
#   install_tree.sh CMAKE BUILD KIND LAYOUT MAN_SUFFIX SOURCE "PROGRAMS" [EMULATOR...]
#   LAYOUT: linux (GNU directories) or windows (everything side by side)
set -u
cmake=$1 build=$2 kind=$3 layout=$4 man_suffix=$5 source=$6
read -r -a programs <<<"${7//;/ }"
shift 7
emulator=("$@")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL ($kind): $*"; failures=$((failures + 1)); }

case $kind in
  prefix | uninstall)
    "$cmake" --install "$build" --prefix "$work/tree" >"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
    root=$work/tree ;;
  destdir)
    DESTDIR=$work/stage "$cmake" --install "$build" --prefix /usr/local >"$work/log" 2>&1 ||
      { cat "$work/log"; exit 1; }
    root=$work/stage/usr/local
    others=$(cd "$work/stage" && find . -mindepth 1 -maxdepth 2 | grep -v -x -e ./usr -e ./usr/local)
    [[ -z "$others" ]] || fail "outside the prefix: $others" ;;
esac

{
  if [[ $layout == linux ]]; then
    for p in "${programs[@]}"; do
      echo "bin/$p"
      echo "share/man/man1/$p$man_suffix"
    done
    for d in README.md LICENSE CHANGELOG.md examples/koveta.chn; do echo "share/doc/koveta/$d"; done
  else
    for p in "${programs[@]}"; do echo "$p.exe"; done
    for d in README.txt LICENSE CHANGELOG.md THIRD-PARTY.txt examples/koveta.chn; do echo "$d"; done
  fi
} | sort >"$work/expected"
(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort) >"$work/installed"
if ! diff -u "$work/expected" "$work/installed" >"$work/diff"; then
  fail "installed files differ from the expected ones:"
  cat "$work/diff"
fi

if [[ $layout == linux ]]; then
  converter=$root/bin/koveta
  example=$root/share/doc/koveta/examples/koveta.chn
  for p in "${programs[@]}"; do [[ -x "$root/bin/$p" ]] || fail "bin/$p is not executable"; done
else
  converter=$root/koveta.exe
  example=$root/examples/koveta.chn
fi

# The documents as their readers open them: the installed README's links
# lead to files installed beside it; the Windows README.txt and
# THIRD-PARTY.txt have CR LF line ends only.
if [[ $layout == linux ]]; then
  readme=$root/share/doc/koveta/README.md
  while read -r target; do
    [[ -e "$(dirname "$readme")/$target" ]] || fail "README.md links to $target, which is not installed"
  done < <(grep -oE '\]\([^)#:]+\)' "$readme" | sed -E 's/^\]\((.*)\)$/\1/')
else
  for text in README.txt THIRD-PARTY.txt; do
    file=$root/$text
    lines=$(wc -l <"$file") crlf=$(grep -c $'\r$' "$file" || true) cr=$(tr -cd '\r' <"$file" | wc -c)
    [[ $lines -gt 0 && $crlf == "$lines" && $cr == "$lines" && -z "$(tail -c 1 "$file" | tr -d '\n')" ]] ||
      fail "$text has a line end other than CR LF"
  done
fi

# The installed converter on the installed example.
golden=$source/tests/golden/cases/bundled_example/expected
mkdir "$work/run"
cp "$example" "$work/run/koveta.chn"
(cd "$work/run" && "${emulator[@]}" "$converter" >"$work/listing" 2>"$work/stderr" </dev/null)
status=$?
[[ $status == 0 ]] || fail "exit status $status"
for f in KOVETARX.BIN KOVETATX.BIN; do
  cmp -s "$golden/$f" "$work/run/$f" || fail "$f differs from the golden image"
done
cmp -s "$golden/listing" "$work/listing" || fail "the listing differs from the golden one"
[[ -s "$work/stderr" ]] && fail "standard error: $(head -n 3 "$work/stderr")"

if [[ $kind == uninstall ]]; then
  manifest=$build/install_manifest.txt
  [[ -s "$manifest" ]] || fail "no $manifest after the install"
  # The README's command: xargs -d '\n' rm -f -- <install_manifest.txt
  xargs -d '\n' rm -f -- <"$manifest" || fail "removing the manifest's files failed"
  left=$(cd "$work/tree" && find . ! -type d)
  [[ -z "$left" ]] || fail "left after the uninstall: $left"
  outside=$(grep -v -F "$work/tree/" "$manifest")
  [[ -z "$outside" ]] || fail "the manifest names files outside the prefix: $outside"
fi

((failures == 0)) && echo "PASS: $(wc -l <"$work/installed") files, the example converts as expected"
((failures == 0))
