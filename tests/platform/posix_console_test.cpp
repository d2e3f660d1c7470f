// The POSIX console against real pipes and a real pseudo-terminal.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix_platform.h"

namespace koveta::platform {
namespace {

using namespace std::chrono_literals;

// Bounds every wait for another thread or the terminal, so a fault shows as
// a failure instead of a hang. Nothing is timed.
constexpr auto patience = 20s;

// Puts a descriptor in place of a standard one for the scope.
class Redirect {
 public:
  Redirect(int standardFd, int replacement) : fd_(standardFd), saved_(dup(standardFd)) {
    dup2(replacement, fd_);
  }
  ~Redirect() { restore(); }
  void restore() {
    if (saved_ < 0) return;
    dup2(saved_, fd_);
    close(saved_);
    saved_ = -1;
  }
  Redirect(const Redirect&) = delete;
  Redirect& operator=(const Redirect&) = delete;

 private:
  int fd_;
  int saved_;
};

// Sets the death test style for one test.
class DeathTestStyle {
 public:
  explicit DeathTestStyle(const char* style) : saved_(GTEST_FLAG_GET(death_test_style)) {
    GTEST_FLAG_SET(death_test_style, style);
  }
  ~DeathTestStyle() { GTEST_FLAG_SET(death_test_style, saved_); }
  DeathTestStyle(const DeathTestStyle&) = delete;
  DeathTestStyle& operator=(const DeathTestStyle&) = delete;

