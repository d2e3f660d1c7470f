#!/usr/bin/env bash
# The Windows program started without standard handles:
#
#   win32_bare_start_test.sh CASE KOVETA STARTER GOLDEN-CASE [EMULATOR...]
#
#   null     standard input, output and error are NULL
#   invalid  they are INVALID_HANDLE_VALUE
# The listing goes nowhere; the images and the exit status are those of a
# normal run: a whole band list against its golden images, then a missing
# channel list (empty new images, 53).
set -u

case_name=$1
program=$2
starter=$3
golden=$4
shift 4
emulator=("$@")

# shellcheck source=../support/test_script.sh
source "$(dirname "$0")/../support/test_script.sh"

for list_case in band_list missing_list; do
  rm -f KOVETARX.BIN KOVETATX.BIN koveta.chn
  [[ $list_case == band_list ]] && cp "$golden/koveta.chn" .
  "${emulator[@]}" "$starter" "$case_name" "$program" >starter.out 2>&1 </dev/null
  rc=$?
  if [[ $list_case == band_list ]]; then
    [[ $rc == 0 ]] || fail "$list_case: exit status: expected 0, got $rc"
    for image in KOVETARX.BIN KOVETATX.BIN; do
      cmp -s "$golden/expected/$image" $image || fail "$list_case: $image differs from the golden image"
    done
  else
    [[ $rc == 53 ]] || fail "$list_case: exit status: expected 53, got $rc"
    for image in KOVETARX.BIN KOVETATX.BIN; do
      [[ -f $image && ! -s $image ]] || fail "$list_case: $image is not a new empty file"
    done
  fi
done

if ((failures)); then
  echo "starter output:"; cat starter.out
  exit 1
fi
echo "PASS ($case_name)"
