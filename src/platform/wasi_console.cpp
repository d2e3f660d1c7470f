// The standard streams, the keyboard and the environment under WASI. The
// files are POSIX's (posix_platform.cpp over wasi-libc); WASI has no
// signals and no terminal settings, so the key wait reads one byte as it
// comes and there is nothing to restore.

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "platform/posix_platform.h"

namespace koveta::platform {
namespace {

constexpr int inputFd = 0;
constexpr int outputFd = 1;

}  // namespace

PosixPlatform::PosixPlatform() = default;

bool PosixPlatform::isConsole(StandardStream stream) {
  return isatty(stream == StandardStream::input ? inputFd : outputFd) == 1;
}

void PosixPlatform::writeOutput(ConstBytes data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t written = ::write(outputFd, data.data() + done, data.size() - done);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return;  // a real failure: the rest is dropped silently
  }
}

void PosixPlatform::pause(std::chrono::milliseconds duration) {
  if (duration.count() <= 0) return;
  timespec remaining{};
  remaining.tv_sec = static_cast<time_t>(duration.count() / 1000);
  remaining.tv_nsec = static_cast<long>((duration.count() % 1000) * 1000000);
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

void PosixPlatform::waitForKey() {
  unsigned char byte = 0;
  while (::read(inputFd, &byte, 1) < 0 && errno == EINTR) {
  }
}

std::optional<std::string> PosixPlatform::environmentVariable(std::string_view name) {
  const std::string key(name);
  if (const char* value = std::getenv(key.c_str())) return std::string(value);
  return std::nullopt;
}

std::unique_ptr<Platform> makeSystemPlatform() { return std::make_unique<PosixPlatform>(); }

}  // namespace koveta::platform
