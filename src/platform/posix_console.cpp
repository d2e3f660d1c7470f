// The start-up settings, the standard output and the keyboard of a POSIX
// system; the console test, the wait and the environment are in
// posix_console_common.cpp, shared with WASI.

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>

#include "platform/posix_platform.h"

namespace koveta::platform {
namespace {

constexpr int inputFd = 0;
constexpr int outputFd = 1;
constexpr int errorFd = 2;

// The signals that end the process while it waits for a key. Their handlers
// exist only during the wait, and need the terminal settings to put back; a
// handler can reach nothing but file-scope state.
constexpr int waitSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::size_t waitSignalCount = sizeof(waitSignals) / sizeof(waitSignals[0]);
termios savedTerminal{};

// Puts the terminal back, then ends the process by the signal's default action.
extern "C" void restoreTerminalAndRaise(int signalNumber) {
  const int savedErrno = errno;
  tcsetattr(inputFd, TCSANOW, &savedTerminal);
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  sigemptyset(&defaultAction.sa_mask);
  sigaction(signalNumber, &defaultAction, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signalNumber);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signalNumber);
  errno = savedErrno;
}

// Installs the restoring handlers for the wait and takes them away again.
// A signal the process was started ignoring stays ignored.
class WaitSignalGuard {
 public:
  WaitSignalGuard() {
    for (std::size_t i = 0; i < waitSignalCount; ++i) {
      struct sigaction action {};
      action.sa_handler = restoreTerminalAndRaise;
      sigemptyset(&action.sa_mask);
      for (const int other : waitSignals) sigaddset(&action.sa_mask, other);
      installed_[i] = false;
      if (sigaction(waitSignals[i], nullptr, &previous_[i]) != 0) continue;
      if (previous_[i].sa_handler == SIG_IGN) continue;
      installed_[i] = sigaction(waitSignals[i], &action, nullptr) == 0;
    }
  }
  ~WaitSignalGuard() {
    for (std::size_t i = 0; i < waitSignalCount; ++i) {
      if (installed_[i]) sigaction(waitSignals[i], &previous_[i], nullptr);
    }
  }
  WaitSignalGuard(const WaitSignalGuard&) = delete;
  WaitSignalGuard& operator=(const WaitSignalGuard&) = delete;

 private:
  struct sigaction previous_[waitSignalCount] {};
  bool installed_[waitSignalCount]{};
};

// One byte from standard input; gives up at the end of input or on an error.
void readOneByte() {
  unsigned char byte = 0;
  while (read(inputFd, &byte, 1) < 0 && errno == EINTR) {
  }
}

// Opens the null device on each of standard input, output and error that the
// process was started without. A closed descriptor would be the lowest free
// one and so the next file opened: the listing would land in an image.
// Descriptors are handed out lowest first, so each open takes the one closed.
void openClosedStandardDescriptors() {
  constexpr int standardFds[] = {inputFd, outputFd, errorFd};
  for (const int fd : standardFds) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int flags = (fd == inputFd ? O_RDONLY : O_WRONLY) | O_NOCTTY;
    int opened = -1;
    do {
      opened = open("/dev/null", flags);
    } while (opened < 0 && errno == EINTR);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

}  // namespace

PosixPlatform::PosixPlatform() {
  openClosedStandardDescriptors();
  // A closed pipe on standard output must not end the run: the write fails
  // with EPIPE instead, and that failure is ignored like any other. Likewise
  // a file-size limit must not kill the process: the image write comes back
  // short or fails with EFBIG, which is reported as "Disk full".
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

// Almost every write takes all its bytes at once: the single-write shortcut
// returns after it (a fast path, listed in docs/performance.md). What is
// left over after a short count, an interruption or a full non-blocking
// descriptor goes through writeRemainingOutput, out of line.
void PosixPlatform::writeOutput(ConstBytes data) {
  if (data.empty()) return;
  const ssize_t written = write(outputFd, data.data(), data.size());
  // A failure (-1) compares as the largest size, never equal to data.size().
  if (static_cast<std::size_t>(written) == data.size()) return;
  writeRemainingOutput(data, written);
}

void PosixPlatform::writeRemainingOutput(ConstBytes data, std::ptrdiff_t written) {
  std::size_t done = 0;
  while (true) {
    if (written > 0) {
      done += static_cast<std::size_t>(written);
      if (done >= data.size()) return;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A non-blocking descriptor inherited from the caller: wait until it
      // takes bytes again.
      pollfd ready{outputFd, POLLOUT, 0};
      if (poll(&ready, 1, -1) < 0 && errno != EINTR) return;
    } else if (written == 0 || errno != EINTR) {
      return;  // nothing taken, or a real failure: the rest is dropped silently
    }
    written = write(outputFd, data.data() + done, data.size() - done);
  }
}

void PosixPlatform::waitForKey() {
  termios current{};
  if (tcgetattr(inputFd, &current) != 0) {
    // Not a terminal: nothing to switch or discard.
    readOneByte();
    return;
  }
  savedTerminal = current;
  const WaitSignalGuard guard;
  termios raw = current;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(inputFd, TCSANOW, &raw);
  // Keys typed before the prompt, a half-typed line included, are dropped.
  tcflush(inputFd, TCIFLUSH);
  readOneByte();
  while (tcsetattr(inputFd, TCSANOW, &savedTerminal) != 0 && errno == EINTR) {
  }
}

}  // namespace koveta::platform
