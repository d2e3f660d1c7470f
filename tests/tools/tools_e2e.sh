#!/usr/bin/env bash
# The tools through their real executables, beside the real converter, in a
# scratch directory:
#
#   tools_e2e.sh CASE SOURCE_DIR KOVETA DECODE CHECK [EMULATOR...]
#
# KOVETA_EXPECTED_VERSION holds the version --version must print. Standard
# error is compared without CR (the Windows build's C streams add them).
# Exit 77 skips.
set -u

case_name=$1
source_dir=$(cd "$2" && pwd)
abs() { [[ -e "$1" ]] && echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")" || echo "$1"; }
koveta=$(abs "$3")
decode=$(abs "$4")
check=$(abs "$5")
shift 5
emulator=("$@")

# shellcheck source=../support/test_script.sh
source "$(dirname "$0")/../support/test_script.sh"
# shellcheck source=../support/tool_run.sh
source "$(dirname "$0")/../support/tool_run.sh"

# shellcheck disable=SC2059  # the argument is a printf format: its escapes give the bytes
list() { printf "$1" >koveta.chn; }
# expect_out_exactly PRINTF-TEXT
expect_out_exactly() {
  # shellcheck disable=SC2059  # the argument is a printf format: its escapes give the bytes
  printf "$1" >expected.txt
  cmp -s out.txt expected.txt || { fail "standard output differs"; diff expected.txt out.txt | head -n 20; }
}

# flip FILE OFFSET: inverts the byte's lowest bit in place.
flip() {
  local byte
  byte=$(od -An -tu1 -j "$2" -N 1 "$1" | tr -d ' ')
  # shellcheck disable=SC2059  # the octal escape made here gives the byte
  printf "$(printf '\\%03o' $((byte ^ 1)))" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
# pad FILE SIZE: fills the file with FF up to SIZE bytes, as a dump of the chip.
pad() {
  local have
  have=$(wc -c <"$1")
  head -c $(($2 - have)) /dev/zero | tr '\0' '\377' >>"$1"
}

# many_lines N: a list of N different channels (whole kHz on the raster).
many_lines() {
  awk -v n="$1" 'BEGIN { for (i = 0; i < n; i++) printf "%8d  %8d\r\n", 144000 + (i % 4000) * 25, 430000 + (i % 2000) * 25 }' >koveta.chn
}
# The output cases need POSIX devices and signals: the Windows build under
# its emulator has neither.
posix_only() { [[ "${emulator[*]}" != *wine* ]] || skip "$1 is tested on POSIX systems only"; }

example=$source_dir/examples/koveta.chn

case "$case_name" in
help_and_version)
  for tool in "$decode" "$check"; do
    name=$(basename "$tool" .exe)
    run "$tool" --help
    expect_rc 0
    expect_out "Usage: $name"
    expect_no_err
    run "$tool" --version
    expect_rc 0
    expect_out_exactly "$name $KOVETA_EXPECTED_VERSION\n"
    run "$tool" --no-such-option
    expect_rc 2
    expect_err "$name: The following argument was not expected: --no-such-option"
    [[ -s out.txt ]] && fail "$name wrote to standard output on a usage error"
  done
  run "$decode" --chn --json
  expect_rc 2
  expect_err "excludes"
  ;;
one_line_image)
  list '  145500    145500\r\n'
  convert
  run "$decode"
  expect_rc 0
  expect_no_err
  expect_out_exactly 'KOVETARX.BIN (receive): 11 bytes, 1 record\nKOVETATX.BIN (transmit): 11 bytes, 1 record\n\nchannel  receive MHz  transmit MHz  split kHz  rx coarse  rx fine  tx coarse  tx fine\n      1     145.5000      145.5000          0        154       56        181       56\n\nKOVETARX.BIN (receive): the trailer 00 FF FF at byte 8 ends the image\nKOVETATX.BIN (transmit): the trailer 00 FF FF at byte 8 ends the image\n'
  ;;
blank_line)
  list '\r\n'
  convert
  run "$decode"
  expect_rc 0
  expect_out '      1       0.0000        0.0000          0        -27        0          0        0  0 kHz on both sides, as a blank line gives'
  ;;
