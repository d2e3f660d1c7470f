#!/usr/bin/env bash
# End-to-end cases through the real executable in a scratch directory.
#
#   e2e.sh CASE PROGRAM [EMULATOR...]
#
# Each case writes a channel list as bytes, runs the program with standard
# output to a file and compares the images, the listing and the exit status
# with bytes written out by hand from the program's rules. Exit 77 skips.
set -u

case_name=$1
program=$2
golden_cases=$(cd "$(dirname "$0")/../golden/cases" && pwd)
shift 2
emulator=("$@")

# shellcheck source=../support/test_script.sh
source "$(dirname "$0")/../support/test_script.sh"

under_wine() { [[ "${emulator[*]:-}" == *wine* ]]; }
under_wasi() { [[ "${emulator[*]:-}" == *wasi-run* ]]; }
skip() {
  echo "SKIP: $*"
  exit 77
}

# The channel list, from printf-style bytes.
# shellcheck disable=SC2059  # the argument is a printf format: its escapes give the bytes
list() { printf "$1" >koveta.chn; }

# Runs the program here; sets rc.
run() {
  "${emulator[@]}" "$program" >listing.out 2>stderr.out </dev/null
  rc=$?
}

hex_of() { od -An -tx1 -v "$1" | tr -d ' \n'; }

# expect_file NAME HEX: the file holds exactly these bytes.
expect_file() {
  if [[ ! -f "$1" ]]; then
    fail "$1 does not exist"
    return
  fi
  local got
  got=$(hex_of "$1")
  [[ "$got" == "$2" ]] || fail "$1: expected $2, got $got"
}

# expect_listing PRINTF-BYTES: standard output is exactly these bytes.
expect_listing() {
  # shellcheck disable=SC2059  # the argument is a printf format: its escapes give the bytes
  printf "$1" >listing.expected
  if ! cmp -s listing.out listing.expected; then
    fail "listing differs"
    echo "expected:"; od -c listing.expected | head -n 40
    echo "got:"; od -c listing.out | head -n 40
  fi
}

expect_rc() { [[ "$rc" == "$1" ]] || fail "exit status: expected $1, got $rc"; }

# The images are created under upper-case names.
rx=KOVETARX.BIN
tx=KOVETATX.BIN

# Listing lines of the records used below, written out by hand.
L_WORKED_RX=' 8  3  10  9  0  12  3  0 \r\n 56            154           60 \r\n'
L_WORKED_TX=' 8  3  5  11  0  12  3  0 \r\n 56            181           60 \r\n'
L_438_RX=' 0  2  8  0  2  12  3  0 \r\n 32            520           60 \r\n'
L_430_TX=' 0  2  9  1  2  12  3  0 \r\n 32            537           60 \r\n'
L_BLANK_RX=' 0  0 -11 -1  0  12  3  0 \r\n 0            -27            60 \r\n'
L_BLANK_TX=' 0  0  0  0  0  12  3  0 \r\n 0             0             60 \r\n'

B_WORKED_RX=08030a09000c0300
B_WORKED_TX=0803050b000c0300
B_438_RX=00020800020c0300
B_430_TX=00020901020c0300
B_BLANK_RX=0000f5ff000c0300
B_BLANK_TX=00000000000c0300
END=00ffff

# The error report as printf-style text (for expect_listing).
report() { printf '%s' "\\r\\n$1 in module KOVETA   at address 1000:$2\\r\\n"; }

case "$case_name" in
worked_example)
  # One line: 11-byte images and the six listing lines.
  list '  145500  145500\r\n'
  run
  expect_rc 0
  expect_file $rx "$B_WORKED_RX$END"
  expect_file $tx "$B_WORKED_TX$END"
  expect_listing "\r\n$L_WORKED_RX$L_WORKED_TX 8 \r\n"
  ;;
two_lines)
  list '  145500  145500\r\n  438000  430000\r\n'
  run
  expect_rc 0
  expect_file $rx "$B_WORKED_RX$B_438_RX$END"
  expect_file $tx "$B_WORKED_TX$B_430_TX$END"
  expect_listing "\r\n$L_WORKED_RX$L_WORKED_TX$L_438_RX$L_430_TX 16 \r\n"
  ;;
longer_existing_image)
  # A 27-byte image from an earlier run keeps bytes 19 to 26 and its length;
  # the existing lower-case name is written in place.
  printf '\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f\x20\x21\x22\x23\x24\x25\x26\x27\x28\x29\x2a\x2b' >kovetarx.bin
  list '  145500  145500\r\n  438000  430000\r\n'
  run
  expect_rc 0
  expect_file kovetarx.bin "$B_WORKED_RX$B_438_RX${END}2425262728292a2b"
  [[ -e $rx && ! kovetarx.bin -ef $rx ]] && fail "a second receive image was created"
  expect_file $tx "$B_WORKED_TX$B_430_TX$END"
  ;;
