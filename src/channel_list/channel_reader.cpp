#include "channel_list/channel_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "channel_list/detail/byte_source.h"
#include "files/file_open.h"

namespace koveta::channel_list {

namespace {

using detail::fillBuffer;

// What the line reader does with a byte.
enum class ByteKind : std::uint8_t { ordinary, nul, lineFeed, carriageReturn, endOfDataMark };

constexpr std::array<ByteKind, 256> byteKinds = [] {
  std::array<ByteKind, 256> kinds{};
  kinds[0] = ByteKind::nul;
  kinds[10] = ByteKind::lineFeed;
  kinds[13] = ByteKind::carriageReturn;
  kinds[detail::endOfDataMark] = ByteKind::endOfDataMark;
  return kinds;
}();

// The end of the run of ordinary bytes that starts at from, at most to:
// the first LF, CR, end-of-data mark or NUL. All four are below 27, so the
// bytes are looked at 16 at a time (the compiler's vector operations where
// the processor has them): a block with no byte below 27 is passed over
// whole, in a long run 64 bytes at a time; in a block with one, the first
// such byte ends the run or, when it is ordinary (a TAB, say), is passed.
// The last bytes before to are looked at one by one.
const std::uint8_t* ordinaryRunEnd(const std::uint8_t* from, const std::uint8_t* to) {
  static_assert(detail::endOfDataMark < 27 && '\r' < 27 && '\n' < 27);
  constexpr std::size_t blockSize = 16;
  constexpr std::size_t stride = 4 * blockSize;
  using Block = std::uint8_t __attribute__((vector_size(blockSize)));
  using Words = std::uint64_t __attribute__((vector_size(blockSize)));
  // The block's bytes below 27 as lanes of 0xFF, the others 0.
  const auto lowLanes = [](const std::uint8_t* at) {
    Block block;
    std::memcpy(&block, at, blockSize);
    const auto low = block < 27;
    Words words;
    std::memcpy(&words, &low, blockSize);
    return words;
  };
  const std::uint8_t* at = from;
  if constexpr (std::endian::native == std::endian::little) {
    while (static_cast<std::size_t>(to - at) >= blockSize) {
      const Words low = lowLanes(at);
      if ((low[0] | low[1]) != 0) {
        // The first lane below 27: lanes are in memory order, low byte first.
        at += low[0] != 0 ? std::countr_zero(low[0]) / 8 : 8 + std::countr_zero(low[1]) / 8;
        if (byteKinds[*at] != ByteKind::ordinary) return at;
        ++at;
        continue;
      }
      at += blockSize;
      while (static_cast<std::size_t>(to - at) >= stride) {
        const Words all = lowLanes(at) | lowLanes(at + blockSize) | lowLanes(at + 2 * blockSize) |
                          lowLanes(at + 3 * blockSize);
        if ((all[0] | all[1]) != 0) break;
        at += stride;
      }
    }
  }
  for (; at < to; ++at) {
    if (byteKinds[*at] != ByteKind::ordinary) return at;
  }
  return to;
}

// The input entry under the number: 52 when none is open, 54 when it is an
// image (binary mode).
files::OpenFile& inputEntry(files::FileTable& table, Integer fileNumber, CallSite site) {
  files::OpenFile* file = table.find(fileNumber);
  if (file == nullptr) {
    raiseRunError(error::badFileNameOrNumber, site);
  }
  if (file->fileMode != files::FileMode::input || !file->input) {
    raiseRunError(error::badFileMode, site);
  }
  return *file;
}

// The line being read: its first keep characters, and its length so far.
struct LineTaken {
  Text& head;
  std::size_t keep;
  std::size_t length = 0;

