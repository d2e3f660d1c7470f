#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/run_error.h"
#include "platform/platform.h"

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

// What a run writes, for a list read as a stream from the handle of the
// platform: the images' lengths and how many writes reached each, and their
// bytes only when asked for; the listing is not kept.
struct StreamedRun {
  std::array<std::size_t, 2> lengths{};  // receive, transmit
  std::array<std::size_t, 2> writes{};
  std::vector<std::uint8_t> receiveImage;  // with keepImages
  std::vector<std::uint8_t> transmitImage;
  std::optional<RunError> stop;
};
StreamedRun convertStreamed(platform::Platform& source, platform::FileHandle list, bool keepImages);

}  // namespace koveta::check
