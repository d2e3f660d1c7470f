/*
 * Carries out the tools' file requests on a MemoryPlatform and turns its failures into ToolFailure
 * values. Output is written to a temporary file made by createTemporaryBeside, filled by write,
 * closed by syncAndClose and then moved to its final name by publishNoReplace. The platform writes
 * at explicit offsets, so the position of each temporary file is kept here, by handle number.
 * Standard output and standard error are plain byte vectors apart from those files.
 */
#include "platform/memory_tool_files.h"

#include <algorithm>

namespace koveta::platform {

namespace {

// Several failures share one result, so the exact cause can't be recovered from it. A directory
// becomes notRegular, the answer openRegular gives for one itself.
ToolFailure toolFailureOf(Failure failure) {
  switch (failure) {
    case Failure::none:
      return ToolFailure::none;
    case Failure::fileNotFound:
      return ToolFailure::notFound;
    case Failure::pathNotFound:
      return ToolFailure::pathNotFound;
    case Failure::accessDenied:
    case Failure::sharingViolation:
      return ToolFailure::accessDenied;
    case Failure::isDirectory:
      return ToolFailure::notRegular;
    case Failure::noSpace:
    case Failure::noDirectoryEntry:
      return ToolFailure::noSpace;
    case Failure::writeProtected:
      return ToolFailure::readOnlyMedium;
    case Failure::deviceError:
      return ToolFailure::ioError;
    default:
      return ToolFailure::other;
  }
}

}  // namespace

void MemoryToolFiles::injectFailure(Operation operation, std::uint64_t nth, ToolFailure failure) {
  injected_.emplace(operation, std::make_pair(nth, failure));
}

// Counts apart from the platform's own counters. A request stopped here doesn't reach the
// platform, so the two counts can differ.
ToolFailure MemoryToolFiles::enter(Operation operation) {
  const std::uint64_t call = ++calls_[operation];
  auto [first, last] = injected_.equal_range(operation);
  for (auto it = first; it != last; ++it) {
    if (it->second.first == call) return it->second.second;
  }
  return ToolFailure::none;
}

ToolOutcome<OpenRegularFile> MemoryToolFiles::openRegular(const std::string& name, FileKind& kind) {
  if (const ToolFailure injected = enter(Operation::openRegular); injected != ToolFailure::none) {
    return {{}, injected};
  }
  // Marks come first, so a marked name hides a file or directory stored under it. In both
  // notRegular cases here kind is set, to tell the caller what was found.
  if (auto special = kinds_.find(name); special != kinds_.end()) {
    kind = special->second;
    return {{}, ToolFailure::notRegular};
  }
  if (files_.directoryExists(name)) {
    kind = FileKind::directory;
    return {{}, ToolFailure::notRegular};
  }
  const Outcome<FileHandle> opened = files_.openExisting(name, Access::readOnly);
  if (!opened.ok()) return {{}, toolFailureOf(opened.failure)};
  kind = FileKind::regular;
  return {{opened.value, files_.fileBytes(name).size()}};
}

ToolOutcome<std::size_t> MemoryToolFiles::read(FileHandle file, Bytes buffer) {
  if (const ToolFailure injected = enter(Operation::read); injected != ToolFailure::none) {
    return {0, injected};
  }
  const Outcome<std::size_t> got = files_.read(file, buffer);
  return {got.value, toolFailureOf(got.failure)};
}

// Looks in the same order as openRegular but opens nothing and counts nothing. An empty result
// means the name is free, which publishNoReplace relies on.
std::optional<FileKind> MemoryToolFiles::kindOf(const std::string& name) {
  if (auto special = kinds_.find(name); special != kinds_.end()) return special->second;
  if (files_.exists(name)) return FileKind::regular;
  if (files_.directoryExists(name)) return FileKind::directory;
  return std::nullopt;
}

ToolOutcome<TemporaryFile> MemoryToolFiles::createTemporaryBeside(const std::string& target) {
  if (const ToolFailure injected = enter(Operation::createTemporary);
      injected != ToolFailure::none) {
    return {{}, injected};
  }
  const std::size_t cut = target.find_last_of(files_.separator());
  const std::string directory = cut == std::string::npos ? std::string() : target.substr(0, cut);
  // The first one for "/radio/OUT" is "/radio/.koveta-1.tmp". The number goes up even if a later
  // step fails, so the next attempt gets another name.
  const std::string name =
      directory + files_.separator() + ".koveta-" + std::to_string(++temporaries_) + ".tmp";
  // Needed because createFile accepts an existing file and keeps its content.
  if (files_.exists(name)) return {{}, ToolFailure::exists};
  if (const Failure created = files_.createFile(name); created != Failure::none) {
    return {{}, toolFailureOf(created)};
  }
  const Outcome<FileHandle> opened = files_.openExisting(name, Access::writeOnly);
  if (!opened.ok()) return {{}, toolFailureOf(opened.failure)};
  writePositions_[opened.value.value] = 0;
  return {{opened.value, name}};
}

ToolOutcome<std::size_t> MemoryToolFiles::write(FileHandle file, ConstBytes data) {
  if (const ToolFailure injected = enter(Operation::write); injected != ToolFailure::none) {
    return {0, injected};
  }
  std::uint32_t& position = writePositions_[file.value];
  const Outcome<std::size_t> wrote = files_.writeAt(file, position, data);
  if (!wrote.ok()) return {0, toolFailureOf(wrote.failure)};
  // The in-memory disk is full when a write takes nothing.
  if (wrote.value == 0 && !data.empty()) return {0, ToolFailure::noSpace};
  // Moves on by what was taken, not by what was offered. With 10 bytes free, a write of 25 returns
  // 10, and the next write of the other 15 gives noSpace.
  position += static_cast<std::uint32_t>(wrote.value);
  return {wrote.value};
}

// An injected sync failure still closes the handle; the file itself stays until it is removed or
// published.
ToolFailure MemoryToolFiles::syncAndClose(FileHandle file) {
  writePositions_.erase(file.value);
  const ToolFailure injected = enter(Operation::sync);
  files_.close(file);
  return injected;
}

ToolFailure MemoryToolFiles::publishNoReplace(const std::string& temporary,
                                              const std::string& target) {
  if (const ToolFailure injected = enter(Operation::publish); injected != ToolFailure::none) {
    return injected;
  }
  // Marked names and directories count as taken too, not only files.
  if (kindOf(target)) return ToolFailure::exists;
  // A copy, since fileBytes gives a reference into the node that removeFile destroys.
  std::vector<std::uint8_t> bytes = files_.fileBytes(temporary);
  files_.removeFile(temporary);
  files_.addFile(target, std::move(bytes));
  return ToolFailure::none;
}

ToolOutcome<std::size_t> MemoryToolFiles::writeStandardOutput(ConstBytes data) {
  if (outputClosed_) return {0, ToolFailure::badDescriptor};
  std::size_t count = data.size();
  if (outputLimit_) {
    const std::size_t room = *outputLimit_ > output_.size() ? *outputLimit_ - output_.size() : 0;
    // With a limit of 10 and 8 bytes held, a write of 5 takes 2 and the next one fails. An empty
    // write still succeeds when there is no room.
    if (room == 0 && count != 0) return {0, outputFailure_};
    count = std::min(count, room);
  }
  output_.insert(output_.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(count));
  return {count};
}

ToolFailure MemoryToolFiles::closeStandardOutput() {
  // Closed even when a failure is returned, so later writes get badDescriptor; the bytes collected
  // so far stay readable.
  outputClosed_ = true;
  return closeFailure_;
}

void MemoryToolFiles::writeStandardError(ConstBytes data) {
  errors_.insert(errors_.end(), data.begin(), data.end());
}

}  // namespace koveta::platform
