#include "files/file_name.h"

#include <array>
#include <optional>
#include <string_view>

#include "base/ascii.h"

namespace koveta::files {

namespace {

constexpr std::size_t maxFullNameLength = 129;

// "KYBD:" and the like name character devices, not files.
bool isDeviceName(const Text& name) {
  static constexpr std::array<std::string_view, 9> devices = {
      "KYBD", "SCRN", "CONS", "COM1", "COM2", "LPT1", "LPT2", "LPT3", "PIPE"};
  if (name.size() < 5 || name[4] != ':') return false;
  for (std::string_view device : devices) {
    bool same = true;
    for (std::size_t i = 0; i < 4; ++i) same = same && asciiUpper(name[i]) == device[i];
    if (same) return true;
  }
  return false;
}

bool isForbidden(unsigned char c) {
  return c < 0x20 ||
         std::string_view("*?\"+,:;<=>[]|").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

Text resolveFileName(platform::Platform& platform, const Text& name, CallSite site) {
  if (name.empty()) raiseRunError(error::badFileNameOrNumber, site);
  // The devices have no files behind them, and no open of this program
  // names one; such a name is refused as a bad file name.
  if (isDeviceName(name)) raiseRunError(error::badFileName, site);

  std::string_view rest = name;
  std::optional<char> drive;
  if (rest.size() >= 2 && rest[1] == ':') {
    // A drive where names have none cannot be reached.
    if (!platform.currentDrive()) raiseRunError(error::deviceUnavailable, site);
    drive = asciiUpper(rest[0]);
    rest.remove_prefix(2);
  } else {
    drive = platform.currentDrive();
  }

  Text fullName;
  if (drive) fullName = {*drive, ':'};
  if (rest.empty() || (rest.front() != '\\' && rest.front() != '/')) {
    platform::Outcome<std::string> directory = platform.currentDirectory(drive);
    if (!directory.ok()) raiseRunError(error::deviceUnavailable, site);
    fullName += platform.separator();
    if (!directory.value.empty()) {
      fullName += directory.value;
      fullName += platform.separator();
    }
  }
  for (char c : rest) {
    if (isForbidden(static_cast<unsigned char>(c))) raiseRunError(error::badFileName, site);
    fullName += asciiUpper(c);
  }
  if (fullName.size() > maxFullNameLength) raiseRunError(error::badFileName, site);
  return fullName;
}

}  // namespace koveta::files
