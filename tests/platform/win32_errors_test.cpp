#include "platform/win32_errors.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <optional>

#include "base/run_error.h"
#include "files/file_errors.h"
#include "platform/memory_platform.h"
#include "program.h"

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
    {ERROR_NEGATIVE_SEEK, "ERROR_NEGATIVE_SEEK", Failure::notPositionable, std::nullopt},
    {ERROR_SEEK_ON_DEVICE, "ERROR_SEEK_ON_DEVICE", Failure::notPositionable, std::nullopt},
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
      if (!c.deviceError) continue;
      for (const files::FileStep step : files::allFileSteps) {
        EXPECT_EQ(files::errorNumberFor(step, failure), *c.deviceError);
      }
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

// The run-time error a whole run stops with when a request of the image
// writer meets the Win32 error: the code sorted as on Windows, then the
// request failed with it on the in-memory platform.
struct RunCase {
  DWORD code;
  const char* name;
  MemoryPlatform::Operation request;
  int runError;
};

using Op = MemoryPlatform::Operation;

const RunCase runCases[] = {
    // Opening the receive image (every access, the second open after the
    // create as well).
    {ERROR_FILE_NOT_FOUND, "ERROR_FILE_NOT_FOUND", Op::openExisting, 53},
    {ERROR_PATH_NOT_FOUND, "ERROR_PATH_NOT_FOUND", Op::openExisting, 76},
    {ERROR_SHARING_VIOLATION, "ERROR_SHARING_VIOLATION", Op::openExisting, 70},
    {ERROR_LOCK_VIOLATION, "ERROR_LOCK_VIOLATION", Op::openExisting, 70},
    {ERROR_ACCESS_DENIED, "ERROR_ACCESS_DENIED", Op::openExisting, 75},  // after the fallbacks
    {ERROR_TOO_MANY_OPEN_FILES, "ERROR_TOO_MANY_OPEN_FILES", Op::openExisting, 75},
    {ERROR_WRITE_PROTECT, "ERROR_WRITE_PROTECT", Op::openExisting, 70},
    {ERROR_NOT_READY, "ERROR_NOT_READY", Op::openExisting, 71},
    {ERROR_BAD_UNIT, "ERROR_BAD_UNIT", Op::openExisting, 68},
    {ERROR_DEV_NOT_EXIST, "ERROR_DEV_NOT_EXIST", Op::openExisting, 68},
    {ERROR_CRC, "ERROR_CRC", Op::openExisting, 57},
    {ERROR_SEEK, "ERROR_SEEK", Op::openExisting, 57},
    {ERROR_SECTOR_NOT_FOUND, "ERROR_SECTOR_NOT_FOUND", Op::openExisting, 57},
    {ERROR_READ_FAULT, "ERROR_READ_FAULT", Op::openExisting, 57},
    {ERROR_GEN_FAILURE, "ERROR_GEN_FAILURE", Op::openExisting, 57},
    {ERROR_WRITE_FAULT, "ERROR_WRITE_FAULT", Op::openExisting, 25},
    {ERROR_WRONG_DISK, "ERROR_WRONG_DISK", Op::openExisting, 72},
    // Creating the missing receive image.
    {ERROR_DISK_FULL, "ERROR_DISK_FULL", Op::createFile, 67},
    {ERROR_ACCESS_DENIED, "ERROR_ACCESS_DENIED", Op::createFile, 75},
    {ERROR_WRITE_PROTECT, "ERROR_WRITE_PROTECT", Op::createFile, 70},
    // The first write of the receive image.
    {ERROR_DISK_FULL, "ERROR_DISK_FULL", Op::writeAt, 61},
    {ERROR_HANDLE_DISK_FULL, "ERROR_HANDLE_DISK_FULL", Op::writeAt, 61},
    {ERROR_SHARING_VIOLATION, "ERROR_SHARING_VIOLATION", Op::writeAt, 70},
    {ERROR_LOCK_VIOLATION, "ERROR_LOCK_VIOLATION", Op::writeAt, 70},
    {ERROR_ACCESS_DENIED, "ERROR_ACCESS_DENIED", Op::writeAt, 75},
    {ERROR_WRITE_PROTECT, "ERROR_WRITE_PROTECT", Op::writeAt, 70},
    {ERROR_NOT_READY, "ERROR_NOT_READY", Op::writeAt, 71},
    {ERROR_BAD_UNIT, "ERROR_BAD_UNIT", Op::writeAt, 68},
    {ERROR_WRITE_FAULT, "ERROR_WRITE_FAULT", Op::writeAt, 25},
    {ERROR_WRONG_DISK, "ERROR_WRONG_DISK", Op::writeAt, 72},
    {ERROR_CRC, "ERROR_CRC", Op::writeAt, 57},
    {ERROR_GEN_FAILURE, "ERROR_GEN_FAILURE", Op::writeAt, 57},
    // The file position cannot be moved; a seek error of the disk itself is
    // a device failure.
    {ERROR_NEGATIVE_SEEK, "ERROR_NEGATIVE_SEEK", Op::writeAt, 63},
    {ERROR_SEEK_ON_DEVICE, "ERROR_SEEK_ON_DEVICE", Op::writeAt, 63},
    {ERROR_SEEK, "ERROR_SEEK", Op::writeAt, 57},
};

// A drive, a current directory and a one-line channel list, as on Windows.
void prepareRun(MemoryPlatform& os) {
  os.setCurrentDrive('C');
  os.setSeparator('\\');
  os.setCaseInsensitive(true);
  os.setCurrentDirectory('C', "WORK");
  os.addFile("C:\\WORK\\KOVETA.CHN", std::string_view("  145500    145500\r\n"));
}

TEST(Win32Errors, EachCodeStopsTheRunWithItsError) {
  for (const RunCase& c : runCases) {
    const Win32Request request = c.request == Op::createFile ? Win32Request::create
                                 : c.request == Op::writeAt  ? Win32Request::write
                                                             : Win32Request::open;
    SCOPED_TRACE(std::string(c.name) + (request == Win32Request::open     ? " on the open"
                                        : request == Win32Request::create ? " on the create"
                                                                          : " on the write"));
    MemoryPlatform os;
    prepareRun(os);
    os.injectFailure(c.request, 1, failureFromWin32Error(request, c.code), true);
    EXPECT_EQ(runProgram(os), c.runError) << os.outputText();
    EXPECT_EQ(os.openHandleCount(), 0u);
  }
}

// A write that comes back short without an error code is a full disk too.
TEST(Win32Errors, ShortWriteStopsTheRunWithDiskFull) {
  MemoryPlatform os;
  prepareRun(os);
  os.setCapacity(os.storedBytes() + 5);
  EXPECT_EQ(runProgram(os), 61) << os.outputText();
  EXPECT_EQ(os.fileText("C:\\WORK\\KOVETARX.BIN"), std::string("\x08\x03\x0A\x09\x00", 5));
}

}  // namespace
}  // namespace koveta::platform
