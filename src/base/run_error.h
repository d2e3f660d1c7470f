#pragma once

#include <cstdint>
#include <cstdlib>
#include <exception>

namespace koveta {

// Run-time error numbers. The number selects the message of the report and
// becomes the exit status; it is never shown.
namespace error {
inline constexpr std::uint8_t illegalFunctionCall = 5;
inline constexpr std::uint8_t overflow = 6;
inline constexpr std::uint8_t outOfMemory = 7;
inline constexpr std::uint8_t divisionByZero = 11;
inline constexpr std::uint8_t typeMismatch = 13;
inline constexpr std::uint8_t outOfStringSpace = 14;
inline constexpr std::uint8_t deviceFault = 25;
inline constexpr std::uint8_t badFileNameOrNumber = 52;
inline constexpr std::uint8_t fileNotFound = 53;
inline constexpr std::uint8_t badFileMode = 54;
inline constexpr std::uint8_t fileAlreadyOpen = 55;
inline constexpr std::uint8_t deviceIoError = 57;
inline constexpr std::uint8_t diskFull = 61;
inline constexpr std::uint8_t inputPastEndOfFile = 62;
inline constexpr std::uint8_t badRecordNumber = 63;
inline constexpr std::uint8_t badFileName = 64;
inline constexpr std::uint8_t tooManyFiles = 67;
inline constexpr std::uint8_t deviceUnavailable = 68;
inline constexpr std::uint8_t permissionDenied = 70;
inline constexpr std::uint8_t diskNotReady = 71;
inline constexpr std::uint8_t diskMediaError = 72;
inline constexpr std::uint8_t pathFileAccessError = 75;
inline constexpr std::uint8_t pathNotFound = 76;
}  // namespace error

// The step of the conversion run at which a failure happened: the offset
// part of the report's location. Each call site of the run that can fail has
// its own fixed code.
struct CallSite {
  std::uint16_t offset = 0;
  friend bool operator==(CallSite, CallSite) = default;
};

// The error stop. Thrown at the point of failure and caught only by the
// program entry, which reports it, closes all files and ends the process.
class RunError : public std::exception {
 public:
  RunError(std::uint8_t number, CallSite site) : number_(number), site_(site) {}
  std::uint8_t number() const { return number_; }
  CallSite site() const { return site_; }
  const char* what() const noexcept override { return "run-time error"; }

 private:
  std::uint8_t number_;
  CallSite site_;
};

// Whether the error stop unwinds to the program entry: a build with C++
// exceptions. The WebAssembly build has none (its C++ runtime is built
// without them), so there the stop cannot unwind.
#if defined(__cpp_exceptions)
#define KOVETA_RUN_ERROR_UNWINDS 1
#else
#define KOVETA_RUN_ERROR_UNWINDS 0
#endif

#if KOVETA_RUN_ERROR_UNWINDS

[[noreturn]] inline void raiseRunError(std::uint8_t number, CallSite site) {
  throw RunError(number, site);
}

#else

// Without unwinding, the program entry installs a stop for the duration of
// the run, and raiseRunError calls it in place of the throw. The entry's stop
// reports, closes all files and ends the process with the error number: the
// same bytes and exit status as the unwinding stop, only nothing returns. A
// stop never returns; the one installed is the only global state, and only in
// this build.
using RunErrorStop = void (*)(void* context, const RunError& error);

namespace detail {
struct InstalledStop {
  RunErrorStop stop = nullptr;
  void* context = nullptr;
};
inline InstalledStop installedStop;
}  // namespace detail

// Installs a stop until the end of its scope, then puts back the one before.
class RunErrorStopScope {
 public:
  RunErrorStopScope(RunErrorStop stop, void* context) : previous_(detail::installedStop) {
    detail::installedStop = {stop, context};
  }
  ~RunErrorStopScope() { detail::installedStop = previous_; }
  RunErrorStopScope(const RunErrorStopScope&) = delete;
  RunErrorStopScope& operator=(const RunErrorStopScope&) = delete;

 private:
  detail::InstalledStop previous_;
};

[[noreturn]] inline void raiseRunError(std::uint8_t number, CallSite site) {
  const detail::InstalledStop installed = detail::installedStop;
  if (installed.stop != nullptr) installed.stop(installed.context, RunError(number, site));
  // No stop installed, or one that returned: a fault of the program itself.
  std::abort();
}

#endif

}  // namespace koveta
