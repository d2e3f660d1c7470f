#!/usr/bin/env bash
# Every DLL that the Windows programs import is one that every Windows has,
# so koveta.exe runs from any folder on a machine without the compiler:
# no libstdc++-6.dll, libgcc_s_seh-1.dll or libwinpthread-1.dll.
#
#   windows_imports.sh OBJDUMP PROGRAM.exe...
set -u
objdump=$1
shift

# The system's own DLLs (lower case), the C run time of Windows included.
system_dll='^(kernel32|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+|advapi32|user32|ntdll|shell32|ole32|ws2_32|bcrypt)\.dll$'

failures=0
for program in "$@"; do
  if ! dump=$("$objdump" -p "$program"); then
    echo "FAIL: $objdump -p $program"
    failures=$((failures + 1))
    continue
  fi
  dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$dump" | tr -d '\r')
  [[ -n "$dlls" ]] || { echo "FAIL $(basename "$program"): no import table"; failures=$((failures + 1)); }
  for dll in $dlls; do
    if [[ ! "${dll,,}" =~ $system_dll ]]; then
      echo "FAIL $(basename "$program") imports $dll"
      failures=$((failures + 1))
    fi
  done
  mapfile -t dll_list <<<"$dlls"
  echo "$(basename "$program"): ${dll_list[*]}"
done
((failures == 0)) && echo "PASS: only system DLLs"
((failures == 0))
