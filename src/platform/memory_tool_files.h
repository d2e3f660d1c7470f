#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/memory_platform.h"
#include "platform/tool_files.h"

namespace koveta::platform {

// The tools' files in memory, for tests: the files are those of a
// MemoryPlatform (its capacity limits what a write may add), other kinds of
// file are names marked as such, and standard output is a byte vector that
// can run out of room or fail.
class MemoryToolFiles final : public ToolFiles {
 public:
  enum class Operation : std::uint8_t { openRegular, read, createTemporary, write, sync, publish };

  explicit MemoryToolFiles(MemoryPlatform& files) : files_(files) {}

  // The name stands for a FIFO, a device, a directory, ...: refused at the open.
  void setKind(const std::string& name, FileKind kind) { kinds_[name] = kind; }
  // The nth call of the operation (from 1) fails with the failure.
  void injectFailure(Operation operation, std::uint64_t nth, ToolFailure failure);
  // Standard output takes this many bytes, then every write fails with the
  // failure; none: no limit.
  void limitStandardOutput(std::optional<std::size_t> bytes, ToolFailure failure) {
    outputLimit_ = bytes;
    outputFailure_ = failure;
  }
  void failCloseOfStandardOutput(ToolFailure failure) { closeFailure_ = failure; }

  std::string outputText() const { return {output_.begin(), output_.end()}; }
  std::string errorText() const { return {errors_.begin(), errors_.end()}; }
  bool outputClosed() const { return outputClosed_; }

  ToolOutcome<OpenRegularFile> openRegular(const std::string& name, FileKind& kind) override;
  ToolOutcome<std::size_t> read(FileHandle file, Bytes buffer) override;
  void closeRead(FileHandle file) override { files_.close(file); }
  std::optional<FileKind> kindOf(const std::string& name) override;
  ToolOutcome<TemporaryFile> createTemporaryBeside(const std::string& target) override;
  ToolOutcome<std::size_t> write(FileHandle file, ConstBytes data) override;
  ToolFailure syncAndClose(FileHandle file) override;
  ToolFailure publishNoReplace(const std::string& temporary, const std::string& target) override;
  void remove(const std::string& name) override { files_.removeFile(name); }
  void discard(FileHandle file) override { files_.close(file); }
  ToolOutcome<std::size_t> writeStandardOutput(ConstBytes data) override;
  ToolFailure closeStandardOutput() override;
  void writeStandardError(ConstBytes data) override;

 private:
  ToolFailure enter(Operation operation);

  MemoryPlatform& files_;
  std::map<std::string, FileKind> kinds_;
  std::multimap<Operation, std::pair<std::uint64_t, ToolFailure>> injected_;
  std::map<Operation, std::uint64_t> calls_;
  std::map<std::uint64_t, std::uint32_t> writePositions_;
  std::uint64_t temporaries_ = 0;
  std::optional<std::size_t> outputLimit_;
  ToolFailure outputFailure_ = ToolFailure::noSpace;
  ToolFailure closeFailure_ = ToolFailure::none;
  bool outputClosed_ = false;
  std::vector<std::uint8_t> output_;
  std::vector<std::uint8_t> errors_;
};

}  // namespace koveta::platform
