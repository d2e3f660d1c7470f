#!/usr/bin/env bash
# koveta-import and koveta-decode --csv through their real executables,
# beside the real converter and koveta-check, in a scratch directory:
#
#   plan_e2e.sh CASE SOURCE_DIR KOVETA DECODE CHECK IMPORT [EMULATOR...]
#
# Python's csv module writes and reads the exports as an independent CSV
# implementation. KOVETA_EXPECTED_VERSION holds the version --version must
# print. Standard error is compared without CR. Exit 77 skips.
set -u

case_name=$1
source_dir=$(cd "$2" && pwd)
abs() { [[ -e "$1" ]] && echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")" || echo "$1"; }
koveta=$(abs "$3")
decode=$(abs "$4")
check=$(abs "$5")
import=$(abs "$6")
shift 6
emulator=("$@")

# shellcheck source=../support/test_script.sh
source "$(dirname "$0")/../support/test_script.sh"
# shellcheck source=../support/tool_run.sh
source "$(dirname "$0")/../support/tool_run.sh"
need_python() { command -v python3 >/dev/null || skip "python3 is not installed"; }

example=$source_dir/examples/koveta.chn

case "$case_name" in
help_and_version)
  run "$import" --help
  expect_rc 0
  grep -qF "Usage: koveta-import" out.txt || fail "no usage in --help"
  run "$import" --version
  expect_rc 0
  printf 'koveta-import %s\n' "$KOVETA_EXPECTED_VERSION" >expected.txt
  cmp -s out.txt expected.txt || fail "--version printed $(cat out.txt)"
  run "$import"
  expect_rc 2
  expect_err "koveta-import: CSV is required"
  run "$decode" -o x.csv
  expect_rc 2
  expect_err "koveta-decode: -o,--output needs --chn or --csv"
  run "$decode" --csv --json
  expect_rc 2
  expect_err "excludes"
  ;;
python_export)
  # An export as Python's csv module writes it: quotes, commas and line ends
  # in names, the columns in another order, an extra column; rows left out.
  need_python
  python3 - <<'PY' || fail "python could not write the export"
import csv
columns = ["Name", "Frequency", "Location", "Offset", "Duplex", "Tone", "Mode", "Extra"]
rows = [
    ["DB0ABC, Berg", "145.600000", "3", "0.600000", "-", "", "FM", "x"],
    ['Say "hi"', "438.012500", "1", "7.600000", "+", "Tone", "FM", ""],
    ["two\nlines", "145.900000", "2", "435.300000", "split", "", "FM", "y,z"],
    ["listen", "145.500000", "4", "0.000000", "off", "", "FM", ""],
    ["PMR 1", "446.006250", "5", "0.000000", "", "", "NFM", ""],
]
with open("plan.csv", "w", newline="") as f:
    w = csv.writer(f)
    w.writerow(columns)
    w.writerows(rows)
PY
  run "$import" plan.csv -o koveta.chn
  expect_rc 1
  expect_err "plan.csv:6: Duplex off: the channel only receives"
  expect_err "plan.csv:7: the receive frequency 446.006250 MHz takes 9 characters in kHz"
  printf '438012.5  445612.5  Say "hi"\r\n  145900    435300  two lines\r\n  145600    145000  DB0ABC, Berg\r\n' >expected.chn
  cmp -s koveta.chn expected.chn || { fail "the imported list differs"; od -c koveta.chn | head -n 20; }
  run "$check"
  expect_rc 0
  grep -qx 'no warnings' out.txt || fail "koveta-check on the imported list: $(cat out.txt)"
  convert
  run "$decode"
  grep -qF '      3     145.6000      145.0000       -600' out.txt || fail "the channels: $(cat out.txt)"
  ;;
python_reads_decode_csv)
  # koveta-decode --csv as Python's csv module reads it.
  need_python
  cp "$example" koveta.chn
  convert
  run "$decode" --csv
  expect_rc 0
  expect_no_err
  python3 - <<'PY' || fail "the CSV is not what CHIRP imports"
