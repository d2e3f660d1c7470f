#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace koveta::platform {

// The platform of Windows, through the Win32 API alone: files in binary mode
// shared for reading and writing with no lock, standard output written with
// WriteFile (no CR LF translation), the console input API for the key wait.
// Names are the program's 8-bit text, taken as the ANSI code page.
class Win32Platform final : public Platform {
 public:
  // Device failures come back as error codes instead of asking the user.
  Win32Platform();
  ~Win32Platform() override;
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;

  Outcome<FileHandle> openExisting(const std::string& fullName, Access access) override;
  Failure createFile(const std::string& fullName) override;
  Outcome<std::size_t> read(FileHandle file, Bytes buffer) override;
  Outcome<std::size_t> writeAt(FileHandle file, std::uint32_t offset, ConstBytes data) override;
  Failure close(FileHandle file) override;

  std::optional<char> currentDrive() override;
  Outcome<std::string> currentDirectory(std::optional<char> drive) override;
  char separator() const override { return '\\'; }

  bool isConsole(StandardStream stream) override;
  void writeOutput(ConstBytes data) override;
  void pause(std::chrono::milliseconds duration) override;
  void waitForKey() override;

  std::optional<std::string> environmentVariable(std::string_view name) override;

 private:
  unsigned previousErrorMode_ = 0;
  // The open handles of pipes and character devices, found at the open: a
  // write there cannot be positioned. Kept so a write costs no extra request.
  std::vector<std::uint64_t> unpositionable_;
};

namespace win32 {

// The drive letter, in upper case, of an absolute path "x:\..." (also in the
// "\\?\x:\..." form); none for a UNC path "\\server\share\...".
std::optional<char> driveOfPath(std::wstring_view path);

// What follows the root of an absolute path, without a trailing backslash:
// "WORK" for C:\WORK, "" for C:\. A UNC path keeps all but its first
// backslash ("\server\share\dir"), so that the one separator the name rules
// put before the directory makes it whole again. None for a relative path.
std::optional<std::wstring> directoryAfterRoot(std::wstring_view path);

// The program's 8-bit text as a wide name and back, through the ANSI code
// page; none when the text cannot be converted without loss.
std::optional<std::wstring> wideFromAnsi(std::string_view text);
std::optional<std::string> ansiFromWide(std::wstring_view text);

}  // namespace win32

}  // namespace koveta::platform
