#include "channel_list/detail/byte_source.h"

#include <algorithm>

#include "files/file_errors.h"

namespace koveta::channel_list::detail {

bool refillBuffer(platform::Platform& platform, files::OpenFile& file, CallSite site) {
  files::InputChannel& channel = *file.input;
  if (!channel.mayHaveData) {
    return false;
  }
  if (channel.readIndex < channel.fillCount) {
    return true;
  }
  const platform::Outcome<std::size_t> got = platform.read(
      file.osHandle, platform::Bytes(channel.inputBuffer.data(), files::InputChannel::bufferSize));
  if (!got.ok()) {
    raiseRunError(files::errorNumberFor(files::FileStep::read, got.failure), site);
  }
  if (got.value == 0) {
    channel.mayHaveData = false;
    return false;
  }
  channel.fillCount = std::min(got.value, files::InputChannel::bufferSize);
  channel.inputBuffer[channel.fillCount] = 0;
  channel.readIndex = 0;
  return true;
}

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

void putBackByte(files::InputChannel& channel) { --channel.readIndex; }

}  // namespace koveta::channel_list::detail
