// Holds a file open the way another program might, for the end-to-end
// sharing tests of the Windows build:
//   win32_hold_file NAME none|read READY-FILE STOP-FILE
// opens the existing file NAME for reading and writing, sharing nothing or
// only reading, makes READY-FILE once it holds the file, and keeps it until
// STOP-FILE exists (at most two minutes). Exit status 2 when NAME cannot be
// opened.
#include <windows.h>

#include <cstring>

int main(int argc, char** argv) {
  if (argc != 5) return 3;
  const DWORD sharing = std::strcmp(argv[2], "read") == 0 ? FILE_SHARE_READ : 0;
  const HANDLE held = CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, sharing, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) return 2;
  const HANDLE ready = CreateFileA(argv[3], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
  if (ready == INVALID_HANDLE_VALUE) return 3;
  CloseHandle(ready);
  for (int waited = 0; waited < 120000; waited += 20) {
    if (GetFileAttributesA(argv[4]) != INVALID_FILE_ATTRIBUTES) break;
    Sleep(20);
  }
  CloseHandle(held);
  return 0;
}
