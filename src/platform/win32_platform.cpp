// The platform of Windows: files, names, standard streams, keyboard and
// environment through the Win32 API.

#include "platform/win32_platform.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "platform/win32_calls.h"
#include "platform/win32_errors.h"

namespace koveta::platform {
namespace {

using win32::desiredAccess;
using win32::fileSharing;
using win32::fromHandle;
using win32::isDirectoryName;
using win32::toHandle;
using win32::usable;

// The failure of an open or create that just failed on that name: a refusal
// on a directory is told apart from other refusals.
Failure openFailure(Win32Request request, DWORD errorCode, const std::wstring& name) {
  const Failure failure = failureFromWin32Error(request, errorCode);
  if (failure == Failure::accessDenied && isDirectoryName(name)) return Failure::isDirectory;
  return failure;
}

// A Win32 function that fills a wide buffer and gives the length it needs
// when the buffer is too small, read in full.
template <class Fill>
std::optional<std::wstring> readWide(Fill fill) {
  std::wstring text(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = fill(static_cast<DWORD>(text.size()), text.data());
    if (length == 0) return std::nullopt;
    if (length < text.size()) {
      text.resize(length);
      return text;
    }
    text.resize(length);  // includes room for the terminator
  }
}

std::optional<std::wstring> processDirectory() {
  return readWide([](DWORD size, wchar_t* buffer) { return GetCurrentDirectoryW(size, buffer); });
}

// The directory in the program's 8-bit text; a long name the code page cannot
// hold is tried in its short form.
std::optional<std::string> narrowDirectory(const std::wstring& path) {
  const std::optional<std::wstring> directory = win32::directoryAfterRoot(path);
  if (!directory) return std::nullopt;
  if (std::optional<std::string> narrow = win32::ansiFromWide(*directory)) return narrow;
  const std::optional<std::wstring> shortPath = readWide([&path](DWORD size, wchar_t* buffer) {
    return GetShortPathNameW(path.c_str(), buffer, size);
  });
  if (!shortPath) return std::nullopt;
  const std::optional<std::wstring> shortDirectory = win32::directoryAfterRoot(*shortPath);
  if (!shortDirectory) return std::nullopt;
  return win32::ansiFromWide(*shortDirectory);
}

// Whether write access to the file of a handle is refused because another
// program holds it without write sharing: the open fell back to read-only
// access for that reason, and the write fails for the same reason.
bool writeBlockedBySharing(HANDLE handle) {
  const HANDLE writable = ReOpenFile(handle, GENERIC_WRITE, fileSharing, 0);
  if (writable != INVALID_HANDLE_VALUE) {
    CloseHandle(writable);
    return false;
  }
  const DWORD errorCode = GetLastError();
  return errorCode == ERROR_SHARING_VIOLATION || errorCode == ERROR_LOCK_VIOLATION;
}

bool isModifierKey(WORD virtualKey) {
  switch (virtualKey) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
      return true;
    default:
      return false;
  }
}

}  // namespace

namespace win32 {

std::optional<char> driveOfPath(std::wstring_view path) {
  if (path.starts_with(L"\\\\?\\")) path.remove_prefix(4);
  if (path.size() < 3 || path[1] != L':' || path[2] != L'\\') return std::nullopt;
  const wchar_t letter = path[0];
  if (letter >= L'a' && letter <= L'z') return static_cast<char>(letter - L'a' + 'A');
  if (letter >= L'A' && letter <= L'Z') return static_cast<char>(letter);
  return std::nullopt;
}

std::optional<std::wstring> directoryAfterRoot(std::wstring_view path) {
  std::wstring rest;
  if (driveOfPath(path)) {
    if (path.starts_with(L"\\\\?\\")) path.remove_prefix(4);
    rest = path.substr(3);
  } else if (path.starts_with(L"\\\\?\\UNC\\")) {
    rest = L"\\";
    rest += path.substr(8);
  } else if (path.starts_with(L"\\\\") && !path.starts_with(L"\\\\?\\") &&
             !path.starts_with(L"\\\\.\\")) {
    rest = path.substr(1);
  } else {
    return std::nullopt;
  }
  while (!rest.empty() && rest.back() == L'\\') rest.pop_back();
  return rest;
}

std::optional<std::wstring> wideFromAnsi(std::string_view text) {
  if (text.empty()) return std::wstring();
  const int size = static_cast<int>(text.size());
  const int length =
      MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length) !=
      length) {
    return std::nullopt;
  }
  return wide;
}

