#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_kind.h"
#include "platform/platform.h"

namespace koveta::platform {

// What a name stands for once opened.
// The facts of an opened file. device and inode (the volume serial number
// and file index on Windows) name the file itself, whatever name led to it.
struct FileFacts {
  FileKind kind = FileKind::other;
  std::uint64_t size = 0;  // regular files only
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool identified = false;  // device and inode are known
};

inline bool sameFile(const FileFacts& a, const FileFacts& b) {
  return a.identified && b.identified && a.device == b.device && a.inode == b.inode;
}

// Looks at files without changing anything and without ever blocking: the
// check of a channel list asks it what the converter's opens would meet.
// Names are the same full names the platform it goes with opens; the
// handles of openRegular are that platform's, for its read and close.
class FileProbe {
 public:
  virtual ~FileProbe() = default;

  // Opens the existing file with the access, as Platform::openExisting does
  // (the same lookup of the name, the same failures), but without blocking
  // on a FIFO or a device; tells what was opened and closes it again. A
  // directory is refused with isDirectory.
  virtual Outcome<FileFacts> probeOpen(const std::string& fullName, Access access) = 0;
  // The failure Platform::createFile would meet on a missing file, told
  // without creating it: a missing directory, a directory that refuses a new
  // entry, a read-only file system, a file system without free entries.
  virtual Failure probeCreate(const std::string& fullName) = 0;
  // Opens the file for reading when it is a regular file; anything else is
  // refused at once with Failure::other and its kind in facts, and nothing
  // blocks.
  virtual Outcome<FileHandle> openRegular(const std::string& fullName, FileFacts& facts) = 0;
  // The absolute directory the file lies in, as the current directory would
  // be reported by a program started there (links resolved, without the
  // leading separator, "" for the root); a failure when it cannot be found.
  virtual Outcome<std::string> directoryOf(const std::string& path) = 0;
};

// The probe of the operating system the program was built for; its handles
// go with makeSystemPlatform's platform.
std::unique_ptr<FileProbe> makeSystemFileProbe();

}  // namespace koveta::platform