three_lines)
  list '  145500  145500\r\n  438000  430000\r\n\r\n'
  run
  expect_rc 0
  expect_file $rx "$B_WORKED_RX$B_438_RX$B_BLANK_RX$END"
  expect_file $tx "$B_WORKED_TX$B_430_TX$B_BLANK_TX$END"
  expect_listing "\r\n$L_WORKED_RX$L_WORKED_TX$L_438_RX$L_430_TX$L_BLANK_RX$L_BLANK_TX 24 \r\n"
  ;;
blank_line)
  list '                  \r\n'
  run
  expect_rc 0
  expect_file $rx "$B_BLANK_RX$END"
  expect_file $tx "$B_BLANK_TX$END"
  expect_listing "\r\n$L_BLANK_RX$L_BLANK_TX 8 \r\n"
  ;;
empty_list)
  # New images are created empty; an existing one stays as it was.
  list ''
  printf 'old' >kovetatx.bin
  run
  expect_rc 0
  expect_file $rx ""
  expect_file kovetatx.bin 6f6c64
  expect_listing '\r\n 0 \r\n'
  ;;
fine_count_ties)
  # Exact ties of the fine count round to even: 12.5 gives 12, 13.5 gives 14,
  # on the receive side (coarse -9) as on the transmit side (coarse 18).
  list '14556.25  14556.25\r\n14568.75  14568.75\r\n'
  run
  expect_rc 0
  expect_file $rx 0c00f700000c03000e00f700000c0300$END
  expect_file $tx 0c000201000c03000e000201000c0300$END
  expect_listing "\r\n 12  0 -9  0  0  12  3  0 \r\n 12           -9             60 \r\n 12  0  2  1  0  12  3  0 \r\n 12            18            60 \r\n 14  0 -9  0  0  12  3  0 \r\n 14           -9             60 \r\n 14  0  2  1  0  12  3  0 \r\n 14            18            60 \r\n 16 \r\n"
  ;;
overflow_single_store | overflow_fine_count | overflow_coarse_count)
  # The stop comes before anything of the second line is written or listed.
  case "$case_name" in
  overflow_single_store) field='    1E39' site=0050 ;;
  overflow_fine_count) field='    1E15' site=0088 ;;
  overflow_coarse_count) field='1.718E12' site=00A0 ;;
  esac
  list "  145500  145500\r\n$field  145500\r\n"
  run
  expect_rc 6
  expect_file $rx "$B_WORKED_RX$END"
  expect_file $tx "$B_WORKED_TX$END"
  expect_listing "\r\n$L_WORKED_RX$L_WORKED_TX$(report Overflow "$site")"
  ;;
missing_channel_list)
  run
  expect_rc 53
  expect_file $rx ""
  expect_file $tx ""
  expect_listing "$(report 'File not found' 0020)"
  ;;
image_is_directory)
  mkdir $rx
  list '  145500  145500\r\n'
  run
  expect_rc 75
  expect_listing "$(report 'Path/File access error' 0010)"
  [[ -e $tx ]] && fail "the transmit image was created after the receive image failed"
  ;;
read_only_image | read_only_image_empty_list)
  if under_wine; then
    # Wine shows a file without write permission as a read-only file, and
    # Windows refuses to write a read-only file whoever asks.
    printf 'keep' >kovetarx.bin && chmod 444 kovetarx.bin
    if [[ $case_name == read_only_image ]]; then list '  145500  145500\r\n'; else list ''; fi
    run
  else
    # Root may write any file, so the program runs as the unprivileged user
    # nobody, in a directory it owns, with a receive image it may only read.
    [[ $(id -u) == 0 ]] || skip "needs root to run the program as nobody"
    cp "$program" ./koveta && chmod 755 ./koveta "$work"
    printf 'keep' >kovetarx.bin && chmod 444 kovetarx.bin
    if [[ $case_name == read_only_image ]]; then list '  145500  145500\r\n'; else list ''; fi
    chmod 644 koveta.chn && chown nobody "$work"
    setpriv --reuid=nobody --regid=nogroup --clear-groups "${emulator[@]}" ./koveta \
      >listing.out 2>stderr.out </dev/null
    rc=$?
  fi
  expect_file kovetarx.bin 6b656570
  if [[ $case_name == read_only_image ]]; then
    expect_rc 75
    expect_listing "\r\n$(report 'Path/File access error' 00C0)"
  else
    expect_rc 0
    expect_listing '\r\n 0 \r\n'
  fi
  ;;
image_is_fifo)
  # A receive image without a file position. The open is for reading and
  # writing, so it does not wait for a reader; the first positioned write
  # is refused. The time limit turns a hang into a failure.
  mkfifo $rx || skip "no FIFO can be made here"
  list '  145500  145500\r\n'
  timeout 60 "${emulator[@]}" "$program" >listing.out 2>stderr.out </dev/null
  rc=$?
  expect_rc 63
  expect_listing "\r\n$(report 'Bad record number' 00C0)"
  [[ -p $rx ]] || fail "the receive image is no longer a FIFO"
  expect_file $tx ""
  ;;
