#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/file_probe.h"
#include "platform/memory_platform.h"

namespace koveta::platform {

// The file probe of the in-memory platform: its files are regular files,
// and names can be made to stand for other kinds (a FIFO, a terminal, ...),
// for links to other names, for directories that refuse new entries and for
// a read-only file system.
class MemoryFileProbe final : public FileProbe {
 public:
  explicit MemoryFileProbe(MemoryPlatform& memory) : memory_(memory) {}

  // The name stands for a file of that kind; the platform knows nothing of it.
  void setKind(const std::string& fullName, FileKind kind) { kinds_[fullName] = kind; }
  // The name is a link to the target name (one file under two names).
  void link(const std::string& fullName, const std::string& target) { links_[fullName] = target; }
  void setUnwritableDirectory(const std::string& directory) { unwritable_.insert(directory); }
  void setReadOnlyFileSystem(bool on) { readOnly_ = on; }

  Outcome<FileFacts> probeOpen(const std::string& fullName, Access access) override;
  Failure probeCreate(const std::string& fullName) override;
  Outcome<FileHandle> openRegular(const std::string& fullName, FileFacts& facts) override;
  Outcome<std::string> directoryOf(const std::string& path) override;

 private:
  std::string target(const std::string& fullName) const;
  std::optional<FileFacts> special(const std::string& name) const;
  FileFacts regularFacts(const std::string& name) const;

  MemoryPlatform& memory_;
  std::map<std::string, FileKind> kinds_;
  std::map<std::string, std::string> links_;
  std::set<std::string> unwritable_;
  bool readOnly_ = false;
};

}  // namespace koveta::platform
