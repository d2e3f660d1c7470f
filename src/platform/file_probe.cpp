// The file probe of a POSIX system (and of WASI, which lacks file-system
// statistics): opens with O_NONBLOCK, so a FIFO or a device never blocks.
#include "platform/file_probe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef __wasi__
#include <sys/statvfs.h>
#endif

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/posix_calls.h"
#include "platform/posix_errors.h"
#include "platform/posix_platform.h"

namespace koveta::platform {

namespace {

using posix::accessFlags;
using posix::isExistingDirectory;
using posix::parentDirectory;

// A mode that matches none of the tests keeps the default kind, other, and size stays 0 for
// everything but a regular file. The descriptor is needed because the mode cannot tell a terminal
// from another character device.
FileFacts factsOf(const struct stat& status, int descriptor) {
  FileFacts facts;
  facts.device = static_cast<std::uint64_t>(status.st_dev);
  facts.inode = static_cast<std::uint64_t>(status.st_ino);
  facts.identified = true;
  if (S_ISREG(status.st_mode)) {
    facts.kind = FileKind::regular;
    facts.size = static_cast<std::uint64_t>(status.st_size);
  } else if (S_ISDIR(status.st_mode)) {
    facts.kind = FileKind::directory;
  } else if (S_ISFIFO(status.st_mode)) {
    facts.kind = FileKind::fifo;
  } else if (S_ISCHR(status.st_mode)) {
    facts.kind = ::isatty(descriptor) != 0 ? FileKind::terminal : FileKind::characterDevice;
  } else if (S_ISBLK(status.st_mode)) {
    facts.kind = FileKind::blockDevice;
  } else if (S_ISSOCK(status.st_mode)) {
    facts.kind = FileKind::socket;
  }
  return facts;
}

// One open without blocking, then its facts; the descriptor stays open.
Outcome<int> openOnce(const std::string& path, Access access, FileFacts& facts) {
  int descriptor = -1;
  do {
    // With O_NONBLOCK a FIFO opened for reading returns at once instead of waiting for a writer.
    // O_NOCTTY keeps a terminal from becoming the controlling one, and O_CLOEXEC keeps the
    // descriptor out of programs started by exec. An open interrupted by a signal is repeated.
    descriptor = ::open(path.c_str(), accessFlags(access) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) {
    Failure failure = failureFromErrno(PosixRequest::open, errno);
    if (failure == Failure::fileNotFound) failure = posix::notFound(path);
    return {-1, failure};
  }
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) {
    // errno is read before close, which may overwrite it.
    const Failure failure = failureFromErrno(PosixRequest::open, errno);
    ::close(descriptor);
    return {-1, failure};
  }
  // Reached on success only; after a failure the caller's facts are as they were.
  facts = factsOf(status, descriptor);
  return {descriptor, Failure::none};
}

// As the platform's open: the exact name, then any case of its last part.
Outcome<int> openLikePlatform(const std::string& fullName, Access access, FileFacts& facts) {
  Outcome<int> opened = openOnce(fullName, access, facts);
  // Only a missing file leads to the second lookup. A file that exists but is refused keeps its
  // failure, so another spelling does not take its place.
  if (opened.failure != Failure::fileNotFound) return opened;
  if (const std::optional<std::string> other = posix::findIgnoringCase(fullName)) {
    return openOnce(*other, access, facts);
  }
  return opened;
}

class PosixFileProbe final : public FileProbe {
 public:
  Outcome<FileFacts> probeOpen(const std::string& fullName, Access access) override {
    FileFacts facts;
    const Outcome<int> opened = openLikePlatform(fullName, access, facts);
    if (!opened.ok()) return {{}, opened.failure};
    ::close(opened.value);
    // POSIX lets a directory be opened for reading, so the open alone would not refuse it. The
    // descriptor is already closed on this path.
    if (facts.kind == FileKind::directory) return {{}, Failure::isDirectory};
    return {facts, Failure::none};
  }

