#pragma once

// Helpers for the Windows tests: a scratch directory on the real disk,
// files read and written without the platform under test, and standard
// output sent to a file for the length of a test.

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace koveta::testing {

// The bytes as a std::string, for comparing with what a file holds.
inline std::string bytesOf(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

inline std::wstring widen(const std::string& ascii) {
  return std::wstring(ascii.begin(), ascii.end());
}

inline std::string narrow(const std::wstring& text) {
  const int length = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), length,
                      nullptr, nullptr);
  return out;
}

inline std::wstring processDirectory() {
  wchar_t buffer[MAX_PATH * 2];
  const DWORD length = GetCurrentDirectoryW(MAX_PATH * 2, buffer);
  return std::wstring(buffer, length);
}

// Removes a file or a directory tree, read-only entries included.
inline void removeTree(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    DeleteFileW(path.c_str());
    return;
  }
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      if (name != L"." && name != L"..") removeTree(path + L"\\" + name);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
  }
  RemoveDirectoryW(path.c_str());
}

// A new directory under the temporary directory, removed with everything in
// it afterwards; optionally the current directory meanwhile.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    std::wstring base(temp, length);
    if (!base.empty() && base.back() == L'\\') base.pop_back();
    for (unsigned attempt = 0;; ++attempt) {
      path_ = base + L"\\koveta-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
              std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(attempt);
      if (CreateDirectoryW(path_.c_str(), nullptr)) break;
      if (GetLastError() != ERROR_ALREADY_EXISTS || attempt > 1000) std::abort();
    }
  }
  explicit ScratchDirectory(std::wstring path) : path_(std::move(path)) {
    if (!CreateDirectoryW(path_.c_str(), nullptr)) path_.clear();
  }
  ~ScratchDirectory() {
    if (!previous_.empty()) SetCurrentDirectoryW(previous_.c_str());
    if (!path_.empty()) removeTree(path_);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  bool made() const { return !path_.empty(); }
  const std::wstring& path() const { return path_; }
  std::string ansiPath() const { return narrow(path_); }
  std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }
  // The full name in the program's 8-bit text, as the platform takes it.
  std::string ansi(const std::string& name) const { return ansiPath() + "\\" + name; }

  // Makes the directory current until the end of the test.
  void enter() {
    if (previous_.empty()) previous_ = processDirectory();
    SetCurrentDirectoryW(path_.c_str());
  }

 private:
  std::wstring path_;
  std::wstring previous_;
};

inline void writeFile(const std::wstring& path, const std::string& bytes) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) std::abort();
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

// The whole file; empty when it cannot be read.
inline std::string readFile(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

inline bool fileExists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Another holder of a file, with the sharing it grants.
class HeldFile {
 public:
  HeldFile(const std::wstring& path, DWORD access, DWORD sharing)
      : handle_(CreateFileW(path.c_str(), access, sharing, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~HeldFile() {
    if (held()) CloseHandle(handle_);
  }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// Standard output goes to a new file until the end of the test. The C
// streams keep their own handle, so the test's own messages are unaffected.
class CapturedOutput {
 public:
  explicit CapturedOutput(std::wstring path) : path_(std::move(path)) {
    file_ = CreateFileW(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) std::abort();
    previous_ = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, file_);
  }
  ~CapturedOutput() { release(); }
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;

  // Puts standard output back and gives what was written.
  std::string finish() {
    release();
    return readFile(path_);
  }

 private:
  void release() {
    if (file_ == INVALID_HANDLE_VALUE) return;
    SetStdHandle(STD_OUTPUT_HANDLE, previous_);
    CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
  }

  std::wstring path_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  HANDLE previous_ = INVALID_HANDLE_VALUE;
};

}  // namespace koveta::testing
