/*
 * Sends text to the system's streams, carrying the first standard output failure from out to
 * finish, which turns it into the exit status.
 */
#include "tools/tool_streams.h"

#include <cstdint>

#include "tools/tool_files.h"

namespace koveta::tools {

namespace {

platform::ConstBytes bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

void SystemStreams::out(std::string_view text) {
  if (failure_ != platform::ToolFailure::none) return;
  platform::ConstBytes rest = bytesOf(text);
  while (!rest.empty()) {
    const platform::ToolOutcome<std::size_t> wrote = files_.writeStandardOutput(rest);
    if (!wrote.ok()) {
      failure_ = wrote.failure;
      return;
    }
    // No progress counts as a full device; otherwise the loop would never end.
    if (wrote.value == 0) {
      failure_ = platform::ToolFailure::noSpace;
      return;
    }
    rest = rest.subspan(wrote.value);
  }
}

void SystemStreams::err(std::string_view text) { files_.writeStandardError(bytesOf(text)); }

int SystemStreams::finish(int status) {
  // Closing can itself reveal a failure, so the status is settled only afterwards. After a failed
  // write the close is skipped and the first cause is kept.
  if (failure_ == platform::ToolFailure::none) failure_ = files_.closeStandardOutput();
  if (failure_ == platform::ToolFailure::none) return status;
  err(toolName_ + ": standard output: " + toolFailureText(failure_) + "\n");
  return exitTrouble;
}

}  // namespace koveta::tools
