/*
 * Keeps files, directories, open handles, console output and environment in containers, and
 * answers the Platform requests from them. Each request first passes through enter, which counts
 * it and may pick an injected failure; the setup and inspection methods bypass that count. File
 * and directory names go through key before they are stored or looked up. A handle points straight
 * at its file's node, and stored_ must follow each change of a file's size, since writeAt works
 * out the free room from it.
 */
#include "platform/memory_platform.h"

#include <algorithm>

#include "base/ascii.h"

namespace koveta::platform {

namespace {

// Static, so the reference that fileBytes returns for a missing file stays valid after the call.
const std::vector<std::uint8_t>& emptyBytes() {
  static const std::vector<std::uint8_t> empty;
  return empty;
}

}  // namespace

MemoryPlatform::MemoryPlatform() { setCurrentDirectory(std::nullopt, "radio"); }

// Folding happens when a name is stored and when it is looked up. Entries keep the key they were
// stored under, so choose the case mode before adding names with capitals.
std::string MemoryPlatform::key(const std::string& name) const {
  if (!caseInsensitive_) return name;
  std::string folded = name;
  std::transform(folded.begin(), folded.end(), folded.begin(), asciiLower);
  return folded;
}

// Drops the separator even at the root: "/X" gives "" and "C:\X" gives "C:", the two forms isRoot
// accepts. With '\' as separator, '/' splits names as well.
std::string MemoryPlatform::parentOf(const std::string& name) const {
  std::size_t cut = name.find_last_of(separator_ == '\\' ? std::string_view("\\/") : "/");
  return cut == std::string::npos ? std::string() : name.substr(0, cut);
}

bool MemoryPlatform::isRoot(const std::string& directory) const {
  return directory.empty() || (directory.size() == 2 && directory[1] == ':');
}

void MemoryPlatform::addDirectory(const std::string& fullName) {
  std::string name = fullName;
  // Each pass shortens the name, so the loop ends: "/a/b" stores "/a/b" and "/a", then stops at
  // "".
  while (!isRoot(name)) {
    directories_.insert(key(name));
    name = parentOf(name);
  }
}

void MemoryPlatform::addFile(const std::string& fullName, std::vector<std::uint8_t> bytes,
                             FileFlags flags) {
  addDirectory(parentOf(fullName));
  // A file that is replaced keeps its node, so handles open on it stay valid and see the new
  // bytes. The old size comes off before the new one is added: 30 bytes over 100 lower stored_ by
  // 70. The capacity isn't checked here.
  Node& node = files_[key(fullName)];
  stored_ -= node.bytes.size();
  stored_ += bytes.size();
  node.bytes = std::move(bytes);
  node.flags = flags;
}

void MemoryPlatform::addFile(const std::string& fullName, std::string_view bytes, FileFlags flags) {
  addFile(fullName, std::vector<std::uint8_t>(bytes.begin(), bytes.end()), flags);
}

void MemoryPlatform::removeFile(const std::string& fullName) {
  auto found = files_.find(key(fullName));
  if (found == files_.end()) return;
  stored_ -= found->second.bytes.size();
  // Must run before the erase, which destroys the node. A handle left without a node still counts
  // as open and can be closed, but reads and writes through it fail.
  for (auto& [number, handle] : handles_) {
    if (handle.node == &found->second) handle.node = nullptr;
  }
  files_.erase(found);
}

bool MemoryPlatform::exists(const std::string& fullName) const {
  return files_.count(key(fullName)) != 0;
}

bool MemoryPlatform::directoryExists(const std::string& fullName) const {
  return isRoot(fullName) || directories_.count(key(fullName)) != 0;
}

const std::vector<std::uint8_t>& MemoryPlatform::fileBytes(const std::string& fullName) const {
  auto found = files_.find(key(fullName));
  return found == files_.end() ? emptyBytes() : found->second.bytes;
}

std::string MemoryPlatform::fileText(const std::string& fullName) const {
  const std::vector<std::uint8_t>& bytes = fileBytes(fullName);
  return std::string(bytes.begin(), bytes.end());
}

void MemoryPlatform::setFlags(const std::string& fullName, FileFlags flags) {
  auto found = files_.find(key(fullName));
  if (found != files_.end()) found->second.flags = flags;
}

std::vector<std::string> MemoryPlatform::fileNames() const {
  std::vector<std::string> names;
  names.reserve(files_.size());
  for (const auto& [name, node] : files_) names.push_back(name);
  return names;
}

void MemoryPlatform::setCurrentDirectory(std::optional<char> drive, const std::string& directory) {
  directoriesByDrive_[drive.value_or('\0')] = directory;
  std::string full = drive ? std::string{*drive, ':'} : std::string();
  // An empty directory means the root, which exists without an entry. Drive 'C' with "radio" and
  // separator '\' makes "C:\radio".
  if (!directory.empty()) addDirectory(full + separator_ + directory);
}

void MemoryPlatform::forgetCurrentDirectory(std::optional<char> drive) {
  directoriesByDrive_.erase(drive.value_or('\0'));
}

void MemoryPlatform::injectFailure(Operation operation, std::uint64_t nth, Failure failure,
                                   bool andAfter) {
  injected_.emplace(operation, Injection{nth, failure, andAfter});
}

void MemoryPlatform::setConsole(StandardStream stream, bool isConsole) {
  console_[stream == StandardStream::input ? 0 : 1] = isConsole;
}

void MemoryPlatform::setEnvironmentVariable(const std::string& name, const std::string& value) {
  environment_[name] = value;
}

void MemoryPlatform::unsetEnvironmentVariable(const std::string& name) { environment_.erase(name); }

Failure MemoryPlatform::enter(Operation operation) {
  // Counted before the injections are looked at, so a call that is made to fail counts too.
  std::uint64_t call = ++calls_[static_cast<std::size_t>(operation)];
  if (injected_.empty()) return Failure::none;
  auto [first, last] = injected_.equal_range(operation);
  // Injections for one operation are tried in the order they were added, and the first match wins.
  // One with nth 3 and andAfter hits calls 3, 4 and so on; without andAfter it hits call 3 alone.
  for (auto it = first; it != last; ++it) {
    const Injection& injection = it->second;
    if (call == injection.nth || (injection.andAfter && call > injection.nth)) {
      return injection.failure;
    }
  }
  return Failure::none;
}

Outcome<FileHandle> MemoryPlatform::openExisting(const std::string& fullName, Access access) {
  if (Failure injected = enter(Operation::openExisting); injected != Failure::none) {
    return {{}, injected};
  }
  std::string name = key(fullName);
  if (directories_.count(name) != 0) return {{}, Failure::isDirectory};
  auto found = files_.find(name);
  if (found == files_.end()) {
    // Tells a missing file in an existing directory from a missing directory, as probes and tools
    // report the two differently.
    return {{},
            directoryExists(parentOf(fullName)) ? Failure::fileNotFound : Failure::pathNotFound};
  }
  const FileFlags& flags = found->second.flags;
  if (flags.heldByOther) return {{}, Failure::sharingViolation};
  if (flags.readOnly && access != Access::readOnly) return {{}, Failure::accessDenied};
  std::uint64_t handle = nextHandle_++;
  // The pointer holds because a std::map doesn't move its nodes when others are added or erased.
  // Handle numbers only go up, so a closed number isn't given out again.
  handles_.emplace(handle, Handle{&found->second, access, 0});
  return {FileHandle{handle}, Failure::none};
}

Failure MemoryPlatform::createFile(const std::string& fullName) {
  if (Failure injected = enter(Operation::createFile); injected != Failure::none) return injected;
  std::string name = key(fullName);
  if (directories_.count(name) != 0) return Failure::accessDenied;
  if (!directoryExists(parentOf(fullName))) return Failure::pathNotFound;
  auto found = files_.find(name);
  if (found != files_.end()) {
    // Never truncates: an existing file keeps its content.
    if (found->second.flags.heldByOther) return Failure::sharingViolation;
    if (found->second.flags.readOnly) return Failure::accessDenied;
    return Failure::none;
  }
  // An empty file adds nothing to stored_, so creating one works even when the capacity is used
  // up.
  files_.emplace(name, Node{});
  return Failure::none;
}

Outcome<std::size_t> MemoryPlatform::read(FileHandle file, Bytes buffer) {
  if (Failure injected = enter(Operation::read); injected != Failure::none) return {0, injected};
  auto handle = handles_.find(file.value);
  if (handle == handles_.end()) return {0, Failure::other};
  if (handle->second.access == Access::writeOnly) return {0, Failure::accessDenied};
  if (handle->second.node == nullptr) return {0, Failure::other};
  const std::vector<std::uint8_t>& bytes = handle->second.node->bytes;
  std::size_t position = handle->second.readPosition;
  std::size_t available = position < bytes.size() ? bytes.size() - position : 0;
  // The smallest of three limits decides. With the default chunk, a 1200-byte file read into a
  // 1000-byte buffer gives 512, 512 and 176 bytes, then 0 without a failure at the end of the
  // file.
  std::size_t count = std::min({buffer.size(), readChunk_, available});
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(position), count, buffer.begin());
  handle->second.readPosition = position + count;
  return {count, Failure::none};
}

