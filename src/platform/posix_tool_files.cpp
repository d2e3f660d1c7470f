// The tools' files on a POSIX system (WebAssembly's WASI included).
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "platform/posix_calls.h"
#include "platform/posix_platform.h"
#include "platform/tool_files.h"

#ifndef __wasi__
#include <csignal>
#endif

namespace koveta::platform {
namespace {

using posix::descriptorOf;
using posix::retryInterrupted;

constexpr int outputFd = 1;
constexpr int errorFd = 2;

FileHandle handleOf(int descriptor) { return FileHandle{static_cast<std::uint64_t>(descriptor)}; }

// One table serves every request here, unlike failureFromErrno. Callers pass errno before any
// other system call can overwrite it.
ToolFailure failureOf(int errorNumber) {
  switch (errorNumber) {
    case ENOENT:
      return ToolFailure::notFound;
    case ENOTDIR:
      return ToolFailure::pathNotFound;
    case EACCES:
    case EPERM:
      return ToolFailure::accessDenied;
    case EEXIST:
      return ToolFailure::exists;
    case EISDIR:
    case ENXIO:
      return ToolFailure::notRegular;
    case EMFILE:
    case ENFILE:
      return ToolFailure::tooManyOpenFiles;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ToolFailure::noSpace;
    case EPIPE:
      return ToolFailure::brokenPipe;
    case EBADF:
      return ToolFailure::badDescriptor;
    case EIO:
      return ToolFailure::ioError;
    case EROFS:
      return ToolFailure::readOnlyMedium;
    default:
      return ToolFailure::other;
  }
}

FileKind kindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::regular;
  if (S_ISDIR(mode)) return FileKind::directory;
  if (S_ISFIFO(mode)) return FileKind::fifo;
  if (S_ISCHR(mode)) return FileKind::characterDevice;
  if (S_ISBLK(mode)) return FileKind::blockDevice;
  if (S_ISSOCK(mode)) return FileKind::socket;
  if (S_ISLNK(mode)) return FileKind::symbolicLink;
  return FileKind::other;
}

// "out/a.bin" gives "out", "/a.bin" gives "/" and a bare "a.bin" gives ".", so the result can
// always be opened as a directory name.
std::string directoryOf(const std::string& name) {
  const std::size_t cut = name.find_last_of('/');
  if (cut == std::string::npos) return ".";
  return cut == 0 ? "/" : name.substr(0, cut);
}

// Waits until a descriptor that was left non-blocking takes data again.
bool waitWritable(int descriptor) {
  // The wait has no time limit. poll also returns when the descriptor is in error; the write that
  // the caller then repeats reports the actual reason.
  pollfd request{descriptor, POLLOUT, 0};
  return retryInterrupted([&] { return ::poll(&request, 1, -1); }) >= 0;
}

// A new file reaches its name in steps: createTemporaryBeside, write until all is taken,
// syncAndClose, then publishNoReplace. To give up before syncAndClose takes discard and then
// remove, since closing leaves the temporary name in place.
class PosixToolFiles final : public ToolFiles {
 public:
  PosixToolFiles() {
#ifndef __wasi__
    // A closed standard stream would hand its number to the next file opened.
    for (int fd = 0; fd <= errorFd; ++fd) {
      // Going upwards matters: the lower numbers are already filled, so open normally returns fd
      // itself and the dup2 below is not needed.
      if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
      const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
      if (null >= 0 && null != fd) {
        ::dup2(null, fd);
        ::close(null);
      }
      // The null device accepts every write, so without this flag output that goes nowhere would
      // count as written.
      if (fd == outputFd) outputClosed_ = true;
    }
    // A broken pipe is a failed write, reported, not a silent end.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
#endif
  }

  ToolOutcome<OpenRegularFile> openRegular(const std::string& name, FileKind& kind) override {
    ToolOutcome<OpenRegularFile> opened = openOne(name, kind);
    // Only a missing name leads to the search by case; a file that exists but is refused keeps its
    // failure. The second attempt may set kind again.
    if (opened.failure != ToolFailure::notFound) return opened;
    if (const std::optional<std::string> other = posix::findIgnoringCase(name)) {
      return openOne(*other, kind);
    }
    return opened;
  }

