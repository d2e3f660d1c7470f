// The file side of the POSIX platform: open, create, read, positioned write,
// close and the current directory.
#include "platform/posix_platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "base/ascii.h"
#include "platform/posix_calls.h"
#include "platform/posix_errors.h"

namespace koveta::platform {

namespace {

using posix::accessFlags;
using posix::descriptorOf;
using posix::isExistingDirectory;
using posix::parentDirectory;
using posix::retryInterrupted;

bool equalIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

}  // namespace

namespace posix {

Failure notFound(const std::string& name) {
  return isExistingDirectory(parentDirectory(name)) ? Failure::fileNotFound : Failure::pathNotFound;
}

std::optional<std::string> findIgnoringCase(const std::string& fullName) {
  std::size_t cut = fullName.find_last_of('/');
  std::string directory = parentDirectory(fullName);
  std::string wanted = cut == std::string::npos ? fullName : fullName.substr(cut + 1);
  if (wanted.empty()) return std::nullopt;
  std::string lower = wanted;
  for (char& c : lower) c = asciiLower(c);

  std::unique_ptr<DIR, int (*)(DIR*)> stream(::opendir(directory.c_str()), ::closedir);
  if (!stream) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = ::readdir(stream.get())) {
    std::string candidate = entry->d_name;
    // The exact spelling was tried already: a dangling link, if present.
    if (candidate == wanted || !equalIgnoringCase(candidate, wanted)) continue;
    if (candidate == lower) {
      best = candidate;
      break;
    }
    if (!best || candidate < *best) best = candidate;
  }
  if (!best) return std::nullopt;
  return fullName.substr(0, cut == std::string::npos ? 0 : cut + 1) + *best;
}

}  // namespace posix

namespace {

// One open attempt; a directory is refused even where the system allows it.
Outcome<FileHandle> openPath(const std::string& path, Access access) {
  int descriptor = retryInterrupted(
      [&] { return ::open(path.c_str(), accessFlags(access) | O_CLOEXEC | O_NOCTTY); });
  if (descriptor < 0) {
    int error = errno;
    Failure failure = failureFromErrno(PosixRequest::open, error);
    if (failure == Failure::fileNotFound) failure = posix::notFound(path);
    return {{}, failure};
  }
  struct stat status {};
  Failure failure = Failure::none;
  if (::fstat(descriptor, &status) != 0) {
    failure = failureFromErrno(PosixRequest::open, errno);
  } else if (S_ISDIR(status.st_mode)) {
    failure = Failure::isDirectory;
  }
  if (failure != Failure::none) {
    ::close(descriptor);
    return {{}, failure};
  }
  return {FileHandle{static_cast<std::uint64_t>(descriptor)}, Failure::none};
}

}  // namespace

Outcome<FileHandle> PosixPlatform::openExisting(const std::string& fullName, Access access) {
  Outcome<FileHandle> opened = openPath(fullName, access);
  if (opened.failure != Failure::fileNotFound) return opened;
  if (std::optional<std::string> other = posix::findIgnoringCase(fullName)) {
    return openPath(*other, access);
  }
  return opened;
}

Failure PosixPlatform::createFile(const std::string& fullName) {
  // No O_TRUNC: should the file exist after all, it keeps its content.
  int descriptor = retryInterrupted(
      [&] { return ::open(fullName.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC | O_NOCTTY, 0666); });
  if (descriptor < 0) {
    Failure failure = failureFromErrno(PosixRequest::create, errno);
    return failure == Failure::fileNotFound ? posix::notFound(fullName) : failure;
  }
  return close(FileHandle{static_cast<std::uint64_t>(descriptor)});
}

Outcome<std::size_t> PosixPlatform::read(FileHandle file, Bytes buffer) {
  ssize_t count =
      retryInterrupted([&] { return ::read(descriptorOf(file), buffer.data(), buffer.size()); });
  if (count < 0) return {0, failureFromErrno(PosixRequest::read, errno)};
  return {static_cast<std::size_t>(count), Failure::none};
}

Outcome<std::size_t> PosixPlatform::writeAt(FileHandle file, std::uint32_t offset,
                                            ConstBytes data) {
  // One positioned write request; a short count is the caller's to judge.
  ssize_t count = retryInterrupted([&] {
    return ::pwrite(descriptorOf(file), data.data(), data.size(), static_cast<off_t>(offset));
  });
  if (count < 0) return {0, failureFromErrno(PosixRequest::write, errno)};
  return {static_cast<std::size_t>(count), Failure::none};
}

// The requests of writeAt and writeOutput, step by step, with the calls
// made directly: the loop holds the descriptor and the steps in registers.
StepsOutcome PosixPlatform::writeAtEach(FileHandle file, std::span<const WriteThenOutput> steps) {
  const int descriptor = descriptorOf(file);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const WriteThenOutput& step = steps[i];
    const ssize_t count = retryInterrupted([&] {
      return ::pwrite(descriptor, step.data, step.dataSize, static_cast<off_t>(step.offset));
    });
    if (count < 0) return {i, {0, failureFromErrno(PosixRequest::write, errno)}};
    if (static_cast<std::size_t>(count) != step.dataSize) {
      return {i, {static_cast<std::size_t>(count), Failure::none}};
    }
    PosixPlatform::writeOutput(step.outputBytes());
  }
  return {steps.size(), {}};
}

Failure PosixPlatform::close(FileHandle file) {
  // Never repeated: the descriptor is released even when close reports EINTR.
  if (::close(descriptorOf(file)) == 0 || errno == EINTR) return Failure::none;
  return failureFromErrno(PosixRequest::close, errno);
}

std::optional<char> PosixPlatform::currentDrive() { return std::nullopt; }

Outcome<std::string> PosixPlatform::currentDirectory(std::optional<char> drive) {
  if (drive) return {{}, Failure::deviceUnavailable};
  std::vector<char> buffer(256);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) break;
    if (errno != ERANGE) return {{}, failureFromErrno(PosixRequest::currentDirectory, errno)};
    buffer.resize(buffer.size() * 2);
  }
  std::string directory = buffer.data();
  // Anything but an absolute path (an unreachable directory) is no answer.
  if (directory.empty() || directory.front() != '/') return {{}, Failure::other};
  return {directory.substr(1), Failure::none};
}

char PosixPlatform::separator() const { return '/'; }

}  // namespace koveta::platform