older_image)
  # Two lines written over the images of three: the trailer, then 8 older bytes.
  list '  145500    145500\r\n  438000    430000\r\n  145600    145000\r\n'
  convert
  list '  145500    145500\r\n  438000    430000\r\n'
  convert
  run "$decode"
  expect_rc 1
  expect_out 'KOVETARX.BIN (receive): 27 bytes, 2 records'
  expect_out 'KOVETARX.BIN (receive): the trailer 00 FF FF at byte 16, then 8 bytes left from an older, longer image: the rest of 1 older record and its trailer at byte 24 (that image held 3 records)'
  ;;
eprom_dump)
  list '  145500    145500\r\n'
  convert
  pad KOVETARX.BIN 2048
  pad KOVETATX.BIN 2048
  run "$decode" --rx KOVETARX.BIN
  expect_rc 0
  expect_out 'KOVETARX.BIN (receive): 2048 bytes, 1 record'
  expect_out 'the trailer 00 FF FF at byte 8, then 2037 bytes of FF padding to 2048 bytes'
  run "$decode" --chn
  expect_rc 0
  expect_out_exactly '  145500    145500\r\n'
  ;;
different_lengths)
  list '  145500    145500\r\n  438000    430000\r\n'
  convert
  cp KOVETARX.BIN two.bin
  list '  145500    145500\r\n'
  rm KOVETA?X.BIN
  convert
  run "$decode" two.bin KOVETATX.BIN
  expect_rc 2
  expect_err 'koveta-decode: the images hold different numbers of records: two.bin 2, KOVETATX.BIN 1; read one side with --rx or --tx'
  [[ -s out.txt ]] && fail "a report despite the error"
  run "$decode" --rx two.bin
  expect_rc 0
  expect_out 'two.bin (receive): 19 bytes, 2 records'
  ;;
missing_and_empty_images)
  run "$decode"
  expect_rc 2
  expect_err 'koveta-decode: KOVETARX.BIN: file not found'
  : >empty.bin
  run "$decode" --tx empty.bin
  expect_rc 2
  expect_err 'koveta-decode: empty.bin: the image is empty'
  ;;
check_example)
  cp "$example" koveta.chn
  run "$check"
  expect_rc 0
  expect_out_exactly 'no warnings\n'
  convert
  run "$check" --images
  expect_rc 0
  expect_out 'KOVETARX.BIN: identical to what the list converts to'
  ;;
check_lists)
  # Each list with the warning it must give, at its line and column.
  tr -d '\r' <"$example" >lf.chn
  run "$check" lf.chn
  expect_rc 1
  expect_out 'lf.chn:1:19: the file has LF line ends, so it reads as one line; convert it with unix2dos'
  printf '  14550O    145500\r\n' >typo.chn
  run "$check" typo.chn
  expect_rc 1
  expect_out 'typo.chn:1:8: the number ends at column 7 and "O" is ignored: the field reads as 14550'
  { cat "$example"; printf '\r\n'; } >blank.chn
  run "$check" blank.chn
  expect_rc 1
  expect_out 'blank.chn:45:1: an empty line is a channel at 0 kHz on both sides, with negative receive counts (coarse -27)'
  printf '145506.25   145500\r\n' >wide.chn
  run "$check" wide.chn
  expect_rc 1
  expect_out 'wide.chn:1:1: 145506.2 kHz is off the 12.5 kHz raster: the radio tunes to 145500 kHz'
  expect_out 'wide.chn:1:9: the receive field runs on past column 8: "5" in columns 9 and 10 is never read; the field reads as 145506.2'
  printf '    1E15    145500\r\n' >large.chn
  run "$check" large.chn
  expect_rc 1
  expect_out 'large.chn:1:1: error 6 "Overflow" in the receive field (the counts are too large): the conversion stops here'
  run "$check" --quiet large.chn
  expect_rc 1
  expect_out_exactly '1\n'
  run "$check" missing.chn
  expect_rc 2
  expect_err 'koveta-check: missing.chn: file not found'
  # koveta's own rules, by default: the 2 m and 70 cm bands and the splits.
  printf '  145500     14550\r\n  145500   146.200\r\n  145500    146200\r\n' >band.chn
  for args in "band.chn" "--splits band.chn" "--band ham band.chn"; do
    read -ra words <<<"$args"
    run "$check" "${words[@]}"
    expect_rc 1
    expect_out 'band.chn:1:11: 14550 kHz in the transmit field is outside the bands 144000-148000 and 420000-450000 kHz: one digit short of the receive frequency 145500'
    expect_out 'band.chn:2:11: 146.2 looks like MHz: write 146200 (the field is read in kHz)'
    expect_out 'band.chn:3:11: the split is +700 kHz (transmit minus receive), which no other channel has; the nearest common split is +600 kHz'
  done
  # A split note alone leaves the status clean.
  printf '  145500    146200\r\n' >split.chn
  run "$check" split.chn
  expect_rc 0
  expect_out 'split.chn:1:11: the split is +700 kHz (transmit minus receive), which no other channel has; the nearest common split is +600 kHz'
  # --band LOW-HIGH replaces the default bands.
  run "$check" --band 146000-147000 split.chn
  expect_rc 1
  expect_out 'split.chn:1:1: 145500 kHz in the receive field is outside the band 146000-147000 kHz'
  run "$check" --band any --band 1-2 band.chn
  expect_rc 1
  ! grep -q 'outside the bands' out.txt || fail "--band any leaves a band check"
  run "$check" --band 5 band.chn
  expect_rc 2
  ;;
