// The parts of the standard streams, the keyboard and the environment that a
// POSIX system and WASI share: the console test, the short wait, the
// environment and the platform itself. The rest is in posix_console.cpp
// (POSIX) or wasi_console.cpp (WASI).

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

bool PosixPlatform::isConsole(StandardStream stream) {
  return isatty(stream == StandardStream::input ? inputFd : outputFd) == 1;
}

void PosixPlatform::pause(std::chrono::milliseconds duration) {
  if (duration.count() <= 0) return;
  timespec remaining{};
  remaining.tv_sec = static_cast<time_t>(duration.count() / 1000);
  remaining.tv_nsec = static_cast<long>((duration.count() % 1000) * 1000000);
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

std::optional<std::string> PosixPlatform::environmentVariable(std::string_view name) {
  const std::string key(name);
  if (const char* value = std::getenv(key.c_str())) return std::string(value);
  return std::nullopt;
}

std::unique_ptr<Platform> makeSystemPlatform() { return std::make_unique<PosixPlatform>(); }

}  // namespace koveta::platform
