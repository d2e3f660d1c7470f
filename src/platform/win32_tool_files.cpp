// The tools' files on Windows, through the Win32 API.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "platform/tool_files.h"
#include "platform/win32_calls.h"
#include "platform/win32_platform.h"

namespace koveta::platform {
namespace {

using win32::fromHandle;
using win32::toHandle;
using win32::usable;

// Pass the code from GetLastError read straight after the failing call, before another API call
// can change it. Codes that mean the same to a tool share one value, so a file held by another
// program (sharing violation) reads as accessDenied; a code not listed becomes other.
ToolFailure failureOf(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
      return ToolFailure::notFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
      return ToolFailure::pathNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return ToolFailure::accessDenied;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return ToolFailure::exists;
    case ERROR_TOO_MANY_OPEN_FILES:
      return ToolFailure::tooManyOpenFiles;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ToolFailure::noSpace;
    case ERROR_NO_DATA:
    case ERROR_BROKEN_PIPE:
      return ToolFailure::brokenPipe;
    case ERROR_INVALID_HANDLE:
      return ToolFailure::badDescriptor;
    case ERROR_WRITE_PROTECT:
      return ToolFailure::readOnlyMedium;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
      return ToolFailure::ioError;
    default:
      return ToolFailure::other;
  }
}

// A name the code page cannot hold without loss becomes an empty path. No separate error is
// raised, so the outcome is whatever the Win32 call reports for that path.
std::wstring wide(const std::string& name) {
  return win32::wideFromAnsi(name).value_or(std::wstring());
}

class Win32ToolFiles final : public ToolFiles {
 public:
  ToolOutcome<OpenRegularFile> openRegular(const std::string& name, FileKind& kind) override {
    const std::wstring path = wide(name);
    // Directories are sorted out before the open: CreateFileW without backup semantics refuses
    // them with plain access denied, which would not tell the caller the kind.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      kind = FileKind::directory;
      return {{}, ToolFailure::notRegular};
    }
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!usable(file)) return {{}, failureOf(GetLastError())};
    // The type is read from the open handle, so the handle must be closed again before a pipe or
    // device is refused. Whatever is neither disk nor pipe counts as characterDevice; NUL is one.
    const DWORD type = GetFileType(file);
    if (type != FILE_TYPE_DISK) {
      kind = type == FILE_TYPE_PIPE ? FileKind::fifo : FileKind::characterDevice;
      CloseHandle(file);
      return {{}, ToolFailure::notRegular};
    }
    kind = FileKind::regular;
    LARGE_INTEGER size{};
    GetFileSizeEx(file, &size);
    return {{fromHandle(file), static_cast<std::uint64_t>(size.QuadPart)}};
  }

  ToolOutcome<std::size_t> read(FileHandle file, Bytes buffer) override {
    DWORD got = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), 1U << 20U));
    if (ReadFile(toHandle(file), buffer.data(), chunk, &got, nullptr) == 0) {
      return {0, failureOf(GetLastError())};
    }
    return {got};
  }

  void closeRead(FileHandle file) override { CloseHandle(toHandle(file)); }

  std::optional<FileKind> kindOf(const std::string& name) override {
    const DWORD attributes = GetFileAttributesW(wide(name).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    // Tested before the directory bit, since a link to a directory carries both and would
    // otherwise pass for a plain directory.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return FileKind::symbolicLink;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FileKind::directory;
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return FileKind::characterDevice;
    return FileKind::regular;
  }

  // The temporary goes into the target's own directory because publishNoReplace renames without
  // leave to copy, and so cannot cross volumes. For C:\OUT\A.BIN the directory is C:\OUT\, for
  // C:A.BIN it is C: and for a bare A.BIN it is the current one.
  ToolOutcome<TemporaryFile> createTemporaryBeside(const std::string& target) override {
    const std::string directory = [&] {
      const std::size_t cut = target.find_last_of("\\/:");
      if (cut == std::string::npos) return std::string(".\\");
      return target.substr(0, cut + 1);
    }();
    // The counter grows with each try, so a taken name leads to another suffix even within one
    // clock tick. The suffix is 25 characters long and fits the buffer.
    for (int attempt = 0; attempt < 100; ++attempt) {
      char suffix[40];
      std::snprintf(suffix, sizeof suffix, ".koveta-%08lx-%04x.tmp",
                    static_cast<unsigned long>(GetCurrentProcessId()),
                    static_cast<unsigned>((GetTickCount() + ++counter_) & 0xFFFFU));
      const std::string name = directory + suffix;
      // CREATE_NEW: an existing name is never opened.
      const HANDLE file = CreateFileW(wide(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
      if (usable(file)) return {{fromHandle(file), name}};
      const DWORD code = GetLastError();
      if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) return {{}, failureOf(code)};
    }
    return {{}, ToolFailure::exists};
  }

  ToolOutcome<std::size_t> write(FileHandle file, ConstBytes data) override {
    return writeSome(toHandle(file), data);
  }

  // The flush comes first because it needs the open handle, and the close follows even when the
  // flush fails. The first failure is the one returned.
  ToolFailure syncAndClose(FileHandle file) override {
    ToolFailure failure = ToolFailure::none;
    if (FlushFileBuffers(toHandle(file)) == 0) failure = failureOf(GetLastError());
    if (CloseHandle(toHandle(file)) == 0 && failure == ToolFailure::none) {
      failure = failureOf(GetLastError());
    }
    return failure;
  }

  // The temporary must be closed before this: it was opened with no sharing, so a rename while it
  // is open is refused.
  ToolFailure publishNoReplace(const std::string& temporary, const std::string& target) override {
    // Without MOVEFILE_REPLACE_EXISTING an existing target is refused.
    if (MoveFileExW(wide(temporary).c_str(), wide(target).c_str(), MOVEFILE_WRITE_THROUGH) == 0) {
      return failureOf(GetLastError());
    }
    return ToolFailure::none;
  }

  void remove(const std::string& name) override { DeleteFileW(wide(name).c_str()); }
  // Closes without a flush and leaves the file on disk; remove has to come afterwards, as the
  // unshared handle blocks a delete.
  void discard(FileHandle file) override { CloseHandle(toHandle(file)); }

  ToolOutcome<std::size_t> writeStandardOutput(ConstBytes data) override {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (!usable(output)) return {0, ToolFailure::badDescriptor};
    return writeSome(output, data);
  }

  // This class buffers no output, so there is nothing to flush, and the process's handle stays
  // open.
  ToolFailure closeStandardOutput() override { return ToolFailure::none; }

  void writeStandardError(ConstBytes data) override {
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (!usable(error)) return;
    std::size_t done = 0;
    while (done < data.size()) {
      const ToolOutcome<std::size_t> wrote = writeSome(error, data.subspan(done));
      if (!wrote.ok() || wrote.value == 0) return;
      done += wrote.value;
    }
  }

 private:
  // One call writes at most 16384 bytes and may write fewer, so callers must compare the result
  // with what they gave: 40000 bytes need at least three calls. Empty data returns 0 at once
  // through the chunk test instead of waiting on a pipe forever.
  static ToolOutcome<std::size_t> writeSome(HANDLE handle, ConstBytes data) {
    for (;;) {
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 16384));
      DWORD written = 0;
      if (WriteFile(handle, data.data(), chunk, &written, nullptr) == 0) {
        return {0, failureOf(GetLastError())};
      }
      // A pipe in no-wait mode takes nothing while it is full: wait.
      if (written == 0 && chunk != 0 && GetFileType(handle) == FILE_TYPE_PIPE) {
        Sleep(1);
        continue;
      }
      return {written};
    }
  }

  unsigned counter_ = 0;
};

}  // namespace

std::unique_ptr<ToolFiles> makeSystemToolFiles() { return std::make_unique<Win32ToolFiles>(); }

}  // namespace koveta::platform