check_never_blocks)
  # A FIFO, a directory or a device as the list is refused at once; a FIFO
  # beside the list is the converter's error 63, told without blocking.
  [[ "${emulator[*]}" != *wine* ]] || skip "no FIFOs under Windows"
  limited() {
    timeout 5 "${emulator[@]}" "$@" >out.txt 2>err.raw </dev/null
    rc=$?
    tr -d '\r' <err.raw >err.txt
  }
  mkfifo pipe.chn
  SECONDS=0
  limited "$check" pipe.chn
  expect_rc 2
  expect_err 'koveta-check: pipe.chn: is a FIFO (named pipe), not a channel list (only a regular file is read)'
  limited "$check" /dev/null
  expect_rc 2
  expect_err 'koveta-check: /dev/null: is a character device, not a channel list'
  mkdir folder.chn
  limited "$check" folder.chn
  expect_rc 2
  expect_err 'koveta-check: folder.chn: is a directory, not a channel list'
  cp "$example" koveta.chn
  mkfifo KOVETARX.BIN
  limited "$check"
  expect_rc 1
  expect_out 'KOVETARX.BIN: error 63 "Bad record number": the image is a FIFO (named pipe), which has no file position, so the first write into it stops the conversion'
  ((SECONDS <= 3)) || fail "the check took $SECONDS s on FIFOs"
  ;;
check_json)
  # --json is one object that Python's json module takes, bytes that are not
  # UTF-8 included, with the fields and kinds of the man page.
  command -v python3 >/dev/null || skip "no python3"
  printf '  145237  145500\r\n\r\n  14550O    145500\r\n  \351\303\251  145500\r\n' >koveta.chn
  run "$check" --json
  expect_rc 1
  python3 - out.txt <<'PY' || fail "the JSON output is not as documented"
import json, sys
data = json.load(open(sys.argv[1], encoding="utf-8"))
assert data["list"] == "koveta.chn" and data["channels"] == 4 and data["status"] == 1, data
kinds = [f["kind"] for f in data["findings"]]
assert kinds[:4] == ["off-raster", "unusual-split", "blank-line", "negative-counts"], kinds
assert data["findings"][1]["severity"] == "note", data["findings"][1]
first = data["findings"][0]
assert (first["line"], first["column"], first["side"], first["valueKhz"], first["tunedKhz"]) == \
    (1, 1, "receive", "145237", "145237.5"), first
texts = [f["text"] for f in data["findings"] if f["kind"] == "no-number"]
assert texts == ["  \u00e9\u00e9  1"], texts
# The lone byte E9 escaped, the well-formed C3 A9 kept.
assert b'"  \\u00e9\xc3\xa9  1"' in open(sys.argv[1], "rb").read()
for f in data["findings"]:
    assert set(f) == {"file", "line", "column", "severity", "kind", "message", "channel", "side",
                      "text", "valueKhz", "tunedKhz"}, f
    assert f["severity"] in ("error", "warning", "note"), f
PY
  convert
  run "$check" --json --images
  python3 - out.txt <<'PY' || fail "the JSON output with --images is not as documented"
