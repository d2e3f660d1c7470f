/*
 * Checks the translation of errno values into the program's Failure codes with one table. The
 * request is part of the key because one number can mean different things: ENOSPC becomes noSpace
 * for a write, noDirectoryEntry for a create and other for an open. A single loop passes the rows
 * to failureFromErrno, so a new case needs just a new row.
 */
#include "platform/posix_errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace koveta::platform {
namespace {

using R = PosixRequest;
using F = Failure;

// One expectation: this request failing with this errno must be reported as this failure.
struct Row {
  R request;
  int errorNumber;
  F failure;
};

TEST(FailureFromErrno, EveryCodeTheProgramTellsApart) {
  // EBADF on a read or write becomes accessDenied, since POSIX gives it for a descriptor not open
  // for that direction; on a close it is other. EINVAL is badOffset for a write alone. The last
  // row passes 0, no error at all, and still expects a failure.
  const std::vector<Row> rows = {
      // Opens and creates.
      {R::open, ENOENT, F::fileNotFound},
      {R::open, ENOTDIR, F::pathNotFound},
      {R::open, EACCES, F::accessDenied},
      {R::open, EPERM, F::accessDenied},
      {R::open, EISDIR, F::isDirectory},
      {R::open, ETXTBSY, F::sharingViolation},
      {R::open, EBUSY, F::sharingViolation},
      {R::open, EWOULDBLOCK, F::sharingViolation},
      {R::open, EAGAIN, F::sharingViolation},
      {R::open, EROFS, F::writeProtected},
      {R::open, EIO, F::deviceError},
      {R::open, ENXIO, F::deviceUnavailable},
      {R::open, ENODEV, F::deviceUnavailable},
      {R::open, EMFILE, F::tooManyOpenFiles},
      {R::open, ENFILE, F::tooManyOpenFiles},
      {R::open, ENAMETOOLONG, F::other},
      {R::open, ELOOP, F::other},
      {R::open, ENOSPC, F::other},
      {R::create, ENOENT, F::fileNotFound},
      {R::create, ENOTDIR, F::pathNotFound},
      {R::create, EACCES, F::accessDenied},
      {R::create, ENOSPC, F::noDirectoryEntry},
      {R::create, EDQUOT, F::noDirectoryEntry},
      {R::create, EROFS, F::writeProtected},
      {R::create, EMFILE, F::tooManyOpenFiles},
      {R::create, EISDIR, F::isDirectory},
      // Positioned writes.
      {R::write, ENOSPC, F::noSpace},
      {R::write, EDQUOT, F::noSpace},
      {R::write, EFBIG, F::noSpace},
      {R::write, EINVAL, F::badOffset},
      {R::write, EBADF, F::accessDenied},
      {R::write, EACCES, F::accessDenied},
      {R::write, EPERM, F::accessDenied},
      {R::write, EAGAIN, F::sharingViolation},
      {R::write, EIO, F::deviceError},
      {R::write, EROFS, F::writeProtected},
      {R::write, ENXIO, F::deviceUnavailable},
      {R::write, EPIPE, F::other},
      {R::write, ESPIPE, F::notPositionable},  // a pipe, a FIFO, a terminal
      // Reads.
      {R::read, EIO, F::deviceError},
      {R::read, EAGAIN, F::sharingViolation},
      {R::read, EBUSY, F::sharingViolation},
      {R::read, EBADF, F::accessDenied},
      {R::read, EISDIR, F::isDirectory},
      {R::read, EINVAL, F::other},
      {R::read, ESPIPE, F::notPositionable},
      // Closes and the current directory.
      {R::close, EIO, F::deviceError},
      {R::close, EBADF, F::other},
      {R::close, ENOSPC, F::other},
      {R::currentDirectory, ENOENT, F::other},
      {R::currentDirectory, EACCES, F::other},
      {R::currentDirectory, 0, F::other},
  };
  for (const Row& row : rows) {
    // The loop has one EXPECT for all rows, so the trace is what tells which row failed.
    SCOPED_TRACE(::testing::Message() << "request " << static_cast<int>(row.request) << ", "
                                      << std::strerror(row.errorNumber));
    EXPECT_EQ(failureFromErrno(row.request, row.errorNumber), row.failure);
  }
}

}  // namespace
}  // namespace koveta::platform
