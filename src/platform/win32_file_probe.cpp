// The file probe of Windows: opens as the platform does and looks at the
// handle's type and file index; a create is judged by the directory alone.
#include <windows.h>

#include "platform/file_probe.h"
#include "platform/win32_calls.h"
#include "platform/win32_errors.h"
#include "platform/win32_platform.h"

namespace koveta::platform {

namespace {

using win32::desiredAccess;
using win32::fileSharing;
using win32::isDirectoryName;

std::wstring parentOf(const std::wstring& name) {
  const std::size_t cut = name.find_last_of(L"\\/");
  if (cut == std::wstring::npos) return L".";
  // A root keeps its backslash: "C:\a.txt" has its cut at 2 and gives "C:\", because "C:" alone
  // would name the current directory of that drive. "C:\work\a.txt" gives "C:\work".
  if (cut == 0 || (cut == 2 && name[1] == L':')) return name.substr(0, cut + 1);
  return name.substr(0, cut);
}

// The open of Win32Platform::openExisting, the handle kept open.
Outcome<HANDLE> openLikePlatform(const std::string& fullName, Access access, FileFacts& facts) {
  const std::optional<std::wstring> name = win32::wideFromAnsi(fullName);
  if (!name) return {nullptr, Failure::other};
  // Directories and missing names pass this test, so that the open below fails on them and its
  // error code decides the failure.
  if (access != Access::readOnly) {
    const DWORD attributes = GetFileAttributesW(name->c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      return {nullptr, Failure::accessDenied};
    }
  }
  const HANDLE handle = CreateFileW(name->c_str(), desiredAccess(access), fileSharing, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    Failure failure = failureFromWin32Error(Win32Request::open, GetLastError());
    // GetLastError has been read by now; isDirectoryName makes a system call of its own that could
    // overwrite the code.
    if (failure == Failure::accessDenied && isDirectoryName(*name)) failure = Failure::isDirectory;
    return {nullptr, failure};
  }
  facts = FileFacts{};
  BY_HANDLE_FILE_INFORMATION information{};
  const DWORD type = GetFileType(handle);
  // Pipes and character devices get a kind only: size, device and inode keep their defaults and
  // identified is not set. Only a console has a console mode, so NUL counts as a characterDevice.
  if (type == FILE_TYPE_PIPE) {
    facts.kind = FileKind::fifo;
  } else if (type == FILE_TYPE_CHAR) {
    DWORD mode = 0;
    facts.kind =
        GetConsoleMode(handle, &mode) != 0 ? FileKind::terminal : FileKind::characterDevice;
  } else if (GetFileInformationByHandle(handle, &information) != 0) {
    facts.kind = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                     ? FileKind::directory
                     : FileKind::regular;
    // The size comes in two 32-bit halves: high 1 and low 5 make 4294967301.
    facts.size =
        (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
    // Volume serial number and file index together tell whether two names lead to the same file;
    // identified is set only when both were read.
    facts.device = information.dwVolumeSerialNumber;
    facts.inode =
        (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    facts.identified = true;
  }
  // The handle is open and belongs to the caller, who must close it or pass it on.
  return {handle, Failure::none};
}

class Win32FileProbe final : public FileProbe {
 public:
  Outcome<FileFacts> probeOpen(const std::string& fullName, Access access) override {
    FileFacts facts;
    const Outcome<HANDLE> opened = openLikePlatform(fullName, access, facts);
    if (!opened.ok()) return {{}, opened.failure};
    CloseHandle(opened.value);
    if (facts.kind == FileKind::directory) return {{}, Failure::isDirectory};
    return {facts, Failure::none};
  }

  // Creates nothing: success means that the parent exists and is a directory, not that a create
  // will succeed.
  Failure probeCreate(const std::string& fullName) override {
    const std::optional<std::wstring> name = win32::wideFromAnsi(fullName);
    if (!name) return Failure::other;
    const DWORD attributes = GetFileAttributesW(parentOf(*name).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      return Failure::pathNotFound;
    }
    return Failure::none;
  }

  Outcome<FileHandle> openRegular(const std::string& fullName, FileFacts& facts) override {
    const Outcome<HANDLE> opened = openLikePlatform(fullName, Access::readOnly, facts);
    if (!opened.ok()) return {{}, opened.failure};
    // The facts stay filled in on this refusal, so the caller can still see which kind was found.
    if (facts.kind != FileKind::regular) {
      CloseHandle(opened.value);
      return {{}, facts.kind == FileKind::directory ? Failure::isDirectory : Failure::other};
    }
    return {FileHandle{static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(opened.value))},
            Failure::none};
  }

  Outcome<std::string> directoryOf(const std::string& path) override {
    const std::optional<std::wstring> name = win32::wideFromAnsi(path);
    if (!name) return {{}, Failure::other};
    const std::wstring directory = parentOf(*name);
    std::wstring full(MAX_PATH, L'\0');
    DWORD length =
        GetFullPathNameW(directory.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    // On success the length excludes the terminator; if the buffer is too small it is the size
    // needed, terminator included. A path of 300 characters first returns 301, and the second call
    // then returns 300.
    if (length >= full.size()) {
      full.resize(length + 1);
      length = GetFullPathNameW(directory.c_str(), static_cast<DWORD>(full.size()), full.data(),
                                nullptr);
    }
    // The second call can fail too, or need more room if the current directory changed in between.
    if (length == 0 || length >= full.size()) return {{}, Failure::other};
    full.resize(length);
    // Drops the drive: "C:\work\a.txt" gives "work", and a file in the root gives an empty string,
    // which is a success.
    const std::optional<std::wstring> after = win32::directoryAfterRoot(full);
    if (!after) return {{}, Failure::other};
    const std::optional<std::string> narrow = win32::ansiFromWide(*after);
    if (!narrow) return {{}, Failure::other};
    return {*narrow, Failure::none};
  }
};

}  // namespace

std::unique_ptr<FileProbe> makeSystemFileProbe() { return std::make_unique<Win32FileProbe>(); }

}  // namespace koveta::platform
