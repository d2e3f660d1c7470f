#include "tools/tool_files.h"

#include <array>

#include "base/ascii.h"
#include "conversion/conversion_run.h"
#include "failure/message_table.h"
#include "failure/run_error_capture.h"
#include "files/file_name.h"
#include "files/file_table.h"

namespace koveta::tools {

namespace {

// Where the converter's name of a file would be refused, nothing is opened.
constexpr CallSite nameSite{0};

std::string upperCase(std::string text) {
  for (char& c : text) c = asciiUpper(c);
  return text;
}

std::size_t directoryEnd(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\");
  if (cut != std::string::npos) return cut + 1;
  // "C:NAME" names a file in the current directory of drive C.
  return path.size() >= 2 && path[1] == ':' ? 2 : 0;
}

}  // namespace

FileChoice givenFile(const std::string& path) { return {path, path}; }

std::optional<FileChoice> converterFile(platform::Platform& platform, const std::string& fixedName,
                                        std::string& error) {
  std::string fullName;
  if (const auto stop = failure::captureRunError(
          [&] { fullName = files::resolveFileName(platform, fixedName, nameSite); })) {
    error = std::string(failure::runErrorMessage(stop->number()));
    return std::nullopt;
  }
  // The list is shown as users name it; the images under the names the
  // converter creates them with.
  const bool image = fixedName != conversion::channelListName;
  return FileChoice{image ? upperCase(fixedName) : fixedName, fullName};
}

std::optional<FileChoice> converterFileBeside(platform::Platform& platform,
                                              const FileChoice& neighbour,
                                              const std::string& fixedName, std::string& error) {
  const std::size_t end = directoryEnd(neighbour.shown);
  if (end == 0) return converterFile(platform, fixedName, error);
  const std::string name = neighbour.shown.substr(0, end) + upperCase(fixedName);
  return FileChoice{name, name};
}

std::optional<std::vector<std::uint8_t>> readWholeFile(platform::Platform& platform,
                                                       const FileChoice& file, std::string& error) {
  const platform::Outcome<platform::FileHandle> opened =
      platform.openExisting(file.path, platform::Access::readOnly);
  if (!opened.ok()) {
    error = failureText(opened.failure);
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes;
  std::array<std::uint8_t, 65536> buffer{};
  for (;;) {
    const platform::Outcome<std::size_t> got = platform.read(opened.value, buffer);
    if (!got.ok()) {
      error = failureText(got.failure);
      platform.close(opened.value);
      return std::nullopt;
    }
    if (got.value == 0) break;
    bytes.insert(bytes.end(), buffer.begin(),
                 buffer.begin() + static_cast<std::ptrdiff_t>(got.value));
  }
  platform.close(opened.value);
  return bytes;
}

std::string writeNewFile(platform::Platform& platform, const std::string& path,
                         std::span<const std::uint8_t> bytes) {
  const platform::Outcome<platform::FileHandle> existing =
      platform.openExisting(path, platform::Access::readOnly);
  if (existing.ok()) {
    platform.close(existing.value);
    return "the file exists already; it is left as it is";
  }
  if (existing.failure != platform::Failure::fileNotFound) return failureText(existing.failure);
  if (const platform::Failure created = platform.createFile(path);
      created != platform::Failure::none) {
    return failureText(created);
  }
  const platform::Outcome<platform::FileHandle> opened =
      platform.openExisting(path, platform::Access::writeOnly);
  if (!opened.ok()) return failureText(opened.failure);
  std::string problem;
  std::size_t done = 0;
  while (done < bytes.size() && problem.empty()) {
    const platform::Outcome<std::size_t> wrote =
        platform.writeAt(opened.value, static_cast<std::uint32_t>(done), bytes.subspan(done));
    if (!wrote.ok()) {
      problem = failureText(wrote.failure);
    } else if (wrote.value == 0) {
      problem = failureText(platform::Failure::noSpace);
    }
    done += wrote.value;
  }
  if (const platform::Failure closed = platform.close(opened.value);
      closed != platform::Failure::none && problem.empty()) {
    problem = failureText(closed);
  }
  return problem;
}

std::string failureText(platform::Failure failure) {
  using platform::Failure;
  switch (failure) {
    case Failure::none:
      return "no failure";
    case Failure::fileNotFound:
      return "file not found";
    case Failure::pathNotFound:
      return "directory not found";
    case Failure::sharingViolation:
      return "held by another program";
    case Failure::accessDenied:
      return "permission denied";
    case Failure::isDirectory:
      return "is a directory";
    case Failure::writeProtected:
      return "the medium is write-protected";
    case Failure::noDirectoryEntry:
      return "no room for a new directory entry";
    case Failure::noSpace:
      return "no space left on the device";
    case Failure::tooManyOpenFiles:
      return "too many open files";
    case Failure::badOffset:
      return "the file cannot be positioned";
    case Failure::deviceError:
      return "device error";
    case Failure::deviceUnavailable:
      return "device unavailable";
    case Failure::deviceFault:
      return "device fault";
    case Failure::notReady:
      return "the drive is not ready";
    case Failure::wrongMedium:
      return "wrong medium in the drive";
    default:
      break;
  }
  return "the system refused the request";
}

}  // namespace koveta::tools
