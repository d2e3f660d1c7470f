#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace koveta::tools {

// Where a tool's output goes: reports to standard output exactly as given
// (no line-end translation), messages to standard error.
class ToolStreams {
 public:
  virtual ~ToolStreams() = default;
  virtual void out(std::string_view text) = 0;
  virtual void err(std::string_view text) = 0;
};

// Standard output through the platform, standard error through the C library.
class SystemStreams final : public ToolStreams {
 public:
  explicit SystemStreams(platform::Platform& platform) : platform_(platform) {}
  void out(std::string_view text) override;
  void err(std::string_view text) override;

 private:
  platform::Platform& platform_;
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
inline constexpr int exitTrouble = 2;  // a usage error, a file that cannot be read

}  // namespace koveta::tools
