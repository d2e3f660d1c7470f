#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace koveta::platform {

// The platform of a POSIX system (and of WASI). File requests live in
// posix_platform.cpp; the standard streams, keyboard and environment in
// posix_console_common.cpp and posix_console.cpp (wasi_console.cpp under
// WASI).
class PosixPlatform final : public Platform {
 public:
  PosixPlatform();

  Outcome<FileHandle> openExisting(const std::string& fullName, Access access) override;
  Failure createFile(const std::string& fullName) override;
  Outcome<std::size_t> read(FileHandle file, Bytes buffer) override;
  Outcome<std::size_t> writeAt(FileHandle file, std::uint32_t offset, ConstBytes data) override;
  StepsOutcome writeAtEach(FileHandle file, std::span<const WriteThenOutput> steps) override;
  Failure close(FileHandle file) override;

  std::optional<char> currentDrive() override;
  Outcome<std::string> currentDirectory(std::optional<char> drive) override;
  char separator() const override;

  bool isConsole(StandardStream stream) override;
  void writeOutput(ConstBytes data) override;
  void pause(std::chrono::milliseconds duration) override;
  void waitForKey() override;

  std::optional<std::string> environmentVariable(std::string_view name) override;

 private:
  // The rest of a write that did not take all its bytes at once.
  [[gnu::noinline]] void writeRemainingOutput(ConstBytes data, std::ptrdiff_t written);
};

namespace posix {

// A file that the system reports missing: missing itself, or its directory.
Failure notFound(const std::string& name);
// The directory entry whose name equals the last component of fullName
// ignoring ASCII case, other than that exact spelling; empty when none.
std::optional<std::string> findIgnoringCase(const std::string& fullName);

}  // namespace posix

}  // namespace koveta::platform
