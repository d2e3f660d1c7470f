#include "tools/tool_streams.h"

#include <cstdint>
#include <cstdio>

namespace koveta::tools {

void SystemStreams::out(std::string_view text) {
  platform_.writeOutput({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

void SystemStreams::err(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace koveta::tools
