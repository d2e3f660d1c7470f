/*
 * Settles which file a tool means, reads files whole into memory and writes new files by way of a
 * temporary one. A FileChoice comes from a given path, from the converter's own name lookup or
 * from the directory of another choice, and both readers open its path, never its shown name. One
 * reader goes through Platform without a size limit, the other through ToolFiles with one. A
 * failed request comes back as text: lookups and readers return nullopt and set error, the writers
 * return the reason itself, and no state is kept between calls.
 */
#include "tools/tool_files.h"

#include <algorithm>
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

// Gives the length of the directory part, its separator included, so that substr(0, end) can be
// joined with a name directly: "data/old.bin" gives 5, "C:NAME" gives 2 and a bare name gives 0.
// Both slashes count as separators, whatever the platform's own is.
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
  // A name that cannot be resolved raises a run error, which is caught here and turned into its
  // message, so the tool can report it and go on. fullName is set only when nothing was raised.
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
  // Works on the shown name, because a choice made by converterFile shows a bare name and so leads
  // back to the same lookup. Beside "data/old.bin", "kovetarx.bin" becomes "data/KOVETARX.BIN";
  // this branch asks the platform nothing and leaves error alone.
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
    // A read may return less than the buffer holds, so only a count of zero ends the loop, and
    // just the got.value bytes that arrived are appended. An empty file gives an empty vector,
    // which differs from the nullopt of a failure.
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

std::optional<std::vector<std::uint8_t>> readRegularFile(platform::ToolFiles& files,
                                                         const FileChoice& file,
                                                         std::uint64_t limit, std::string& error) {
  platform::FileKind kind = platform::FileKind::regular;
  const platform::ToolOutcome<platform::OpenRegularFile> opened =
      files.openRegular(file.path, kind);
  if (!opened.ok()) {
    // kind is passed to openRegular so that a refusal can name what was found instead of a regular
    // file; it is looked at for notRegular only.
    error = opened.failure == platform::ToolFailure::notRegular
                ? std::string(platform::kindText(kind)) +
                      ", not a regular file; only regular files are read"
                : toolFailureText(opened.failure);
    return std::nullopt;
  }
  // Ends the read for good: it closes the handle as well as setting error, so the caller has to
  // return its result at once.
  const auto tooLong = [&] {
    error = "longer than " + std::to_string(limit) +
            " bytes, the longest image the converter can write; it is not read";
    files.closeRead(opened.value.handle);
    return std::nullopt;
  };
  // Refuses by the size at the open, before any memory is taken for the contents. A file of
  // exactly limit bytes passes.
  if (opened.value.size > limit) return tooLong();
  // The size at the open, plus one byte to see a file that has grown since.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(opened.value.size) + 1);
  std::size_t filled = 0;
  for (;;) {
    // Keeps the span given to read from being empty, so that a count of zero can only mean the end
    // of the file. The buffer doubles up to limit + 1 bytes: with a limit of 100 and 30 bytes at
    // the open it goes 31, 62, 101, and once all 101 are filled the file is too long.
    if (filled == bytes.size()) {
      if (bytes.size() > limit) return tooLong();
      bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size() * 2, limit + 1)));
    }
    const platform::ToolOutcome<std::size_t> got =
        files.read(opened.value.handle, platform::Bytes(bytes).subspan(filled));
    if (!got.ok()) {
      error = toolFailureText(got.failure);
      files.closeRead(opened.value.handle);
      return std::nullopt;
    }
    if (got.value == 0) break;
    filled += got.value;
  }
  files.closeRead(opened.value.handle);
  if (filled > limit) return tooLong();
  // Cuts off the spare room behind the last byte read, at least the one extra byte of the first
  // allocation.
  bytes.resize(filled);
  return bytes;
}

std::string writeWholeNewFile(platform::ToolFiles& files, const std::string& path,
                              std::span<const std::uint8_t> bytes) {
  // Hands all the bytes over as one piece. The result of write can be ignored, since the other
  // overload remembers a failure itself.
  return writeWholeNewFile(files, path, [&](const PieceWriter& write) { write(bytes); });
}