  ToolOutcome<std::size_t> read(FileHandle file, Bytes buffer) override {
    const ssize_t count =
        retryInterrupted([&] { return ::read(descriptorOf(file), buffer.data(), buffer.size()); });
    if (count < 0) return {0, failureOf(errno)};
    return {static_cast<std::size_t>(count)};
  }

  void closeRead(FileHandle file) override { ::close(descriptorOf(file)); }

  std::optional<FileKind> kindOf(const std::string& name) override {
    struct stat status {};
    // lstat does not follow links, so a dangling link counts as present and is reported as
    // symbolicLink. An empty result covers every failure, not just a missing name.
    if (::lstat(name.c_str(), &status) != 0) return std::nullopt;
    return kindOfMode(status.st_mode);
  }

  ToolOutcome<TemporaryFile> createTemporaryBeside(const std::string& target) override {
    const std::size_t cut = target.find_last_of('/');
    // The temporary file shares the target's directory because neither a rename nor a hard link
    // can cross file systems. For "out/a.bin" the prefix is "out/.koveta-".
    const std::string prefix =
        (cut == std::string::npos ? std::string() : target.substr(0, cut + 1)) + ".koveta-";
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string name = prefix + uniqueSuffix() + ".tmp";
      // O_EXCL: a name that exists, a link included, is never opened. The
      // mode is narrowed by the umask as for every new file.
      const int descriptor = retryInterrupted([&] {
        return ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOCTTY, 0666);
      });
      if (descriptor >= 0) return {{handleOf(descriptor), name}};
      // Only a taken name is worth another suffix; any other error would meet the next attempt as
      // well.
      if (errno != EEXIST) return {{}, failureOf(errno)};
    }
    return {{}, ToolFailure::exists};
  }

  ToolOutcome<std::size_t> write(FileHandle file, ConstBytes data) override {
    return writeSome(descriptorOf(file), data);
  }

  ToolFailure syncAndClose(FileHandle file) override {
    const int descriptor = descriptorOf(file);
    ToolFailure failure = ToolFailure::none;
    // A file system or host that has nothing to sync says so; no failure.
    if (retryInterrupted([&] { return ::fsync(descriptor); }) != 0 && errno != EINVAL &&
        errno != ENOSYS && errno != ENOTSUP) {
      failure = failureOf(errno);
    }
    // The descriptor is closed even after a failed sync, and the earlier failure is the one
    // reported. EINTR is no failure here, and the close is not repeated because the number may
    // already belong to another file.
    if (::close(descriptor) != 0 && errno != EINTR && failure == ToolFailure::none) {
      failure = failureOf(errno);
    }
    return failure;
  }

  ToolFailure publishNoReplace(const std::string& temporary, const std::string& target) override {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
    // Check and rename are one step, so a target that appears meanwhile is kept and the call fails
    // with EEXIST, reported as exists.
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
      syncDirectory(target);
      return ToolFailure::none;
    }
    // File systems and kernels without the flag: the link below.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return failureOf(errno);