import csv
with open("out.txt", newline="") as f:
    data = f.read()
assert data.endswith("\r\n") and "\n" not in data.replace("\r\n", ""), "lines must end with CR LF"
rows = list(csv.DictReader(data.splitlines(True)))
header = data.split("\r\n", 1)[0].split(",")
assert header == ["Location", "Name", "Frequency", "Duplex", "Offset", "Tone", "rToneFreq",
                  "cToneFreq", "DtcsCode", "DtcsPolarity", "RxDtcsCode", "CrossMode", "Mode",
                  "TStep", "Skip", "Power", "Comment", "URCALL", "RPT1CALL", "RPT2CALL",
                  "DVCODE"], header
assert len(rows) == 44, len(rows)
for number, row in enumerate(rows, 1):
    assert row["Location"] == str(number), row
    assert row["Mode"] == "FM" and row["Tone"] == "" and row["rToneFreq"] == "88.5", row
    whole, _, decimals = row["Frequency"].partition(".")
    assert whole.isdigit() and len(decimals) == 6 and decimals.isdigit(), row
    assert row["Duplex"] in ("", "+", "-", "split"), row
    assert len(row["Offset"].partition(".")[2]) == 6, row
PY
  ;;
round_trip)
  # convert, koveta-decode --csv, koveta-import, convert: the same images, for
  # the bundled example and every whole-run seed whose channels CHIRP takes.
  trips=0
  for listfile in "$example" "$source_dir"/fuzz/corpus/pipeline/*; do
    rm -rf a b && mkdir a b
    cp "$listfile" a/koveta.chn
    (cd a && "${emulator[@]}" "$koveta" >/dev/null 2>&1 </dev/null) || continue
    [[ -s a/KOVETARX.BIN ]] || continue
    (cd a && "${emulator[@]}" "$decode" --csv -o plan.csv >/dev/null 2>../err.txt </dev/null)
    status=$?
    # Channels left out (a frequency of 0 or below, a faulty record) end the trip.
    grep -q 'left out' err.txt && continue
    if ((status != 0)); then
      fail "$(basename "$listfile"): koveta-decode --csv ended with $status: $(cat err.txt)"
      continue
    fi
    (cd b && "${emulator[@]}" "$import" ../a/plan.csv -o koveta.chn >/dev/null 2>../err.txt </dev/null)
    status=$?
    # A frequency that needs more than 8 characters is left out of the list.
    grep -q 'left out' err.txt && continue
    ((status == 0)) || { fail "$(basename "$listfile"): koveta-import ended with $status: $(cat err.txt)"; continue; }
    (cd b && "${emulator[@]}" "$koveta" >listing.txt 2>&1 </dev/null)
    status=$?
    ((status == 0)) || fail "$(basename "$listfile"): the imported list stops the converter with $status"
    for image in KOVETARX.BIN KOVETATX.BIN; do
      cmp -s a/$image b/$image || fail "$(basename "$listfile"): $image differs after the round trip"
    done
    trips=$((trips + 1))
  done
  echo "round trips: $trips"
  ((trips >= 5)) || fail "only $trips round trips"
  ;;
never_writes_over)
  cp "$example" koveta.chn
  convert
  run "$decode" --csv -o plan.csv
  expect_rc 0
  cp plan.csv plan.before
  cp koveta.chn list.before
  run "$import" plan.csv -o koveta.chn
  expect_rc 2
  expect_err "koveta-import: koveta.chn: the file exists already; it is left as it is"
  cmp -s koveta.chn list.before || fail "koveta-import wrote over the list"
  run "$decode" --csv -o plan.csv
  expect_rc 2
  cmp -s plan.csv plan.before || fail "koveta-decode --csv wrote over the export"
  run "$import" missing.csv
  expect_rc 2
  expect_err "koveta-import: missing.csv: file not found"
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
