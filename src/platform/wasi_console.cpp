// The standard output and the keyboard under WASI. The files are POSIX's
// (posix_platform.cpp over wasi-libc), and so are the console test, the
// wait and the environment (posix_console_common.cpp); WASI has no signals
// and no terminal settings, so the key wait reads one byte as it comes and
// there is nothing to restore.

#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "platform/posix_platform.h"

namespace koveta::platform {
namespace {

constexpr int inputFd = 0;
constexpr int outputFd = 1;

}  // namespace

PosixPlatform::PosixPlatform() = default;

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

void PosixPlatform::waitForKey() {
  unsigned char byte = 0;
  while (::read(inputFd, &byte, 1) < 0 && errno == EINTR) {
  }
}

}  // namespace koveta::platform