std::optional<std::string> ansiFromWide(std::wstring_view text) {
  if (text.empty()) return std::string();
  const int size = static_cast<int>(text.size());
  BOOL lossy = FALSE;
  const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), size, nullptr,
                                         0, nullptr, &lossy);
  if (length <= 0 || lossy) return std::nullopt;
  std::string narrow(static_cast<std::size_t>(length), '\0');
  if (WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), size, narrow.data(), length,
                          nullptr, &lossy) != length ||
      lossy) {
    return std::nullopt;
  }
  // The round trip must give the same name, or the file found would not be
  // the one the directory names.
  const std::optional<std::wstring> back = wideFromAnsi(narrow);
  if (!back || *back != text) return std::nullopt;
  return narrow;
}

}  // namespace win32

Win32Platform::Win32Platform() {
  // No "insert a disk" or "not ready" boxes: the request fails and the run
  // stops with its error at once.
  previousErrorMode_ = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  SetErrorMode(previousErrorMode_ | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

Win32Platform::~Win32Platform() { SetErrorMode(previousErrorMode_); }

// --- Files.

Outcome<FileHandle> Win32Platform::openExisting(const std::string& fullName, Access access) {
  const std::optional<std::wstring> name = win32::wideFromAnsi(fullName);
  if (!name) return {{}, Failure::other};
  // The read-only attribute refuses write access, as Windows does, also where
  // the file system underneath would let a privileged user write anyway.
  if (access != Access::readOnly) {
    const DWORD attributes = GetFileAttributesW(name->c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      return {{}, Failure::accessDenied};
    }
  }
  const HANDLE handle = CreateFileW(name->c_str(), desiredAccess(access), fileSharing, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return {{}, openFailure(Win32Request::open, GetLastError(), *name)};
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileInformationByHandle(handle, &information) != 0 &&
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(handle);
    return {{}, Failure::isDirectory};
  }
  // A pipe or a device such as NUL or COM1 has no file position; a write
  // with an offset would go to it all the same.
  const DWORD type = GetFileType(handle);
  if (type == FILE_TYPE_PIPE || type == FILE_TYPE_CHAR) {
    unpositionable_.push_back(fromHandle(handle).value);
  }
  return {fromHandle(handle), Failure::none};
}

Failure Win32Platform::createFile(const std::string& fullName) {
  const std::optional<std::wstring> name = win32::wideFromAnsi(fullName);
  if (!name) return Failure::other;
  const HANDLE handle = CreateFileW(name->c_str(), GENERIC_READ | GENERIC_WRITE, fileSharing,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return openFailure(Win32Request::create, GetLastError(), *name);
  if (CloseHandle(handle) == 0) return failureFromWin32Error(Win32Request::close, GetLastError());
  return Failure::none;
}

Outcome<std::size_t> Win32Platform::read(FileHandle file, Bytes buffer) {
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), 1u << 30));
  DWORD got = 0;
  if (ReadFile(toHandle(file), buffer.data(), wanted, &got, nullptr) == 0) {
    return {0, failureFromWin32Error(Win32Request::read, GetLastError())};
  }
  return {got, Failure::none};
}

Outcome<std::size_t> Win32Platform::writeAt(FileHandle file, std::uint32_t offset,
                                            ConstBytes data) {
  if (std::find(unpositionable_.begin(), unpositionable_.end(), file.value) !=
      unpositionable_.end()) {
    return {0, Failure::notPositionable};
  }
  // The offset travels with the write: one request, no separate seek.
  OVERLAPPED position{};
  position.Offset = offset;
  position.OffsetHigh = 0;
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
  DWORD written = 0;
  if (WriteFile(toHandle(file), data.data(), wanted, &written, &position) == 0) {
    const DWORD errorCode = GetLastError();
    // Some bytes got out: that is a short count, not a failure.
    if (written > 0) return {written, Failure::none};
    Failure failure = failureFromWin32Error(Win32Request::write, errorCode);
    if (failure == Failure::accessDenied && writeBlockedBySharing(toHandle(file))) {
      failure = Failure::sharingViolation;
    }
    return {0, failure};
  }
  return {written, Failure::none};
}

