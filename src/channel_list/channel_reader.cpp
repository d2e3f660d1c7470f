#include "channel_list/channel_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The bytes below 27 among 64, looked at 16 at a time: with SSE2 (every
// x86-64 processor) through its byte operations, elsewhere through the
// compiler's vector operations.
class LowByteScan {
 public:
  static constexpr std::size_t blockSize = 16;
  static constexpr std::size_t stride = 4 * blockSize;

#if defined(__SSE2__)
  using Block = __m128i;
  static Block load(const std::uint8_t* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  }
  static Block lower(Block a, Block b) { return _mm_min_epu8(a, b); }
  // The lanes below 27 as bits, lane 0 lowest.
  static unsigned lowBits(Block block) {
    const Block zeroBelow27 = _mm_subs_epu8(block, _mm_set1_epi8(26));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(zeroBelow27, _mm_setzero_si128())));
  }
  static bool anyLow(Block block) { return lowBits(block) != 0; }
  // The index of the first byte below 27 among the four blocks; one of them
  // holds one.
  static std::size_t firstLow(Block b0, Block b1, Block b2, Block b3) {
    const std::uint64_t bits = std::uint64_t{lowBits(b0)} | std::uint64_t{lowBits(b1)} << 16 |
                               std::uint64_t{lowBits(b2)} << 32 | std::uint64_t{lowBits(b3)} << 48;
    return static_cast<std::size_t>(std::countr_zero(bits));
  }
#else
  using Block = std::uint8_t __attribute__((vector_size(blockSize)));
  using Words = std::uint64_t __attribute__((vector_size(blockSize)));
  static Block load(const std::uint8_t* at) {
    Block block;
    std::memcpy(&block, at, blockSize);
    return block;
  }
  static Block lower(Block a, Block b) { return a < b ? a : b; }
  // The lanes below 27 as bytes of 0xFF, the others 0, in two words.
  static Words lowLanes(Block block) {
    const auto low = block < 27;
    Words words;
    std::memcpy(&words, &low, blockSize);
    return words;
  }
  static bool anyLow(Block block) {
    const Words low = lowLanes(block);
    return (low[0] | low[1]) != 0;
  }
  // The index of the first lane below 27 in the block, or 16. Lanes are in
  // memory order; the words' low byte comes first on a little-endian
  // processor, on a big-endian one last.
  static std::size_t firstLowIn(Block block) {
    const Words low = lowLanes(block);
    const auto firstIn = [](std::uint64_t word) {
      return static_cast<std::size_t>(std::endian::native == std::endian::little
                                          ? std::countr_zero(word)
                                          : std::countl_zero(word)) /
             8;
    };
    if (low[0] != 0) return firstIn(low[0]);
    if (low[1] != 0) return 8 + firstIn(low[1]);
    return blockSize;
  }
  static std::size_t firstLow(Block b0, Block b1, Block b2, Block b3) {
    if (anyLow(b0)) return firstLowIn(b0);
    if (anyLow(b1)) return blockSize + firstLowIn(b1);
    if (anyLow(b2)) return 2 * blockSize + firstLowIn(b2);
    return 3 * blockSize + firstLowIn(b3);
  }
#endif
};

// The end of the run of ordinary bytes that starts at from: the first LF,
// CR, end-of-data mark or NUL, or to, where the buffer holds a 0 behind the
// bytes read. All of these are below 27, so the bytes are looked at 64 at a
// time: when the least of them is 27 or more they are passed over whole;
// else the first byte below 27 ends the run or, when it is ordinary (a TAB,
// say), is passed. The 0 at to ends every scan there, so no block is loaded
// from past to, and the buffer's slack holds the 64 bytes loaded from there.
const std::uint8_t* ordinaryRunEnd(const std::uint8_t* from, const std::uint8_t* to) {
  static_assert(detail::endOfDataMark < 27 && '\r' < 27 && '\n' < 27);
  using Scan = LowByteScan;
  static_assert(Scan::stride <= files::InputChannel::scanSlack);
  assert(*to == 0 && "the buffer holds a 0 behind the bytes read");
  const std::uint8_t* at = from;
  for (;;) {
    const Scan::Block b0 = Scan::load(at);
    const Scan::Block b1 = Scan::load(at + Scan::blockSize);
    const Scan::Block b2 = Scan::load(at + 2 * Scan::blockSize);
    const Scan::Block b3 = Scan::load(at + 3 * Scan::blockSize);
    if (!Scan::anyLow(Scan::lower(Scan::lower(b0, b1), Scan::lower(b2, b3)))) {
      at += Scan::stride;
      continue;
    }
    at += Scan::firstLow(b0, b1, b2, b3);
    if (at == to || byteKinds[*at] != ByteKind::ordinary) return at;
    ++at;
  }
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
