#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace koveta::platform {

// Per-file settings of the in-memory platform.
struct MemoryFileFlags {
  bool readOnly = false;     // opens for write access are denied
  bool heldByOther = false;  // opens and writes meet a sharing violation
};

// An in-memory platform for tests, fuzzers and benchmarks: files are byte
// vectors kept by full name, the console is a byte vector, and every request
// can be made to fail. Names are compared byte for byte (case-sensitive)
// unless setCaseInsensitive(true) is called.
//
// Defaults: no drive, separator '/', current directory "radio" (so names
// resolve to "/radio/NAME"), the directory "/radio" exists, no capacity limit,
// neither standard stream is the console, read chunks of at most 512 bytes.
class MemoryPlatform final : public Platform {
 public:
  // The requests that are counted and that failures can be injected into.
  enum class Operation : std::uint8_t {
    openExisting,
    createFile,
    read,
    writeAt,
    close,
    currentDrive,
    currentDirectory,
    isConsole,
    writeOutput,
    pause,
    waitForKey,
    environmentVariable,
  };
  static constexpr std::size_t operationCount = 12;

  using FileFlags = MemoryFileFlags;

  // A pause or key wait, with the number of output bytes written before it,
  // so tests can place it among the output.
  struct ConsoleEvent {
    enum class Kind : std::uint8_t { pause, waitForKey } kind;
    std::chrono::milliseconds duration{0};
    std::size_t outputBytesBefore = 0;
  };

  MemoryPlatform();

  // --- Files and directories (full names as resolveFileName builds them).
  // Adds or replaces a file; its parent directories are made as well.
  void addFile(const std::string& fullName, std::vector<std::uint8_t> bytes = {},
               FileFlags flags = {});
  void addFile(const std::string& fullName, std::string_view bytes, FileFlags flags = {});
  // Adds a directory and its parents. The root (and "X:" for a drive) always exists.
  void addDirectory(const std::string& fullName);
  void removeFile(const std::string& fullName);
  bool exists(const std::string& fullName) const;  // a file, not a directory
  bool directoryExists(const std::string& fullName) const;
  // The bytes of a file; an empty vector for a missing one.
  const std::vector<std::uint8_t>& fileBytes(const std::string& fullName) const;
  std::string fileText(const std::string& fullName) const;
  void setFlags(const std::string& fullName, FileFlags flags);
  // The names of all files, in byte order.
  std::vector<std::string> fileNames() const;
  // How many handles are open now.
  std::size_t openHandleCount() const { return handles_.size(); }

  // --- Names.
  void setCurrentDrive(std::optional<char> drive) { drive_ = drive; }
  // The current directory of a drive (none: the drive-less root), without
  // the leading separator. Makes the directory exist.
  void setCurrentDirectory(std::optional<char> drive, const std::string& directory);
  void setCurrentDirectory(const std::string& directory) { setCurrentDirectory(drive_, directory); }
  // Makes currentDirectory fail for that drive.
  void forgetCurrentDirectory(std::optional<char> drive);
  void setSeparator(char separator) { separator_ = separator; }
  void setCaseInsensitive(bool on) { caseInsensitive_ = on; }

  // --- Limits and faults.
  // Total bytes all files may hold; a write that would grow them beyond it
  // comes back short. None: unlimited.
  void setCapacity(std::optional<std::size_t> bytes) { capacity_ = bytes; }
  std::size_t storedBytes() const { return stored_; }
  // The most bytes one read request returns.
  void setReadChunk(std::size_t bytes) { readChunk_ = bytes; }
  // The nth call of the operation, counted from 1 like calls() (so from the
  // last resetCounters), fails with the failure; with andAfter, every later
  // call too.
  // For the file requests and currentDirectory.
  void injectFailure(Operation operation, std::uint64_t nth, Failure failure,
                     bool andAfter = false);
  void clearInjectedFailures() { injected_.clear(); }

  // --- Console and environment.
  void setConsole(StandardStream stream, bool isConsole);
  const std::vector<std::uint8_t>& output() const { return output_; }
  std::string outputText() const { return std::string(output_.begin(), output_.end()); }
  void clearOutput() { output_.clear(); }
  const std::vector<ConsoleEvent>& consoleEvents() const { return events_; }
  void setEnvironmentVariable(const std::string& name, const std::string& value);
  void unsetEnvironmentVariable(const std::string& name);

  // --- Counters: calls per operation since construction or the last reset.
  std::uint64_t calls(Operation operation) const {
    return calls_[static_cast<std::size_t>(operation)];
  }
  void resetCounters() { calls_.fill(0); }

  // --- Platform.
  Outcome<FileHandle> openExisting(const std::string& fullName, Access access) override;
  Failure createFile(const std::string& fullName) override;
  Outcome<std::size_t> read(FileHandle file, Bytes buffer) override;
  Outcome<std::size_t> writeAt(FileHandle file, std::uint32_t offset, ConstBytes data) override;
  Failure close(FileHandle file) override;
  std::optional<char> currentDrive() override;
  Outcome<std::string> currentDirectory(std::optional<char> drive) override;
  char separator() const override { return separator_; }
  bool isConsole(StandardStream stream) override;
  void writeOutput(ConstBytes data) override;
  void pause(std::chrono::milliseconds duration) override;
  void waitForKey() override;
  std::optional<std::string> environmentVariable(std::string_view name) override;

 private:
  struct Node {
    std::vector<std::uint8_t> bytes;
    FileFlags flags;
  };
  struct Handle {
    Node* node = nullptr;  // in files_, whose nodes stay put; none once removed
    Access access = Access::readWrite;
    std::size_t readPosition = 0;
  };
  struct Injection {
    std::uint64_t nth = 0;
    Failure failure = Failure::none;
    bool andAfter = false;
  };

  // Counts the call and gives the injected failure for it, if any.
  Failure enter(Operation operation);
  std::string key(const std::string& name) const;
  std::string parentOf(const std::string& name) const;
  bool isRoot(const std::string& directory) const;

  std::map<std::string, Node> files_;  // by key()
  std::set<std::string> directories_;  // by key()
  std::map<std::uint64_t, Handle> handles_;
  std::uint64_t nextHandle_ = 1;
  std::optional<char> drive_;
  std::map<char, std::string> directoriesByDrive_;  // '\0' for no drive
  char separator_ = '/';
  bool caseInsensitive_ = false;
  std::optional<std::size_t> capacity_;
  std::size_t readChunk_ = 512;
  std::multimap<Operation, Injection> injected_;
  std::array<std::uint64_t, operationCount> calls_{};
  std::size_t stored_ = 0;
  std::array<bool, 2> console_{false, false};
  std::vector<std::uint8_t> output_;
  std::vector<ConsoleEvent> events_;
  std::map<std::string, std::string, std::less<>> environment_;
};

}  // namespace koveta::platform