Failure Win32Platform::close(FileHandle file) {
  std::erase(unpositionable_, file.value);
  if (CloseHandle(toHandle(file)) == 0) {
    return failureFromWin32Error(Win32Request::close, GetLastError());
  }
  return Failure::none;
}

// --- Names.

std::optional<char> Win32Platform::currentDrive() {
  const std::optional<std::wstring> directory = processDirectory();
  if (!directory) return std::nullopt;
  return win32::driveOfPath(*directory);
}

Outcome<std::string> Win32Platform::currentDirectory(std::optional<char> drive) {
  std::optional<std::wstring> path;
  if (drive) {
    char letter = *drive;
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') return {{}, Failure::deviceUnavailable};
    if ((GetLogicalDrives() & (DWORD{1} << (letter - 'A'))) == 0) {
      return {{}, Failure::deviceUnavailable};
    }
    // "X:" alone names the current directory of that drive.
    const wchar_t relative[] = {static_cast<wchar_t>(letter), L':', L'\0'};
    path = readWide([&relative](DWORD size, wchar_t* buffer) {
      return GetFullPathNameW(relative, size, buffer, nullptr);
    });
    if (path && win32::driveOfPath(*path) != letter) return {{}, Failure::other};
  } else {
    path = processDirectory();
    if (path && win32::driveOfPath(*path)) return {{}, Failure::other};
  }
  if (!path) return {{}, failureFromWin32Error(Win32Request::currentDirectory, GetLastError())};
  std::optional<std::string> directory = narrowDirectory(*path);
  if (!directory) return {{}, Failure::other};
  return {std::move(*directory), Failure::none};
}

// --- Standard streams and keyboard.

bool Win32Platform::isConsole(StandardStream stream) {
  const HANDLE handle =
      GetStdHandle(stream == StandardStream::input ? STD_INPUT_HANDLE : STD_OUTPUT_HANDLE);
  if (!usable(handle) || GetFileType(handle) != FILE_TYPE_CHAR) return false;
  // The NUL device and serial ports are character devices too, but have no
  // console mode.
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

void Win32Platform::writeOutput(ConstBytes data) {
  // The handle itself, not a C stream: bytes go out untranslated.
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (!usable(output)) return;
  std::size_t done = 0;
  while (done < data.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 16384));
    DWORD written = 0;
    if (WriteFile(output, data.data() + done, chunk, &written, nullptr) == 0) return;
    // A pipe in no-wait mode takes nothing while it is full: wait, then go on.
    if (written == 0) Sleep(1);
    done += written;
  }
}

void Win32Platform::pause(std::chrono::milliseconds duration) {
  if (duration.count() <= 0) return;
  Sleep(static_cast<DWORD>(std::min<std::chrono::milliseconds::rep>(duration.count(), 60000)));
}

void Win32Platform::waitForKey() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (!usable(input)) return;
  DWORD mode = 0;
  if (GetConsoleMode(input, &mode) == 0) {
    // Not the console: one byte stands for the key.
    char byte = 0;
    DWORD got = 0;
    ReadFile(input, &byte, 1, &got, nullptr);
    return;
  }
  // Reading input records echoes nothing and leaves the console mode alone.
  FlushConsoleInputBuffer(input);
  for (;;) {
    INPUT_RECORD record{};
    DWORD got = 0;
    if (ReadConsoleInputW(input, &record, 1, &got) == 0) return;
    if (got != 1 || record.EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    // A shift or lock key alone is no keystroke.
    if (key.bKeyDown && !isModifierKey(key.wVirtualKeyCode)) return;
  }
}

// --- Environment.

std::optional<std::string> Win32Platform::environmentVariable(std::string_view name) {
  const std::string key(name);
  std::string value(256, '\0');
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const DWORD length =
        GetEnvironmentVariableA(key.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();  // set, but empty
    }
    if (length < value.size()) {
      value.resize(length);
      return value;
    }
    value.resize(length);  // includes room for the terminator
  }
}

std::unique_ptr<Platform> makeSystemPlatform() { return std::make_unique<Win32Platform>(); }

}  // namespace koveta::platform
