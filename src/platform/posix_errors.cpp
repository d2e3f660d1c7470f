/*
 * Sorts an errno value in two passes. The first switch takes the codes that mean the same for
 * every request; what it leaves goes to a second switch that first picks the request and then the
 * code. Nothing is stored or looked up, so the result rests on the two arguments alone, and the
 * callers must read errno before another call changes it.
 */
#include "platform/posix_errors.h"

#include <cerrno>

namespace koveta::platform {

Failure failureFromErrno(PosixRequest request, int errorNumber) {
  // Codes whose meaning does not depend on the request.
  switch (errorNumber) {
    // Zero still yields a failure, so a caller that got here because a call failed never receives
    // Failure::none.
    case 0:
      return Failure::other;
    case EIO:
      return Failure::deviceError;
    case ENXIO:
    case ENODEV:
      return Failure::deviceUnavailable;
    case EROFS:
      return Failure::writeProtected;
    case ESPIPE:
      return Failure::notPositionable;
    case ETXTBSY:
    case EBUSY:
    // Where both names have one value, a second case label would not compile, hence the guard
    // around EAGAIN.
    case EWOULDBLOCK:
#if EAGAIN != EWOULDBLOCK
    case EAGAIN:
#endif
      return Failure::sharingViolation;
    default:
      break;
  }
  switch (request) {
    case PosixRequest::open:
    case PosixRequest::create:
      switch (errorNumber) {
        case ENOENT:
          return Failure::fileNotFound;
        case ENOTDIR:
          return Failure::pathNotFound;
        case EACCES:
        case EPERM:
          return Failure::accessDenied;
        case EISDIR:
          return Failure::isDirectory;
        case EMFILE:
        case ENFILE:
          return Failure::tooManyOpenFiles;
        case ENOSPC:
        case EDQUOT:
          return request == PosixRequest::create ? Failure::noDirectoryEntry : Failure::other;
        default:
          return Failure::other;
      }
    case PosixRequest::write:
      switch (errorNumber) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
          return Failure::noSpace;
        // pwrite gives EINVAL for a negative offset, which an offset above 2147483647 turns into
        // where off_t has 32 bits.
        case EINVAL:
          return Failure::badOffset;
        case EACCES:
        case EPERM:
        case EBADF:  // a handle open for reading only
          return Failure::accessDenied;
        case EISDIR:
          return Failure::isDirectory;
        default:
          return Failure::other;
      }
    case PosixRequest::read:
      switch (errorNumber) {
        case EACCES:
        case EPERM:
        case EBADF:  // a handle open for writing only
          return Failure::accessDenied;
        case EISDIR:
          return Failure::isDirectory;
        default:
          return Failure::other;
      }
    case PosixRequest::close:
    case PosixRequest::currentDirectory:
      return Failure::other;
  }
  return Failure::other;
}

}  // namespace koveta::platform