std::string writeWholeNewFile(platform::ToolFiles& files, const std::string& path,
                              const std::function<void(const PieceWriter&)>& produce) {
  using platform::FileKind;
  using platform::ToolFailure;
  // Early and plain words for a name that is taken; the publishing request
  // below is what guarantees that nothing is replaced.
  if (const std::optional<FileKind> kind = files.kindOf(path)) {
    if (*kind == FileKind::regular) return "the file exists already; it is left as it is";
    if (*kind == FileKind::symbolicLink) {
      return "a symbolic link; the list is written only to a new file, never through a link";
    }
    return std::string(platform::kindText(*kind)) +
           ", not a regular file; the list is written only to a new file";
  }
  const platform::ToolOutcome<platform::TemporaryFile> temporary =
      files.createTemporaryBeside(path);
  if (!temporary.ok()) return toolFailureText(temporary.failure);
  // Removes the temporary file by name, so its handle must be done with first. A name taken since
  // the check above gets the same words as one found taken there.
  const auto giveUp = [&](ToolFailure failure) {
    files.remove(temporary.value.name);
    return failure == ToolFailure::exists
               ? std::string("the file exists already; it is left as it is")
               : toolFailureText(failure);
  };
  ToolFailure failed = ToolFailure::none;
  // A piece may need several writes: if 4 of 10 bytes are taken, the other 6 are offered again.
  // The first failure stays in failed, so later pieces write nothing and return false even if
  // produce carries on.
  produce([&](std::span<const std::uint8_t> rest) {
    while (failed == ToolFailure::none && !rest.empty()) {
      const platform::ToolOutcome<std::size_t> wrote = files.write(temporary.value.handle, rest);
      if (!wrote.ok() || wrote.value == 0) {
        // A write that succeeds without taking a byte would repeat forever, so it counts as a full
        // device.
        failed = wrote.ok() ? ToolFailure::noSpace : wrote.failure;
      } else {
        rest = rest.subspan(wrote.value);
      }
    }
    return failed == ToolFailure::none;
  });
  if (failed != ToolFailure::none) {
    files.discard(temporary.value.handle);
    return giveUp(failed);
  }
  // The contents are synced before the file gets its final name, so that name never stands for
  // data still to be written.
  if (const ToolFailure synced = files.syncAndClose(temporary.value.handle);
      synced != ToolFailure::none) {
    return giveUp(synced);
  }
  if (const ToolFailure published = files.publishNoReplace(temporary.value.name, path);
      published != ToolFailure::none) {
    return giveUp(published);
  }
  return {};
}

std::string failureText(platform::Failure failure) {
  using platform::Failure;
  // Values without a case of their own, such as Failure::other, get the general words at the end.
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

namespace koveta::tools {

std::string toolFailureText(platform::ToolFailure failure) {
  using platform::ToolFailure;
  // Each value is listed and there is no default label, so a compiler that warns of unhandled
  // enumerators can point out a new one here.
  switch (failure) {
    case ToolFailure::none:
      return "no failure";
    case ToolFailure::notFound:
      return "file not found";
    case ToolFailure::pathNotFound:
      return "directory not found";
    case ToolFailure::accessDenied:
      return "permission denied";
    case ToolFailure::exists:
      return "the file exists already";
    case ToolFailure::notRegular:
      return "not a regular file";
    case ToolFailure::tooManyOpenFiles:
      return "too many open files";
    case ToolFailure::noSpace:
      return "no space left on the device";
    case ToolFailure::brokenPipe:
      return "broken pipe: the reading end is closed";
    case ToolFailure::badDescriptor:
      return "not open for writing (closed)";
    case ToolFailure::ioError:
      return "input/output error";
    case ToolFailure::readOnlyMedium:
      return "read-only file system";
    case ToolFailure::other:
      break;
  }
  return "the system refused the request";
}

}  // namespace koveta::tools