full_device)
  # An image that is the always-full device: the first write stops the run,
  # at the start of a listing line, so an empty line precedes the message.
  under_wine && skip "/dev/full is a Linux device"
  # WASI confines the program to its directory and follows no link out of it.
  under_wasi && skip "a WASI program sees no device outside its directory"
  ln -s /dev/full $rx
  list '  145500  145500\r\n'
  run
  expect_rc 61
  expect_listing "\r\n$(report 'Disk full' 00C0)"
  expect_file $tx ""
  ;;
disk_full_mid_record)
  # A file size limit of 5 bytes lets elements 1 to 4 through and cuts the
  # write of element 5 short after one byte: the values already listed stay
  # on their line, the report's CR LF ends it.
  under_wine && skip "file size limits are a POSIX case"
  list '  145500  145500\r\n'
  # The listing goes through a pipe, which the limit does not cover. The
  # program itself keeps the limit's signal from killing it.
  prlimit --fsize=5:5 "${emulator[@]}" "$program" 2>stderr.out </dev/null | cat >listing.out
  rc=${PIPESTATUS[0]}
  expect_rc 61
  expect_file $rx 08030a0900
  expect_file $tx ""
  expect_listing "\r\n 8  3  10  9 $(report 'Disk full' 00C0)"
  ;;
closed_pipe)
  # A reader that goes away must not stop the run: the images are complete
  # and equal to those of a run with standard output to a file.
  for _ in $(seq 1 3000); do printf '  145500  145500\r\n  438000  430000\r\n'; done >koveta.chn
  run
  expect_rc 0
  mv $rx rx.expected && mv $tx tx.expected
  "${emulator[@]}" "$program" 2>stderr.out </dev/null | head -c 10 >/dev/null
  rc=${PIPESTATUS[0]}
  expect_rc 0
  cmp -s $rx rx.expected || fail "receive image differs after the closed pipe"
  cmp -s $tx tx.expected || fail "transmit image differs after the closed pipe"
  ;;
closed_output | closed_input | closed_error | closed_all)
  # Standard descriptors the program was started without. No file of the
  # run may take one: the images and the exit status are those of a normal
  # run, and a listing that cannot be written goes nowhere. First a whole
  # band list against its golden images, then a missing channel list.
  # Under wine the descriptors that the shell leaves closed are taken by
  # wine's own files (its server socket, the directory) before the program
  # starts, so its standard handles are wine's; the Windows case, a process
  # started without standard handles, is platform.win32_bare_start.
  under_wine && skip "wine's own files take the closed descriptors"
  golden=$golden_cases/band_list
  for list_case in band_list missing_list; do
    rm -f $rx $tx koveta.chn listing.out stderr.out
    [[ $list_case == band_list ]] && cp "$golden/koveta.chn" .
    case "$case_name" in
    closed_output) "${emulator[@]}" "$program" >&- 2>stderr.out </dev/null ;;
    closed_input) "${emulator[@]}" "$program" <&- >listing.out 2>stderr.out ;;
    closed_error) "${emulator[@]}" "$program" 2>&- >listing.out </dev/null ;;
    closed_all) "${emulator[@]}" "$program" <&- >&- 2>&- ;;
    esac
    rc=$?
    if [[ $list_case == band_list ]]; then
      expect_rc "$(tr -d '\r\n' <"$golden/expected/status")"
      lines=$(tr -cd '\r' <koveta.chn | wc -c)
      for image in $rx $tx; do
        [[ -f $image && $(wc -c <"$image") == $((8 * lines + 3)) ]] ||
          fail "$list_case: $image is not $((8 * lines + 3)) bytes"
        cmp -s "$golden/expected/$image" "$image" || fail "$list_case: $image differs from the golden image"
      done
      [[ -f listing.out ]] && ! cmp -s "$golden/expected/listing" listing.out &&
        fail "$list_case: the listing differs from the golden listing"
    else
      expect_rc 53
      expect_file $rx ""
      expect_file $tx ""
      [[ -f listing.out ]] && expect_listing "$(report 'File not found' 0020)"
    fi
    [[ -s stderr.out ]] && fail "$list_case: standard error is not empty"
  done
  ;;
no87_echo)
  # The value of NO87 without its leading blanks comes before the listing.
  list ''
  NO87='  word' run
  expect_rc 0
  expect_listing 'word\r\n\r\n 0 \r\n'
  NO87='   ' run
  expect_listing '\r\n 0 \r\n'
  NO87='' run
  expect_listing '\r\n 0 \r\n'
  ;;
*)
  echo "unknown case $case_name"
  exit 2
  ;;
esac

if ((failures)); then
  echo "stderr:"; cat stderr.out 2>/dev/null
  exit 1
fi
echo "ok: $case_name"
