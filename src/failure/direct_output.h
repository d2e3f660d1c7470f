#pragma once

#include <cstdint>
#include <string_view>

#include "platform/platform.h"

namespace koveta::failure {

// The system's direct console output: every byte its own request to standard
// output, in order, untranslated and unbuffered, so nothing is lost if the
// process ends right after.
inline void writeDirect(platform::Platform& platform, std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    platform.writeOutput(platform::ConstBytes(&byte, 1));
  }
}

inline void writeLineEnd(platform::Platform& platform) { writeDirect(platform, "\r\n"); }

}  // namespace koveta::failure