Outcome<std::size_t> MemoryPlatform::writeAt(FileHandle file, std::uint32_t offset,
                                             ConstBytes data) {
  if (Failure injected = enter(Operation::writeAt); injected != Failure::none) return {0, injected};
  auto handle = handles_.find(file.value);
  if (handle == handles_.end()) return {0, Failure::other};
  if (handle->second.access == Access::readOnly) return {0, Failure::accessDenied};
  if (handle->second.node == nullptr) return {0, Failure::other};
  Node& node = *handle->second.node;
  // Checked again at each write, so setFlags can block a file that is already open. The readOnly
  // flag is looked at only when the file is opened.
  if (node.flags.heldByOther) return {0, Failure::sharingViolation};

  std::size_t size = node.bytes.size();
  std::size_t count = data.size();
  if (capacity_) {
    // Bytes over existing content need no room; the file may grow by the
    // free room only, a gap before offset included.
    std::size_t room = *capacity_ > stored_ ? *capacity_ - stored_ : 0;
    // The furthest end the file may reach. With capacity 100, 90 bytes stored and a 40-byte file,
    // room is 10 and limit 50: 20 bytes at offset 35 are cut to 15, and at offset 45 to 5.
    std::size_t limit = size + room;
    if (offset >= limit) {
      count = 0;
    } else {
      count = std::min(count, limit - offset);
    }
  }
  // Leaves before the resize, so a write that takes nothing doesn't fill the gap before offset
  // either.
  if (count == 0) return {0, Failure::none};
  std::size_t end = static_cast<std::size_t>(offset) + count;
  if (end > size) {
    node.bytes.resize(end, 0);
    // Only growth counts; bytes written over existing content leave stored_ as it is.
    stored_ += end - size;
  }
  std::copy_n(data.begin(), count, node.bytes.data() + offset);
  return {count, Failure::none};
}

