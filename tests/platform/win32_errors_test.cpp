#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "files/file_table.h"
#include "platform/win32_errors.h"

namespace koveta::platform {
namespace {

constexpr std::array allRequests = {Win32Request::open,  Win32Request::create,
                                    Win32Request::read,  Win32Request::write,
                                    Win32Request::close, Win32Request::currentDirectory};

struct ErrorCase {
  DWORD code;
  const char* name;
  Failure failure;
  // The run-time error that the failure stands for wherever it occurs;
  // none where the file operation decides.
  std::optional<std::uint8_t> deviceError;
};

// Codes whose meaning is the same for every request.
const ErrorCase everyRequestCases[] = {
    {ERROR_FILE_NOT_FOUND, "ERROR_FILE_NOT_FOUND", Failure::fileNotFound, std::nullopt},
    {ERROR_PATH_NOT_FOUND, "ERROR_PATH_NOT_FOUND", Failure::pathNotFound, std::nullopt},
    {ERROR_BAD_NETPATH, "ERROR_BAD_NETPATH", Failure::pathNotFound, std::nullopt},
    {ERROR_SHARING_VIOLATION, "ERROR_SHARING_VIOLATION", Failure::sharingViolation, std::nullopt},
    {ERROR_LOCK_VIOLATION, "ERROR_LOCK_VIOLATION", Failure::sharingViolation, std::nullopt},
    {ERROR_ACCESS_DENIED, "ERROR_ACCESS_DENIED", Failure::accessDenied, std::nullopt},
    {ERROR_TOO_MANY_OPEN_FILES, "ERROR_TOO_MANY_OPEN_FILES", Failure::tooManyOpenFiles,
     std::nullopt},
    {ERROR_CANNOT_MAKE, "ERROR_CANNOT_MAKE", Failure::noDirectoryEntry, std::nullopt},
    {ERROR_NEGATIVE_SEEK, "ERROR_NEGATIVE_SEEK", Failure::badOffset, std::nullopt},
    {ERROR_WRITE_PROTECT, "ERROR_WRITE_PROTECT", Failure::writeProtected, error::permissionDenied},
    {ERROR_BAD_UNIT, "ERROR_BAD_UNIT", Failure::deviceUnavailable, error::deviceUnavailable},
    {ERROR_DEV_NOT_EXIST, "ERROR_DEV_NOT_EXIST", Failure::deviceUnavailable,
     error::deviceUnavailable},
    {ERROR_INVALID_DRIVE, "ERROR_INVALID_DRIVE", Failure::deviceUnavailable,
     error::deviceUnavailable},
    {ERROR_NOT_READY, "ERROR_NOT_READY", Failure::notReady, error::diskNotReady},
    {ERROR_NO_MEDIA_IN_DRIVE, "ERROR_NO_MEDIA_IN_DRIVE", Failure::notReady, error::diskNotReady},
    {ERROR_WRONG_DISK, "ERROR_WRONG_DISK", Failure::wrongMedium, error::diskMediaError},
    {ERROR_NOT_DOS_DISK, "ERROR_NOT_DOS_DISK", Failure::wrongMedium, error::diskMediaError},
    {ERROR_WRITE_FAULT, "ERROR_WRITE_FAULT", Failure::deviceFault, error::deviceFault},
    {ERROR_CRC, "ERROR_CRC", Failure::deviceError, error::deviceIoError},
    {ERROR_SEEK, "ERROR_SEEK", Failure::deviceError, error::deviceIoError},
    {ERROR_SECTOR_NOT_FOUND, "ERROR_SECTOR_NOT_FOUND", Failure::deviceError, error::deviceIoError},
    {ERROR_READ_FAULT, "ERROR_READ_FAULT", Failure::deviceError, error::deviceIoError},
    {ERROR_GEN_FAILURE, "ERROR_GEN_FAILURE", Failure::deviceError, error::deviceIoError},
    {ERROR_IO_DEVICE, "ERROR_IO_DEVICE", Failure::deviceError, error::deviceIoError},
    // Anything else is just a failure of the request.
    {ERROR_SUCCESS, "ERROR_SUCCESS", Failure::other, std::nullopt},
    {ERROR_INVALID_PARAMETER, "ERROR_INVALID_PARAMETER", Failure::other, std::nullopt},
    {ERROR_INVALID_HANDLE, "ERROR_INVALID_HANDLE", Failure::other, std::nullopt},
    {ERROR_FILE_EXISTS, "ERROR_FILE_EXISTS", Failure::other, std::nullopt},
    {ERROR_INVALID_NAME, "ERROR_INVALID_NAME", Failure::other, std::nullopt},
};

TEST(Win32Errors, EachCodeMeansTheSameForEveryRequest) {
  for (const ErrorCase& c : everyRequestCases) {
    SCOPED_TRACE(c.name);
    for (const Win32Request request : allRequests) {
      SCOPED_TRACE(static_cast<int>(request));
      const Failure failure = failureFromWin32Error(request, c.code);
      EXPECT_EQ(failure, c.failure);
      EXPECT_EQ(files::deviceErrorNumber(failure), c.deviceError);
    }
  }
}

// A full disk: a create found no room for the entry of an empty file, a write
// no room for its data.
TEST(Win32Errors, FullDiskDependsOnTheRequest) {
  for (const DWORD code : {DWORD{ERROR_DISK_FULL}, DWORD{ERROR_HANDLE_DISK_FULL}, DWORD{1295}}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(failureFromWin32Error(Win32Request::create, code), Failure::noDirectoryEntry);
    EXPECT_EQ(failureFromWin32Error(Win32Request::write, code), Failure::noSpace);
    EXPECT_EQ(failureFromWin32Error(Win32Request::open, code), Failure::other);
    EXPECT_EQ(failureFromWin32Error(Win32Request::close, code), Failure::other);
  }
}

}  // namespace
}  // namespace koveta::platform