#endif
    // A hard link is made only where no name is, and never through a link.
    if (::link(temporary.c_str(), target.c_str()) != 0) return failureOf(errno);
    ::unlink(temporary.c_str());
    // Runs after both the link and the unlink, so that one sync covers both changes when the two
    // names share a directory.
    syncDirectory(target);
    return ToolFailure::none;
  }

  void remove(const std::string& name) override { ::unlink(name.c_str()); }
  void discard(FileHandle file) override { ::close(descriptorOf(file)); }

  ToolOutcome<std::size_t> writeStandardOutput(ConstBytes data) override {
    if (outputClosed_) return {0, ToolFailure::badDescriptor};
    // The count may be short; the caller has to send the rest.
    return writeSome(outputFd, data);
  }

  ToolFailure closeStandardOutput() override {
    // Descriptor 1 is then the null device opened by the constructor, with no output to lose.
    if (outputClosed_) return ToolFailure::none;
    // A file system may report a failed write only now.
    if (::close(outputFd) != 0 && errno != EINTR) return failureOf(errno);
    return ToolFailure::none;
  }

  void writeStandardError(ConstBytes data) override {
    std::size_t done = 0;
    while (done < data.size()) {
      const ToolOutcome<std::size_t> wrote = writeSome(errorFd, data.subspan(done));
      // A count of zero ends the loop too, which would otherwise never advance. Failures are
      // dropped, as there is no further stream to report them on.
      if (!wrote.ok() || wrote.value == 0) return;
      done += wrote.value;
    }
  }

 private:
  static ToolOutcome<OpenRegularFile> openOne(const std::string& name, FileKind& kind) {
    // O_NONBLOCK: the open of a FIFO without writer returns at once.
    const int descriptor = retryInterrupted(
        [&] { return ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY); });
    if (descriptor < 0) {
      const int error = errno;
      // Without a descriptor there is nothing to fstat, so the kind is taken from the error. For
      // other errors kind keeps the caller's value.
      if (error == EISDIR) kind = FileKind::directory;
      if (error == ENXIO) kind = FileKind::socket;
      return {{}, failureOf(error)};
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
      // Saved first, because close may change errno.
      const int error = errno;
      ::close(descriptor);
      return {{}, failureOf(error)};
    }
    // The kind comes from the open descriptor, not the name, so the file checked is the one later
    // read, even if the name is replaced in between.
    kind = kindOfMode(status.st_mode);
    if (kind != FileKind::regular) {
      ::close(descriptor);
      return {{}, ToolFailure::notRegular};
    }
    const int flags = ::fcntl(descriptor, F_GETFL);
    // The flag was needed only for the open; reads should block as usual.
    if (flags >= 0) ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    // The size is that at opening; the file may grow or shrink before it is read.
    return {{handleOf(descriptor), static_cast<std::uint64_t>(status.st_size)}};
  }

  static ToolOutcome<std::size_t> writeSome(int descriptor, ConstBytes data) {
    for (;;) {
      const ssize_t count =
          retryInterrupted([&] { return ::write(descriptor, data.data(), data.size()); });
      if (count >= 0) return {static_cast<std::size_t>(count)};
      // After a successful wait the same bytes are tried again. If the wait itself fails, errno is
      // from poll and that is what gets reported.
      if ((errno == EAGAIN || errno == EWOULDBLOCK) && waitWritable(descriptor)) continue;
      return {0, failureOf(errno)};
    }
  }

  // The new name on the device too; a failure here loses nothing written.
  static void syncDirectory(const std::string& target) {
    const int descriptor = ::open(directoryOf(target).c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return;
    ::fsync(descriptor);
    ::close(descriptor);
  }

  std::string uniqueSuffix() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // The counter rises with each call, so two calls with the same time and address still differ.
    // Uniqueness is not relied on: O_EXCL catches a clash and the next attempt follows.
    const auto mix = static_cast<unsigned long long>(now.tv_nsec) ^
                     (static_cast<unsigned long long>(now.tv_sec) << 20U) ^
                     (reinterpret_cast<std::uintptr_t>(&now) << 8U) ^ ++counter_;
    char text[24];
    // The mask keeps 48 bits, exactly 12 hexadecimal digits: 0x1A2B becomes "000000001a2b". With
    // the terminator that is 13 of the 24 characters.
    std::snprintf(text, sizeof text, "%012llx", mix & 0xFFFFFFFFFFFFULL);
    return text;
  }

  bool outputClosed_ = false;
  unsigned long long counter_ = 0;
};

}  // namespace

// Constructing the object changes the whole process, its standard descriptors and SIGPIPE, so it
// belongs before other files are opened.
std::unique_ptr<ToolFiles> makeSystemToolFiles() { return std::make_unique<PosixToolFiles>(); }

}  // namespace koveta::platform
