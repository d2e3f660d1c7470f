#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace koveta::platform {

// Why a request to the operating system failed, in the categories the
// program tells apart. Each implementation sorts its own error codes into
// these; the callers turn them into run-time errors.
enum class Failure : std::uint8_t {
  none,
  fileNotFound,       // the file itself does not exist
  pathNotFound,       // a directory of the path does not exist
  sharingViolation,   // another program holds the file or a lock on it
  accessDenied,       // refused for another reason (modes, rights)
  isDirectory,        // the name is a directory: refused in every access mode
  writeProtected,     // the medium is read-only
  noDirectoryEntry,   // a create found no room for a new directory entry
  noSpace,            // a write found no room for the data
  tooManyOpenFiles,   // no free file handle
  badOffset,          // the file position cannot be moved there
  notPositionable,    // the file has no position at all (a pipe, a terminal)
  deviceError,        // data error, seek error, read fault, general failure
  deviceUnavailable,  // the unit addressed does not exist
  deviceFault,        // write fault
  notReady,           // the drive is not ready
  wrongMedium,        // the drive does not accept the medium
  other,
};

// The result of a request: a value, or why there is none.
template <class T>
struct Outcome {
  T value{};
  Failure failure = Failure::none;
  bool ok() const { return failure == Failure::none; }
};

// An open file, as the implementation numbers it; opaque to its callers.
struct FileHandle {
  std::uint64_t value = 0;
  friend bool operator==(FileHandle, FileHandle) = default;
};

enum class Access : std::uint8_t { readWrite, writeOnly, readOnly };
enum class StandardStream : std::uint8_t { input, output };

using ConstBytes = std::span<const std::uint8_t>;
using Bytes = std::span<std::uint8_t>;

// One positioned write and the output that follows it (writeAtEach). Plain
// pointers and sizes, so that an array of steps is built without being
// cleared first.
struct WriteThenOutput {
  std::uint32_t offset;
  const std::uint8_t* data;
  std::size_t dataSize;
  const std::uint8_t* output;
  std::size_t outputSize;

  ConstBytes dataBytes() const { return {data, dataSize}; }
  ConstBytes outputBytes() const { return {output, outputSize}; }
};

// Where writeAtEach stopped: the index of the first write that did not
// write all its bytes, with that write's outcome; the number of steps when
// every write did.
struct StepsOutcome {
  std::size_t stopped = 0;
  Outcome<std::size_t> written;
};

// Everything the program asks of the operating system. Abstract so that the
// whole program, failures included, can run against an in-memory double.
class Platform {
 public:
  virtual ~Platform() = default;

  // --- Files. Names are full names as the file-name rules build them.
  // Opens an existing file; never creates or truncates it. A directory is
  // refused with isDirectory.
  virtual Outcome<FileHandle> openExisting(const std::string& fullName, Access access) = 0;
  // Creates a new empty file with ordinary attributes and closes it again.
  virtual Failure createFile(const std::string& fullName) = 0;
  // One read request of up to buffer.size() bytes; 0 bytes at the end.
  virtual Outcome<std::size_t> read(FileHandle file, Bytes buffer) = 0;
  // One positioned write request at offset (counted from 0); the count may
  // come back short.
  virtual Outcome<std::size_t> writeAt(FileHandle file, std::uint32_t offset, ConstBytes data) = 0;
  // The steps in order, each as writeAt(file, step.offset, step.data) and,
  // when that wrote all of step.data, writeOutput(step.output): the same
  // requests in the same order as those calls, in one call, so that a
  // record's interleaved image and listing writes cost one dispatch. Stops
  // before the output of the first write that did not write all its bytes.
  virtual StepsOutcome writeAtEach(FileHandle file, std::span<const WriteThenOutput> steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const Outcome<std::size_t> written = writeAt(file, steps[i].offset, steps[i].dataBytes());
      if (!written.ok() || written.value != steps[i].dataSize) return {i, written};
      writeOutput(steps[i].outputBytes());
    }
    return {steps.size(), {}};
  }
  virtual Failure close(FileHandle file) = 0;

  // --- Names.
  // The current drive letter, upper case; none where names have no drives.
  virtual std::optional<char> currentDrive() = 0;
  // The current directory of the drive (none: the only root), without the
  // leading separator: "" for the root, "WORK" for C:\WORK, "srv/radio" for
  // /srv/radio.
  virtual Outcome<std::string> currentDirectory(std::optional<char> drive) = 0;
  // The separator the full names use: '/' or '\\'.
  virtual char separator() const = 0;

  // --- Standard streams and keyboard.
  // True when the stream is the interactive console (a terminal).
  virtual bool isConsole(StandardStream stream) = 0;
  // Hands the bytes to standard output before returning: continues after
  // interruptions and short counts until all are out or a real error occurs;
  // failures are ignored.
  virtual void writeOutput(ConstBytes data) = 0;
  // A short wait that does not spin.
  virtual void pause(std::chrono::milliseconds duration) = 0;
  // Discards pending keystrokes, then waits for one key and reads it
  // without echo; the console settings are as before afterwards.
  virtual void waitForKey() = 0;

  // --- Environment.
  virtual std::optional<std::string> environmentVariable(std::string_view name) = 0;
};

// The platform of the operating system the program was built for.
std::unique_ptr<Platform> makeSystemPlatform();

}  // namespace koveta::platform
