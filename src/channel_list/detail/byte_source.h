#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "base/run_error.h"
#include "files/file_errors.h"
#include "files/file_table.h"
#include "platform/platform.h"

// The byte source under the line reader and the end-of-data test, on an
// entry in input mode. Only the channel list reader and its fuzz target use
// it directly.
namespace koveta::channel_list::detail {

// Whether unread bytes are in the buffer, from readIndex up to fillCount:
// when the buffer is used up it is refilled with one read request of up to
// 512 bytes. False at the end of data: once the physical end is met (or a
// caller has met a Ctrl-Z) it stays false without touching the file.
//
// The refill is inline in the reading loop, not a function of its own: a
// return to a caller that was called before a system call tends to be
// mispredicted after it, since the kernel's own calls have replaced the
// processor's return predictions. One such return per 512-byte read cost a
// list of 32,000-character lines 1 % of its run.
[[gnu::always_inline]] inline bool refillBuffer(platform::Platform& platform, files::OpenFile& file,
                                                CallSite site) {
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

[[gnu::always_inline]] inline bool fillBuffer(platform::Platform& platform, files::OpenFile& file,
                                              CallSite site) {
  const files::InputChannel& channel = *file.input;
  if (channel.mayHaveData && channel.readIndex < channel.fillCount) return true;
  return refillBuffer(platform, file, site);
}

// The end of data at the Ctrl-Z at readIndex: the mark stays unread, and
// nothing behind it is ever read.
void stopAtEndOfDataMark(files::InputChannel& channel);

inline constexpr std::uint8_t endOfDataMark = 26;  // Ctrl-Z

// The next byte, or none at the end of data (the physical end or the first
// Ctrl-Z, which is never handed out).
std::optional<std::uint8_t> nextByte(platform::Platform& platform, files::OpenFile& file,
                                     CallSite site);
// Gives the byte just handed out by nextByte once more.
void putBackByte(files::InputChannel& channel);

}  // namespace koveta::channel_list::detail