Failure MemoryPlatform::close(FileHandle file) {
  Failure injected = enter(Operation::close);
  auto handle = handles_.find(file.value);
  // For an unknown handle an injected failure goes before the general one.
  if (handle == handles_.end()) return injected != Failure::none ? injected : Failure::other;
  // A failed close releases the handle all the same.
  handles_.erase(handle);
  return injected;
}

std::optional<char> MemoryPlatform::currentDrive() {
  // Only counts the call: the result has no place for a failure, so an injected one has no effect.
  // The console and environment requests do the same.
  enter(Operation::currentDrive);
  return drive_;
}

Outcome<std::string> MemoryPlatform::currentDirectory(std::optional<char> drive) {
  if (Failure injected = enter(Operation::currentDirectory); injected != Failure::none) {
    return {{}, injected};
  }
  auto found = directoriesByDrive_.find(drive.value_or('\0'));
  if (found == directoriesByDrive_.end()) return {{}, Failure::deviceUnavailable};
  return {found->second, Failure::none};
}

bool MemoryPlatform::isConsole(StandardStream stream) {
  enter(Operation::isConsole);
  return console_[stream == StandardStream::input ? 0 : 1];
}

void MemoryPlatform::writeOutput(ConstBytes data) {
  enter(Operation::writeOutput);
  output_.insert(output_.end(), data.begin(), data.end());
}

void MemoryPlatform::pause(std::chrono::milliseconds duration) {
  enter(Operation::pause);
  // Returns at once and only records the wait. The output size places it in the output, counted
  // from the last clearOutput.
  events_.push_back({ConsoleEvent::Kind::pause, duration, output_.size()});
}

void MemoryPlatform::waitForKey() {
  enter(Operation::waitForKey);
  events_.push_back({ConsoleEvent::Kind::waitForKey, std::chrono::milliseconds(0), output_.size()});
}

std::optional<std::string> MemoryPlatform::environmentVariable(std::string_view name) {
  enter(Operation::environmentVariable);
  // The map's std::less<> lets find take the string_view without building a string.
  auto found = environment_.find(name);
  if (found == environment_.end()) return std::nullopt;
  return found->second;
}

}  // namespace koveta::platform
