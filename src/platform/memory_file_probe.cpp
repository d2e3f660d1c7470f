/*
 * Answers what a name stands for, and whether it could be opened or created, on top of a
 * MemoryPlatform. Opens and creation checks first swap a linked name for its target; opens then
 * let a marked kind win over the platform's own files.
 */
#include "platform/memory_file_probe.h"

namespace koveta::platform {

namespace {

// Keeps the separator when it comes first: "/X" gives "/", "/radio/X" gives "/radio", "X" gives
// "". So directoryOf can tell a name in the root from one without a directory.
std::string parentOf(const std::string& name, char separator) {
  const std::size_t cut = name.find_last_of(separator);
  if (cut == std::string::npos) return "";
  return cut == 0 ? name.substr(0, 1) : name.substr(0, cut);
}

}  // namespace

// Follows one step only; a link to a link stops at the second name.
std::string MemoryFileProbe::target(const std::string& fullName) const {
  const auto found = links_.find(fullName);
  return found == links_.end() ? fullName : found->second;
}

std::optional<FileFacts> MemoryFileProbe::special(const std::string& name) const {
  const auto found = kinds_.find(name);
  if (found == kinds_.end()) return std::nullopt;
  FileFacts facts;
  facts.kind = found->second;
  facts.device = 1;
  facts.inode = std::hash<std::string>{}(name);
  facts.identified = true;
  return facts;
}

FileFacts MemoryFileProbe::regularFacts(const std::string& name) const {
  FileFacts facts;
  facts.kind = FileKind::regular;
  facts.size = memory_.fileBytes(name).size();
  facts.device = 1;
  // Hashed from the name after the link step, so two linked names show the same device and inode.
  facts.inode = std::hash<std::string>{}(name);
  facts.identified = true;
  return facts;
}

Outcome<FileFacts> MemoryFileProbe::probeOpen(const std::string& fullName, Access access) {
  const std::string name = target(fullName);
  if (const std::optional<FileFacts> facts = special(name)) {
    if (facts->kind == FileKind::directory) return {{}, Failure::isDirectory};
    return {*facts, Failure::none};
  }
  const Outcome<FileHandle> opened = memory_.openExisting(name, access);
  if (!opened.ok()) return {{}, opened.failure};
  memory_.close(opened.value);
  return {regularFacts(name), Failure::none};
}

Failure MemoryFileProbe::probeCreate(const std::string& fullName) {
  const std::string directory = parentOf(target(fullName), memory_.separator());
  if (!memory_.directoryExists(directory)) return Failure::pathNotFound;
  if (readOnly_) return Failure::writeProtected;
  if (unwritable_.count(directory) != 0) return Failure::accessDenied;
  return Failure::none;
}

Outcome<FileHandle> MemoryFileProbe::openRegular(const std::string& fullName, FileFacts& facts) {
  const std::string name = target(fullName);
  if (const std::optional<FileFacts> known = special(name)) {
    // Filled in although the call fails, so the caller sees which kind was refused. A failed open
    // below leaves facts untouched.
    facts = *known;
    return {{}, facts.kind == FileKind::directory ? Failure::isDirectory : Failure::other};
  }
  const Outcome<FileHandle> opened = memory_.openExisting(name, Access::readOnly);
  if (opened.ok()) facts = regularFacts(name);
  return opened;
}

Outcome<std::string> MemoryFileProbe::directoryOf(const std::string& path) {
  const std::string directory = parentOf(path, memory_.separator());
  if (directory.empty()) return memory_.currentDirectory(memory_.currentDrive());
  const std::size_t start = directory.find(memory_.separator());
  if (start == std::string::npos) return {{}, Failure::other};
  // Drops all up to the first separator: "/radio/X" gives "radio", the form currentDirectory
  // returns too.
  return {directory.substr(start + 1), Failure::none};
}

}  // namespace koveta::platform
