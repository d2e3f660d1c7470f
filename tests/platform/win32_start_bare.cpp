// Starts a program without standard handles, the way a service or a program
// without a console may start it, for the end-to-end tests of the Windows
// build:
//   win32_start_bare null|invalid PROGRAM
// runs PROGRAM in the current directory with no console and with standard
// input, output and error all NULL or all INVALID_HANDLE_VALUE, waits for it
// and exits with its exit status. Exit status 100 when it cannot be started.
#include <windows.h>

#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) return 100;
  const HANDLE none = std::strcmp(argv[1], "invalid") == 0 ? INVALID_HANDLE_VALUE : nullptr;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = none;
  startup.hStdOutput = none;
  startup.hStdError = none;
  PROCESS_INFORMATION process{};
  std::string commandLine = std::string("\"") + argv[2] + "\"";
  if (!CreateProcessA(argv[2], commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS,
                      nullptr, nullptr, &startup, &process)) {
    return 100;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 100;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}
