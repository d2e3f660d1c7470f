/*
 * Takes single bytes from an input channel's buffer, which fillBuffer refills once it is used up.
 */
#include "channel_list/detail/byte_source.h"

namespace koveta::channel_list::detail {

// fillBuffer tests this flag before the indexes, so bytes still buffered no longer count.
void stopAtEndOfDataMark(files::InputChannel& channel) { channel.mayHaveData = false; }

std::optional<std::uint8_t> nextByte(platform::Platform& platform, files::OpenFile& file,
                                     CallSite site) {
  if (!fillBuffer(platform, file, site)) {
    return std::nullopt;
  }
  files::InputChannel& channel = *file.input;
  const std::uint8_t byte = channel.inputBuffer[channel.readIndex];
  if (byte == endOfDataMark) {
    stopAtEndOfDataMark(channel);
    return std::nullopt;
  }
  ++channel.readIndex;
  return byte;
}

// Needs a byte just returned by nextByte: readIndex is then at least 1, even right after a refill.
void putBackByte(files::InputChannel& channel) { --channel.readIndex; }

}  // namespace koveta::channel_list::detail
