#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/file_kind.h"
#include "platform/platform.h"

// The operating-system requests of koveta-check and koveta-decode, apart from
// the converter's: their output is checked (a failed write is an error, not
// ignored as the converter's console output is), they read and write only
// regular files, and a file they write appears whole or not at all.
namespace koveta::platform {

// Why a request of the tools failed.
enum class ToolFailure : std::uint8_t {
  none,
  notFound,      // the file does not exist
  pathNotFound,  // a directory of the path does not exist
  accessDenied,
  exists,      // the name is taken: nothing is replaced
  notRegular,  // a directory, FIFO, device or socket
  tooManyOpenFiles,
  noSpace,        // no room left on the device (or the quota, or the size limit)
  brokenPipe,     // the reader of the pipe has gone
  badDescriptor,  // the stream is closed or not open for writing
  ioError,        // the device reported an error
  readOnlyMedium,
  other,
};

// What a name stands for.
template <class T>
struct ToolOutcome {
  T value{};
  ToolFailure failure = ToolFailure::none;
  bool ok() const { return failure == ToolFailure::none; }
};

// A file open for reading, with its size at the open.
struct OpenRegularFile {
  FileHandle handle;
  std::uint64_t size = 0;
};

// A new file being written under a temporary name.
struct TemporaryFile {
  FileHandle handle;
  std::string name;
};

class ToolFiles {
 public:
  virtual ~ToolFiles() = default;

  // Opens an existing regular file for reading. Anything else is refused
  // with notRegular and its kind, without waiting (a FIFO without a writer
  // does not block the open). The name is looked up as the converter's
  // platform looks it up (any case of the last component where cases count).
  virtual ToolOutcome<OpenRegularFile> openRegular(const std::string& name, FileKind& kind) = 0;
  // One read request; 0 bytes at the end.
  virtual ToolOutcome<std::size_t> read(FileHandle file, Bytes buffer) = 0;
  virtual void closeRead(FileHandle file) = 0;

  // What the name stands for, a final symbolic link not followed; empty
  // when nothing has the name.
  virtual std::optional<FileKind> kindOf(const std::string& name) = 0;

  // Creates a new empty file beside target (in its directory) under a free
  // name, with the mode ordinary new files get.
  virtual ToolOutcome<TemporaryFile> createTemporaryBeside(const std::string& target) = 0;
  // One write request; the count may come back short.
  virtual ToolOutcome<std::size_t> write(FileHandle file, ConstBytes data) = 0;
  // Puts the data on the device and closes the file.
  virtual ToolFailure syncAndClose(FileHandle file) = 0;
  // Gives the temporary file the target's name, only if nothing has that
  // name: the check is made by the request itself, no link is followed and
  // nothing is ever replaced (exists).
  virtual ToolFailure publishNoReplace(const std::string& temporary, const std::string& target) = 0;
  // Removes a file; failures are not reported (the caller is failing already).
  virtual void remove(const std::string& name) = 0;
  // Closes a file whose content no longer matters.
  virtual void discard(FileHandle file) = 0;

  // One write request to standard output; the count may come back short.
  virtual ToolOutcome<std::size_t> writeStandardOutput(ConstBytes data) = 0;
  // The end of standard output: a failure that shows only at its close.
  virtual ToolFailure closeStandardOutput() = 0;
  // Writes a message to standard error; failures are ignored (there is no
  // other place to report them).
  virtual void writeStandardError(ConstBytes data) = 0;
};

// The tools' files on the operating system the program was built for. Made
// once by a tool's entry before anything is opened: standard streams that
// are closed at the start are held by the null device (so no file opened
// later takes their number and is written as standard output; a write to a
// closed standard output still fails, as badDescriptor), and the signal of a
// broken pipe is ignored, so a write to a pipe without reader fails with
// brokenPipe instead of ending the process.
std::unique_ptr<ToolFiles> makeSystemToolFiles();

}  // namespace koveta::platform