import json, sys
data = json.load(open(sys.argv[1], encoding="utf-8"))
assert [(i["file"], i["side"], i["result"], i["bytes"]) for i in data["images"]] == [
    ("KOVETARX.BIN", "receive", "identical", 35), ("KOVETATX.BIN", "transmit", "identical", 35)], data
PY
  ;;
check_read_back)
  # A 2716 read back and padded with FF verifies; a changed FF, a changed
  # nibble or the other side's dump is a warning naming the place; the man
  # page's "ready to burn" line says yes only for the good chip.
  cp "$example" koveta.chn
  convert
  cp KOVETARX.BIN rx.bin
  cp KOVETATX.BIN tx.bin
  pad rx.bin 2048
  pad tx.bin 2048
  size=$(wc -c <KOVETARX.BIN)
  run "$check" --images --rx rx.bin --tx tx.bin --chip 2716
  expect_rc 0
  expect_out "rx.bin: verified: $size bytes as the list converts, then FF to 2048"
  expect_out "tx.bin: verified: $size bytes as the list converts, then FF to 2048"
  # Beside the list, padded to a power of two, without --chip.
  cp rx.bin KOVETARX.BIN
  cp tx.bin KOVETATX.BIN
  "${emulator[@]}" "$check" --images >ready.txt </dev/null && echo ready to burn >>ready.txt
  grep -qx 'ready to burn' ready.txt || fail "a good read-back is not ready to burn: $(cat ready.txt)"
  cp rx.bin bad.bin
  printf '\000' | dd of=bad.bin bs=1 seek=1000 conv=notrunc status=none
  run "$check" --images --rx bad.bin --chip 2716
  expect_rc 1
  expect_out 'bad.bin: byte 1000 holds 00 where the 2048-byte read-back should have FF after the'
  cp rx.bin KOVETARX.BIN
  flip KOVETARX.BIN 12
  "${emulator[@]}" "$check" --images >ready.txt </dev/null && echo ready to burn >>ready.txt
  ! grep -q 'ready to burn' ready.txt || fail "a changed nibble is ready to burn"
  grep -q 'KOVETARX.BIN differs from what this line converts to: the receive record of channel 2, byte 12' ready.txt ||
    fail "the changed nibble is not named: $(cat ready.txt)"
  run "$check" --images --rx tx.bin --tx tx.bin
  expect_rc 1
  expect_out 'tx.bin differs from what this line converts to: the receive record of channel 1'
  # The chip's room: 255 channels fit a 2716, 256 do not.
  rm KOVETARX.BIN KOVETATX.BIN
  awk 'BEGIN { for (i = 0; i < 255; i++) printf "  145500    145500\r\n" }' >fits.chn
  run "$check" --chip 2716 fits.chn
  expect_rc 0
  { cat fits.chn; printf '  145500    145500\r\n'; } >over.chn
  run "$check" --chip 2716 over.chn
  expect_rc 1
  expect_out "over.chn:256:1: the list's 256 channels need 2051 bytes per image; a 2716 holds 2048 bytes, that is 255 channels: this channel and the ones after it do not fit"
  ;;
check_images_flipped)
  cp "$example" koveta.chn
  convert
  flip KOVETATX.BIN 34
  run "$check" --images
  expect_rc 1
  expect_out 'koveta.chn:5:11: KOVETATX.BIN differs from what this line converts to: the transmit record of channel 5, byte 34: the image holds 08 03 04 0B 00 0C 03 00, the list gives 08 03 05 0B 00 0C 03 00'
  expect_out 'KOVETARX.BIN: identical to what the list converts to'
  ;;