  // Adds count bytes to the line. The line may not reach 32767 characters:
  // the bytes that would make it that long are error 5, so a line without
  // end never holds more than that in memory.
  void append(const std::uint8_t* bytes, std::size_t count, CallSite site) {
    if (length + count >= maxTextLength) {
      raiseRunError(error::illegalFunctionCall, site);
    }
    length += count;
    if (head.size() < keep) {
      head.append(reinterpret_cast<const char*>(bytes), std::min(count, keep - head.size()));
    }
  }
};

// Where the line reader stands.
enum class Place : std::uint8_t {
  lineStart,            // nothing taken yet: the end of data here is error 62
  inLine,               // a CR ends the line
  afterLineFeed,        // behind a LF of the line: a CR here is an ordinary character
  afterCarriageReturn,  // behind the line-ending CR: a LF here belongs to it
};

}  // namespace

void openChannelList(files::FileTable& table, const Text& name, Integer fileNumber, CallSite site) {
  files::openFile(table, name, fileNumber, files::FileMode::input, site);
}

Integer atEndOfData(files::FileTable& table, Integer fileNumber, CallSite site) {
  files::OpenFile& file = inputEntry(table, fileNumber, site);
  if (!file.input->mayHaveData) {
    return -1;
  }
  if (!detail::nextByte(table.platform(), file, site)) {
    return -1;
  }
  detail::putBackByte(*file.input);
  return 0;
}

// One loop over the buffer: each pass looks at the byte at readIndex (after
// a refill when the buffer is used up) and takes it, or leaves it for the
// next line; runs of ordinary characters are taken in one step. A byte left
// in place behind the line-ending CR is the one-byte put-back: it is still
// in the buffer and begins the next line.
void readChannelLineHeadInto(files::FileTable& table, Integer fileNumber, CallSite site,
                             std::size_t keep, Text& head) {
  files::OpenFile& file = inputEntry(table, fileNumber, site);
  files::InputChannel& channel = *file.input;
  platform::Platform& platform = table.platform();
  head.clear();
  LineTaken line{head, keep};
  Place place = Place::lineStart;
  while (fillBuffer(platform, file, site)) {
    const std::uint8_t* const at = channel.inputBuffer.data() + channel.readIndex;
    const ByteKind kind = byteKinds[*at];
    if (kind == ByteKind::endOfDataMark) {
      detail::stopAtEndOfDataMark(channel);
      break;
    }
    if (place == Place::afterCarriageReturn) {
      if (kind == ByteKind::lineFeed) {
        ++channel.readIndex;
      }
      return;
    }
    if (kind == ByteKind::ordinary) {
      const std::uint8_t* const end = channel.inputBuffer.data() + channel.fillCount;
      const std::uint8_t* const runEnd = ordinaryRunEnd(at, end);
      line.append(at, static_cast<std::size_t>(runEnd - at), site);
      channel.readIndex += static_cast<std::size_t>(runEnd - at);
      place = Place::inLine;
      continue;
    }
    ++channel.readIndex;
    if (kind == ByteKind::lineFeed) {
      line.append(at, 1, site);
      place = Place::afterLineFeed;
    } else if (kind == ByteKind::carriageReturn && place == Place::afterLineFeed) {
      line.append(at, 1, site);
      place = Place::inLine;
    } else if (kind == ByteKind::carriageReturn) {
      place = Place::afterCarriageReturn;
    } else {
      place = Place::inLine;  // a NUL is dropped
    }
  }
  if (place == Place::lineStart) {
    raiseRunError(error::inputPastEndOfFile, site);
  }
}

void readChannelLineInto(files::FileTable& table, Integer fileNumber, CallSite site, Text& line) {
  readChannelLineHeadInto(table, fileNumber, site, maxTextLength, line);
}

Text readChannelLine(files::FileTable& table, Integer fileNumber, CallSite site) {
  Text line;
  readChannelLineInto(table, fileNumber, site, line);
  return line;
}

Text takeField(const Text& text, Integer start, Integer length, CallSite site) {
  return Text(fieldOf(text, start, length, site));
}

std::string_view fieldOf(std::string_view text, Integer start, Integer length, CallSite site) {
  if (length < 0 || start < 1) {
    raiseRunError(error::illegalFunctionCall, site);
  }
  const auto first = static_cast<std::size_t>(start);
  if (length == 0 || text.size() < first) {
    return {};
  }
  const std::size_t last = std::min(first + static_cast<std::size_t>(length) - 1, text.size());
  return text.substr(first - 1, last - first + 1);
}

}  // namespace koveta::channel_list
