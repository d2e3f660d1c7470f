#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/run_error.h"

namespace koveta::check {

// What a run of the converter on a channel list gives, run in memory: new
// images, the listing, and the error that stopped it, if any.
struct ConvertedList {
  std::vector<std::uint8_t> receiveImage;
  std::vector<std::uint8_t> transmitImage;
  std::string listing;
  std::optional<RunError> stop;
};

// The converter's own run on the in-memory platform; nothing is written
// anywhere else.
ConvertedList convertInMemory(std::span<const std::uint8_t> channelList);

}  // namespace koveta::check