 private:
  std::string saved_;
};

std::vector<std::uint8_t> pattern(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return bytes;
}

// One writeOutput call of more than a pipe holds reaches the reader whole,
// also when the descriptor is non-blocking (short counts, then EAGAIN).
TEST(PosixConsoleOutput, EveryByteReachesAPipe) {
  for (const bool nonBlocking : {false, true}) {
    SCOPED_TRACE(nonBlocking ? "non-blocking" : "blocking");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    if (nonBlocking) fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    const auto sent = pattern(1 << 20);
    std::vector<std::uint8_t> received;
    std::thread reader([&] {
      std::uint8_t buffer[4096];
      ssize_t n;
      while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        received.insert(received.end(), buffer, buffer + n);
    });
    {
      PosixPlatform platform;
      Redirect out(STDOUT_FILENO, fds[1]);
      close(fds[1]);
      platform.writeOutput(sent);
    }  // the last write end closes here: the reader sees the end
    reader.join();
    close(fds[0]);
    EXPECT_EQ(received.size(), sent.size());
    EXPECT_TRUE(received == sent);
  }
}

// A reader that went away must not end the process; the write gives up.
TEST(PosixConsoleOutputDeathTest, ClosedPipeIsIgnored) {
#ifdef KOVETA_TEST_EMULATED
  // A user-mode emulator cannot start the test program again by itself.
  const DeathTestStyle style("fast");
#else
  const DeathTestStyle style("threadsafe");
#endif
  EXPECT_EXIT(
      {
        signal(SIGPIPE, SIG_DFL);
        PosixPlatform platform;
        int fds[2];
        if (pipe(fds) != 0) std::_Exit(2);
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        const auto bytes = pattern(100000);
        platform.writeOutput(bytes);
        platform.writeOutput(bytes);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// The platform's construction puts the null device on every standard
// descriptor the process was started without, read-only for 0 and write-only
// for 1 and 2, and leaves open ones alone. The child exits with one bit set
// for each descriptor that is not as expected.
TEST(PosixConsoleStandardDescriptorsDeathTest, ClosedOnesGetTheNullDevice) {
#ifdef KOVETA_TEST_EMULATED
  const DeathTestStyle style("fast");
#else
  const DeathTestStyle style("threadsafe");
#endif
  struct Case {
    const char* name;
    bool closed[3];
  };
  const Case cases[] = {{"input", {true, false, false}},
                        {"output", {false, true, false}},
                        {"error", {false, false, true}},
                        {"all three", {true, true, true}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          struct stat null {};
          int fds[2];
          if (stat("/dev/null", &null) != 0 || pipe(fds) != 0) std::_Exit(64);
          // The open ones are a pipe, so the null device is told apart.
          for (int fd = 0; fd < 3; ++fd) {
            if (c.closed[fd]) {
              close(fd);
            } else {
              dup2(fd == 0 ? fds[0] : fds[1], fd);
            }
          }
          if (fds[0] > 2) close(fds[0]);
          if (fds[1] > 2) close(fds[1]);
          { PosixPlatform platform; }
          int wrong = 0;
          for (int fd = 0; fd < 3; ++fd) {
            struct stat status {};
            const int flags = fcntl(fd, F_GETFL);
            const bool isNull = fstat(fd, &status) == 0 && S_ISCHR(status.st_mode) &&
                                status.st_rdev == null.st_rdev;
            const int wantedAccess = fd == 0 ? O_RDONLY : O_WRONLY;
            const bool ok = c.closed[fd]
                                ? isNull && flags != -1 && (flags & O_ACCMODE) == wantedAccess
                                : flags != -1 && S_ISFIFO(status.st_mode);
            if (!ok) wrong |= 1 << fd;
          }
          std::_Exit(wrong);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

TEST(PosixConsoleEnvironment, PresentEmptyAndMissingAreTold) {
  PosixPlatform platform;
  setenv("KOVETA_CONSOLE_TEST", "  a value ", 1);
  EXPECT_EQ(platform.environmentVariable("KOVETA_CONSOLE_TEST"), "  a value ");
  setenv("KOVETA_CONSOLE_TEST", "", 1);
  EXPECT_EQ(platform.environmentVariable("KOVETA_CONSOLE_TEST"), "");
  unsetenv("KOVETA_CONSOLE_TEST");
  EXPECT_EQ(platform.environmentVariable("KOVETA_CONSOLE_TEST"), std::nullopt);
}

// A pseudo-terminal: the slave side stands in for the user's terminal, the
// master side types and reads the screen.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const char* name = ptsname(master_);
    if (name != nullptr) slave_ = open(name, O_RDWR | O_NOCTTY);
  }
  ~PseudoTerminal() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool ok() const { return slave_ >= 0; }
  int slave() const { return slave_; }
  void type(std::string_view keys) const {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  // What the terminal shows until now, waiting up to a bound for at least
  // `atLeast` bytes.
  std::string screen(std::size_t atLeast) const {
    std::string shown;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd ready{master_, POLLIN, 0};
      const int wait = shown.size() >= atLeast ? 50 : 100;
      if (poll(&ready, 1, wait) <= 0) {
        if (shown.size() >= atLeast) break;
        continue;
      }
      char buffer[256];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      shown.append(buffer, static_cast<std::size_t>(n));
    }
    return shown;
  }
  termios modes() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }
  int pendingInput() const {
    int count = -1;
    ioctl(slave_, FIONREAD, &count);
    return count;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};

// Waits (bounded) until the terminal is switched to non-canonical mode and
// its pending input is gone.
bool waitUntilRawAndFlushed(const PseudoTerminal& terminal) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (std::chrono::steady_clock::now() < deadline) {
    if ((terminal.modes().c_lflag & ICANON) == 0 && terminal.pendingInput() == 0) return true;
    std::this_thread::sleep_for(1ms);
  }
  return false;
}

TEST(PosixConsoleTerminal, StandardStreamsOnATerminalAreTheConsole) {
  PseudoTerminal terminal;
  ASSERT_TRUE(terminal.ok());
  PosixPlatform platform;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const int devNull = open("/dev/null", O_RDWR);
  bool inputOnTerminal, outputOnPipe, inputOnNull, outputOnTerminal;
  {
    Redirect in(STDIN_FILENO, terminal.slave());
    Redirect out(STDOUT_FILENO, fds[1]);
    inputOnTerminal = platform.isConsole(StandardStream::input);
    outputOnPipe = platform.isConsole(StandardStream::output);
  }
  {
    Redirect in(STDIN_FILENO, devNull);
    Redirect out(STDOUT_FILENO, terminal.slave());
    inputOnNull = platform.isConsole(StandardStream::input);
    outputOnTerminal = platform.isConsole(StandardStream::output);
  }
  close(devNull);
  close(fds[0]);
  close(fds[1]);
  EXPECT_TRUE(inputOnTerminal);
  EXPECT_FALSE(outputOnPipe);
  EXPECT_FALSE(inputOnNull);
  EXPECT_TRUE(outputOnTerminal);
}

// Keys typed before the wait are dropped, the key is read without echo, and
// the terminal's modes and the signal dispositions are as before.
TEST(PosixConsoleTerminal, WaitForKeyDiscardsEarlierKeysAndRestoresTheTerminal) {
  PseudoTerminal terminal;
  ASSERT_TRUE(terminal.ok());
  const termios before = terminal.modes();
  ASSERT_NE(before.c_lflag & ICANON, 0u);
  ASSERT_NE(before.c_lflag & ECHO, 0u);
  terminal.type("abc");
  // The echo shows the line discipline has taken the keys.
  ASSERT_EQ(terminal.screen(3), "abc");

  PosixPlatform platform;
  std::atomic<bool> keySent{false};
  std::thread user([&] {
    if (!waitUntilRawAndFlushed(terminal)) return;
    keySent = true;
    terminal.type("k");
  });
  {
    Redirect in(STDIN_FILENO, terminal.slave());
    platform.waitForKey();
  }
  user.join();
  EXPECT_TRUE(keySent) << "the earlier keys were not discarded";
  EXPECT_EQ(terminal.screen(0), "") << "the key was echoed";
  const termios after = terminal.modes();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
  EXPECT_EQ(after.c_cc[VTIME], before.c_cc[VTIME]);
  struct sigaction action {};
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    sigaction(signalNumber, nullptr, &action);
    EXPECT_EQ(action.sa_handler, SIG_DFL) << signalNumber;
  }
}

// The child of the death test: waits for a key on the terminal while
// another thread sends the signal once the wait has begun.
[[noreturn]] void waitForKeyUntilSignalled(const PseudoTerminal& terminal, int signalNumber) {
  rlimit noCore{};
  setrlimit(RLIMIT_CORE, &noCore);
  dup2(terminal.slave(), STDIN_FILENO);
  std::thread user([&terminal, signalNumber] {
    if (waitUntilRawAndFlushed(terminal)) kill(getpid(), signalNumber);
  });
  user.detach();
  PosixPlatform platform;
  platform.waitForKey();
  std::_Exit(3);
}

// A signal that ends the process while it waits still leaves the terminal
// as it found it, and the process ends by that signal.
class WaitInterrupted : public ::testing::TestWithParam<int> {};

TEST_P(WaitInterrupted, RestoresTheTerminalAndEndsByTheSignal) {
  const DeathTestStyle style("fast");  // the child must share the terminal
  const int signalNumber = GetParam();
  PseudoTerminal terminal;
  ASSERT_TRUE(terminal.ok());
  const termios before = terminal.modes();
  EXPECT_EXIT(waitForKeyUntilSignalled(terminal, signalNumber),
              ::testing::KilledBySignal(signalNumber), "");
  const termios after = terminal.modes();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_NE(after.c_lflag & ICANON, 0u);
  EXPECT_NE(after.c_lflag & ECHO, 0u);
}

INSTANTIATE_TEST_SUITE_P(Signals, WaitInterrupted,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT),
                         [](const ::testing::TestParamInfo<int>& param) {
                           switch (param.param) {
                             case SIGINT:
                               return std::string("SIGINT");
                             case SIGTERM:
                               return std::string("SIGTERM");
                             case SIGHUP:
                               return std::string("SIGHUP");
                             default:
                               return std::string("SIGQUIT");
                           }
                         });

TEST(PosixConsolePause, ReturnsAfterAShortPause) {
  PosixPlatform platform;
  const auto start = std::chrono::steady_clock::now();
  platform.pause(20ms);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
  platform.pause(0ms);
}

}  // namespace
}  // namespace koveta::platform