round_trip)
  # convert, koveta-decode --chn, convert again: the same images, for the
  # bundled example and every whole-run seed that converts.
  trips=0
  for listfile in "$example" "$source_dir"/fuzz/corpus/pipeline/*; do
    rm -rf a b && mkdir a b
    cp "$listfile" a/koveta.chn
    (cd a && "${emulator[@]}" "$koveta" >/dev/null 2>&1 </dev/null) || continue
    [[ -s a/KOVETARX.BIN ]] || continue
    (cd a && "${emulator[@]}" "$decode" --chn -o back.chn >/dev/null 2>../err.txt </dev/null)
    status=$?
    if ((status == 2)) && grep -q 'no field of 8 characters' err.txt; then
      continue
    fi
    if ((status != 0)); then
      fail "$(basename "$listfile"): koveta-decode --chn ended with $status: $(cat err.txt)"
      continue
    fi
    cp a/back.chn b/koveta.chn
    (cd b && "${emulator[@]}" "$koveta" >listing.txt 2>&1 </dev/null)
    status=$?
    ((status == 0)) || fail "$(basename "$listfile"): the written list stops the converter with $status: $(tail -c 200 b/listing.txt)"
    for image in KOVETARX.BIN KOVETATX.BIN; do
      cmp -s a/$image b/$image || fail "$(basename "$listfile"): $image differs after the round trip"
    done
    trips=$((trips + 1))
  done
  echo "round trips: $trips"
  ((trips >= 10)) || fail "only $trips round trips"
  ;;
json)
  command -v python3 >/dev/null || skip "python3 is not installed"
  list '  145500    145512.5\r\n\r\n'
  convert
  run "$decode" --json
  expect_rc 0
  python3 -c '
import json, sys
d = json.load(open("out.txt"))
assert d["receive"]["records"] == 2 and d["transmit"]["clean"], d
c = d["channels"]
assert c[0]["receive"]["frequencyKhz"] == 145500 and c[0]["transmit"]["frequencyKhz"] == 145512.5, c
assert c[0]["splitKhz"] == 12.5 and c[1]["receive"]["coarse"] == -27, c
' || fail "the JSON does not hold the channels"
  ;;
intel_hex)
  # The README's way to a programmer's file.
  command -v srec_cat >/dev/null || skip "srecord is not installed"
  list '  145500    145500\r\n'
  convert
  srec_cat KOVETARX.BIN -binary -o rx.hex -intel || fail "srec_cat failed"
  grep -qx ':0B00000008030A09000C030000FFFFCA' <(tr -d '\r' <rx.hex) || { fail "rx.hex lacks the image"; cat rx.hex; }
  ;;
never_writes)
  cp "$example" koveta.chn
  convert
  cp KOVETARX.BIN rx.before
  cp KOVETATX.BIN tx.before
  for arguments in "" "--json" "--chn" "--rx KOVETARX.BIN" "--chn -o new.chn"; do
    # shellcheck disable=SC2086
    run "$decode" $arguments
  done
  run "$check" --images
  { cmp -s KOVETARX.BIN rx.before && cmp -s KOVETATX.BIN tx.before; } || fail "an image changed"
  run "$decode" --chn -o KOVETARX.BIN
  expect_rc 2
  cmp -s KOVETARX.BIN rx.before || fail "--chn -o wrote over an image"
  ;;
output_failures)
  # Standard output that cannot take the output: a full device, a closed
  # descriptor, a pipe whose reader stops early. Status 2 and one line
  # naming standard output every time, for both tools.
  posix_only "standard output's failures"
  many_lines 20000
  convert
  for arguments in "--chn" "" "--json"; do
    # shellcheck disable=SC2086
    "${emulator[@]}" "$decode" $arguments >/dev/full 2>err.txt </dev/null
    rc=$?
    expect_rc 2
    expect_err "koveta-decode: standard output: no space left on the device"
    # shellcheck disable=SC2086
    "${emulator[@]}" "$decode" $arguments >&- 2>err.txt </dev/null
    rc=$?
    expect_rc 2
    expect_err "koveta-decode: standard output: not open for writing (closed)"
    # shellcheck disable=SC2086
    "${emulator[@]}" "$decode" $arguments 2>err.txt </dev/null | head -c 10 >/dev/null
    rc=${PIPESTATUS[0]}
    expect_rc 2
    expect_err "koveta-decode: standard output: broken pipe: the reading end is closed"
  done
  [[ $(wc -l <err.txt) == 1 ]] || fail "more than one line on standard error: $(cat err.txt)"
  "${emulator[@]}" "$check" >/dev/full 2>err.txt </dev/null
  rc=$?
  expect_rc 2
  expect_err "koveta-check: standard output: no space left on the device"
  "${emulator[@]}" "$check" >&- 2>err.txt </dev/null
  rc=$?
  expect_rc 2
  expect_err "koveta-check: standard output: not open for writing (closed)"
  # With standard output closed, the list written with -o goes to its file only.
  "${emulator[@]}" "$decode" --chn -o new.chn >&- 2>err.txt </dev/null
  rc=$?
  expect_rc 0
  run "$decode" --chn
  cmp -s out.txt new.chn || fail "new.chn is not the list"
  ;;
small_disk)
  # A real file system with room for part of the list.
  posix_only "a small tmpfs"
  many_lines 20000
  convert
  mkdir disk
  mount -t tmpfs -o size=64k tmpfs disk 2>/dev/null || skip "mounting a tmpfs is not permitted here"
  trap 'umount disk 2>/dev/null; rm -rf "$work"' EXIT
  "${emulator[@]}" "$decode" --chn >disk/out.chn 2>err.txt </dev/null
  rc=$?
  expect_rc 2
  expect_err "koveta-decode: standard output: no space left on the device"
  rm -f disk/out.chn
  run "$decode" --chn -o disk/new.chn
  expect_rc 2
  expect_err "koveta-decode: disk/new.chn: no space left on the device"
  [[ -z $(ls -A disk) ]] || fail "a file is left behind: $(ls -A disk)"
  mount -o remount,size=2m disk || fail "the remount failed"
  run "$decode" --chn -o disk/new.chn
  expect_rc 0
  expect_no_err
  run "$decode" --chn
  cmp -s out.txt disk/new.chn || fail "the retried list differs from standard output's"
  [[ $(ls -A disk) == new.chn ]] || fail "more than the list in the directory: $(ls -A disk)"
  umount disk
  ;;
special_files)
  # Only regular files are read or written; never a wait on a FIFO.
  posix_only "FIFOs and devices"
  list '  145500    145500\r\n'
  convert
  mkfifo fifo
  mkdir directory
  for arguments in "fifo KOVETATX.BIN" "--rx fifo" "--tx fifo" "--rx /dev/null" "--rx directory" "--chn -o fifo" "--chn -o /dev/null" "--chn -o directory"; do
    # shellcheck disable=SC2086
    timeout 5 "${emulator[@]}" "$decode" $arguments >out.txt 2>err.txt </dev/null
    rc=$?
    expect_rc 2
    expect_err "not a regular file"
  done
  run "$decode" --rx fifo
  expect_err "koveta-decode: fifo: a FIFO (named pipe), not a regular file; only regular files are read"
  # An existing name is never written through or over, a dangling link included.
  ln -s nowhere dangling
  run "$decode" --chn -o dangling
  expect_rc 2
  expect_err "koveta-decode: dangling: a symbolic link; the list is written only to a new file, never through a link"
  [[ ! -e nowhere ]] || fail "the link was followed"
  printf 'keep' >taken.chn
  run "$decode" --chn -o taken.chn
  expect_rc 2
  expect_err "koveta-decode: taken.chn: the file exists already; it is left as it is"
  [[ $(cat taken.chn) == keep ]] || fail "taken.chn changed"
  for left in .koveta-*; do
    [[ -e $left ]] && fail "a temporary file is left: $left"
  done
  # A new list gets the mode of every new file.
  (umask 027 && "${emulator[@]}" "$decode" --chn -o mode.chn >/dev/null 2>&1 </dev/null)
  [[ $(stat -c %a mode.chn) == 640 ]] || fail "mode.chn has mode $(stat -c %a mode.chn), not 640"
  ;;
oversized_inputs)
  # What no converter run writes is refused before it is read.
  posix_only "devices and sparse files"
  list '  145500    145500\r\n'
  convert
  truncate -s 2G sparse.bin
  truncate -s 134217740 over.bin
  for image in /dev/zero sparse.bin over.bin; do
    timeout 20 "${emulator[@]}" "$decode" --rx $image >out.txt 2>err.txt </dev/null
    rc=$?
    expect_rc 2
    [[ -s err.txt ]] || fail "no message for $image"
  done
  expect_err "koveta-decode: over.bin: longer than 134217739 bytes, the longest image the converter can write; it is not read"
  # Memory running out ends the tool with a message, never an abort. The
  # limit holds the program, not an emulator in front of it; the image alone
  # (13,000,000 records, 104 MB) is more than it allows.
  # (A sanitizer's build cannot even start under the limit: not tested there.)
  if ((${#emulator[@]} == 0)) && (ulimit -v 100000 && "$decode" --version >/dev/null 2>&1); then
    awk 'BEGIN { for (i = 0; i < 13000000; i++) printf "\010\003\012\011%c\014\003%c", 0, 0; printf "%c\377\377", 0 }' >big.bin
    (ulimit -v 100000 && "$decode" --rx big.bin >out.txt 2>err.txt </dev/null)
    rc=$?
    expect_rc 2
    expect_err "koveta-decode: out of memory"
  fi
  ;;
flag_values)
  # A flag takes no value, not even "=false"; -o needs --chn.
  list '  145500    145500\r\n'
  convert
  for arguments in "--chn=false" "--json=true" "--chn=1" "-o x.chn" "--json -o x.chn"; do
    # shellcheck disable=SC2086
    run "$decode" $arguments
    expect_rc 2
    [[ -s out.txt ]] && fail "$arguments: output despite the usage error"
  done
  [[ ! -e x.chn ]] || fail "x.chn written"
  for arguments in "--images=false" "--quiet=true" "--images=0"; do
    # shellcheck disable=SC2086
    run "$check" $arguments
    expect_rc 2
  done
  ;;
text_inputs)
  # Programmer's files and channel lists given as images are named, with the
  # command that makes the image; nothing is decoded (status 1).
  command -v srec_cat >/dev/null || skip "srecord is not installed"
  list '  145500    145500\r\n  438000    430000\r\n'
  convert
  srec_cat KOVETARX.BIN -binary -o rx.hex -intel || fail "srec_cat failed"
  srec_cat KOVETATX.BIN -binary -o 'tx dump.s19' -motorola || fail "srec_cat failed"
  for given in "rx.hex:Intel HEX:KOVETARX.BIN" "tx dump.s19:Motorola S-record:KOVETATX.BIN"; do
    IFS=: read -r file kind image <<<"$given"
    for format in "" "--json" "--chn"; do
      # shellcheck disable=SC2086
      run "$decode" $format --rx "$file"
      expect_rc 1
      expect_err "koveta-decode: $file: $kind text, not a binary image; nothing is decoded. Turn it into one with: srec_cat "
      [[ -s out.txt ]] && fail "$file: output despite the text"
    done
    command=$(sed -n 's/.*Turn it into one with: //p' err.txt)
    eval "$command" || fail "the printed command failed: $command"
    made=$(sed -n "s/.* -o \(.*\) -Binary$/\1/p" <<<"$command")
    eval "cmp -s $made $image" || fail "$command does not give $image back"
  done
  run "$decode" rx.bin 'tx dump.bin'
  expect_rc 0
  run "$decode" --chn koveta.chn KOVETATX.BIN
  expect_rc 1
  expect_err "koveta-decode: koveta.chn: text, not a binary image (a channel list becomes images through the converter); nothing is decoded"
  ;;
swapped_images)
  list '  145500    145500\r\n  438000    438000\r\n'
  convert
  run "$decode" KOVETATX.BIN KOVETARX.BIN
  expect_rc 1
  expect_out "warning: every channel's split is -43200 kHz, the receive offset twice over: KOVETATX.BIN and KOVETARX.BIN look swapped"
  run "$decode" --json KOVETATX.BIN KOVETARX.BIN
  expect_rc 1
  expect_out '"looksSwapped": true'
  run "$decode"
  expect_rc 0
  ;;
json_names)
  # File names that are not UTF-8 or hold JSON's special characters.
  posix_only "byte file names"
  command -v python3 >/dev/null || skip "python3 is not installed"
  list '  145500    145500\r\n'
  convert
  name=$(printf 'r\377x"\\\t.bin')
  cp KOVETARX.BIN "$name"
  run "$decode" --json --rx "$name"
  expect_rc 0
  python3 -c '
import json
d = json.loads(open("out.txt", "rb").read())
assert d["receive"]["file"] == "r\ufffdx\"\\\t.bin", d["receive"]["file"]
assert d["receive"]["fileBytes"] == "72 FF 78 22 5C 09 2E 62 69 6E", d["receive"]
' || fail "the name is not kept"
  run "$decode" --json
  expect_rc 0
  grep -q fileBytes out.txt && fail "fileBytes for a UTF-8 name"
  ;;
*)
  echo "unknown case $case_name"
  exit 2
  ;;
esac

if ((failures > 0)); then
  echo "$case_name: $failures failure(s)"
  exit 1
fi
echo "$case_name: passed"
