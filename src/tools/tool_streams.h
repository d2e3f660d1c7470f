#pragma once

#include <string>
#include <string_view>

#include "platform/tool_files.h"

namespace koveta::tools {

// Where a tool's output goes: reports to standard output exactly as given
// (no line-end translation), messages to standard error.
class ToolStreams {
 public:
  virtual ~ToolStreams() = default;
  virtual void out(std::string_view text) = 0;
  virtual void err(std::string_view text) = 0;
  // The end of the tool's output: the exit status, which is exitTrouble
  // when standard output could not take all of it.
  virtual int finish(int status) { return status; }
};

// Both streams of the system through the tools' checked files. A write to
// standard output that fails or comes back without progress is remembered
// and stops the output; finish then closes standard output, reports the
// first failure as one line on standard error, and gives exitTrouble.
class SystemStreams final : public ToolStreams {
 public:
  SystemStreams(platform::ToolFiles& files, std::string toolName)
      : files_(files), toolName_(std::move(toolName)) {}
  void out(std::string_view text) override;
  void err(std::string_view text) override;
  int finish(int status) override;

 private:
  platform::ToolFiles& files_;
  std::string toolName_;
  platform::ToolFailure failure_ = platform::ToolFailure::none;
};

// Both streams kept as text, for tests.
class CapturedStreams final : public ToolStreams {
 public:
  void out(std::string_view text) override { output.append(text); }
  void err(std::string_view text) override { errors.append(text); }
  std::string output;
  std::string errors;
};

// Exit statuses of both tools.
inline constexpr int exitClean = 0;
inline constexpr int exitFindings = 1;
// A usage error, a file that cannot be read or written, output that cannot
// be written, memory exhausted.
inline constexpr int exitTrouble = 2;

}  // namespace koveta::tools