  // Settles which directory would receive the new entry, following a link one step, and then tests
  // that directory. The answer holds for the moment of the call.
  Failure probeCreate(const std::string& fullName) override {
    std::string directory = parentDirectory(fullName);
    // A dangling link is created at its target.
    struct stat link {};
    // lstat describes the link itself, where stat would follow it and fail on a missing target.
    if (::lstat(fullName.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      std::array<char, PATH_MAX> target{};
      const ssize_t length = ::readlink(fullName.c_str(), target.data(), target.size() - 1);
      if (length > 0) {
        // readlink writes no terminating NUL, so the length marks the end.
        std::string to(target.data(), static_cast<std::size_t>(length));
        // A relative target counts from the link's own directory: /data/out.txt pointing to
        // new/out.txt means /data/new/out.txt.
        if (to.front() != '/') to = directory + "/" + to;
        if (!isExistingDirectory(parentDirectory(to))) return Failure::fileNotFound;
        directory = parentDirectory(to);
      }
    }
    if (!isExistingDirectory(directory)) return posix::notFound(fullName);
#ifndef __wasi__
    // A new entry needs write and search permission on the directory. AT_EACCESS tests the
    // effective user and group, as a real open does; the default would test the real ones.
    if (::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
      return failureFromErrno(PosixRequest::create, errno);
    }
    struct statvfs system {};
    // When statvfs fails, its two checks are passed over and no failure is reported.
    if (::statvfs(directory.c_str(), &system) == 0) {
      if ((system.f_flag & ST_RDONLY) != 0) return Failure::writeProtected;
      // Some file systems have no fixed number of inodes and report 0 for both counts, so a zero
      // f_favail means full only when f_files is positive.
      if (system.f_files > 0 && system.f_favail == 0) return Failure::noDirectoryEntry;
    }
#endif
    return Failure::none;
  }

  // On success the descriptor stays open inside the handle and the caller must close it; the
  // refusals close it here.
  Outcome<FileHandle> openRegular(const std::string& fullName, FileFacts& facts) override {
    const Outcome<int> opened = openLikePlatform(fullName, Access::readOnly, facts);
    if (!opened.ok()) return {{}, opened.failure};
    if (facts.kind != FileKind::regular) {
      ::close(opened.value);
      return {{}, facts.kind == FileKind::directory ? Failure::isDirectory : Failure::other};
    }
    // Reads of a regular file never block; the flag is dropped all the same.
    const int flags = ::fcntl(opened.value, F_GETFL);
    if (flags >= 0) ::fcntl(opened.value, F_SETFL, flags & ~O_NONBLOCK);
    return {FileHandle{static_cast<std::uint64_t>(opened.value)}, Failure::none};
  }

  Outcome<std::string> directoryOf(const std::string& path) override {
    const std::string directory = parentDirectory(path);
#ifdef __wasi__
    std::string absolute = directory;
    if (directory == ".") {
      std::array<char, PATH_MAX> buffer{};
      if (::getcwd(buffer.data(), buffer.size()) == nullptr) return {{}, Failure::other};
      absolute = buffer.data();
    }
#else
    // realpath allocates its result with malloc when given a null buffer, hence std::free as the
    // deleter.
    std::unique_ptr<char, void (*)(void*)> resolved(::realpath(directory.c_str(), nullptr),
                                                    std::free);
    if (!resolved) return {{}, failureFromErrno(PosixRequest::currentDirectory, errno)};
    const std::string absolute = resolved.get();
#endif
    // Makes sure that the character substr drops is the leading separator: "/home/x" gives
    // "home/x" and "/" gives "".
    if (absolute.empty() || absolute.front() != '/') return {{}, Failure::other};
    return {absolute.substr(1), Failure::none};
  }
};

}  // namespace

std::unique_ptr<FileProbe> makeSystemFileProbe() { return std::make_unique<PosixFileProbe>(); }

}  // namespace koveta::platform
