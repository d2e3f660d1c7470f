/*
 * Sorts Win32 error codes into the platform's failure categories with one switch that keeps no
 * state and makes no system call. The caller passes the code it got from GetLastError and the kind
 * of request that failed; the request changes the answer only for a full disk or an exceeded
 * quota. Codes without a case of their own become other.
 */
#include "platform/win32_errors.h"

#include <windows.h>

namespace koveta::platform {
namespace {

// Not in every SDK's headers.
constexpr std::uint32_t errorDiskQuotaExceeded = 1295;

}  // namespace

Failure failureFromWin32Error(Win32Request request, std::uint32_t errorCode) {
  switch (errorCode) {
    case ERROR_FILE_NOT_FOUND:
      return Failure::fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return Failure::pathNotFound;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return Failure::sharingViolation;
    // The code alone cannot tell a directory from a forbidden file, so the open paths look at the
    // name afterwards and may turn this into isDirectory.
    case ERROR_ACCESS_DENIED:
      return Failure::accessDenied;
    case ERROR_TOO_MANY_OPEN_FILES:
      return Failure::tooManyOpenFiles;
    case ERROR_CANNOT_MAKE:
      return Failure::noDirectoryEntry;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case errorDiskQuotaExceeded:
      // An empty new file needs nothing but its directory entry.
      if (request == Win32Request::create) return Failure::noDirectoryEntry;
      // The same ERROR_DISK_FULL is noSpace for a write but other for a close.
      if (request == Win32Request::write) return Failure::noSpace;
      return Failure::other;
    case ERROR_NEGATIVE_SEEK:
    case ERROR_SEEK_ON_DEVICE:
      return Failure::notPositionable;

    // Failures of the device itself: write-protected medium, missing unit,
    // drive not ready, wrong medium, write fault, any other device failure.
    case ERROR_WRITE_PROTECT:
      return Failure::writeProtected;
    case ERROR_BAD_UNIT:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_INVALID_DRIVE:
    case ERROR_DEVICE_NOT_CONNECTED:
      return Failure::deviceUnavailable;
    case ERROR_NOT_READY:
    case ERROR_NO_MEDIA_IN_DRIVE:
      return Failure::notReady;
    case ERROR_NOT_DOS_DISK:
    case ERROR_WRONG_DISK:
    case ERROR_UNRECOGNIZED_VOLUME:
      return Failure::wrongMedium;
    case ERROR_WRITE_FAULT:
      return Failure::deviceFault;
    case ERROR_BAD_COMMAND:
    case ERROR_CRC:
    case ERROR_BAD_LENGTH:
    case ERROR_SEEK:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_OUT_OF_PAPER:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
      return Failure::deviceError;
    // ERROR_FILE_EXISTS, from a create whose name is taken, also ends here.
    default:
      return Failure::other;
  }
}

}  // namespace koveta::platform
