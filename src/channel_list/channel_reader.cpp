#include "channel_list/channel_reader.h"

#include <algorithm>
#include <array>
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

// The end of the run of ordinary bytes that starts at from, at most to,
// where a 0 stands behind the bytes read: the C library's span scan stops
// at the first LF, CR or end-of-data mark, or at a NUL (of the list, or
// that one).
const std::uint8_t* ordinaryRunEnd(const std::uint8_t* from, const std::uint8_t* to) {
  static constexpr char stops[] = {'\n', '\r', static_cast<char>(detail::endOfDataMark), '\0'};
  const std::uint8_t* const end = from + std::strcspn(reinterpret_cast<const char*>(from), stops);
  return end < to ? end : to;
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

// Adds count bytes to the line. The line may not reach 32767 characters:
// the bytes that would make it that long are error 5, so a line without end
// never holds more than that in memory.
void appendToLine(Text& line, const std::uint8_t* bytes, std::size_t count, CallSite site) {
  if (line.size() + count >= maxTextLength) {
    raiseRunError(error::illegalFunctionCall, site);
  }
  line.append(reinterpret_cast<const char*>(bytes), count);
}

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
void readChannelLineInto(files::FileTable& table, Integer fileNumber, CallSite site, Text& line) {
  files::OpenFile& file = inputEntry(table, fileNumber, site);
  files::InputChannel& channel = *file.input;
  platform::Platform& platform = table.platform();
  line.clear();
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
      appendToLine(line, at, static_cast<std::size_t>(runEnd - at), site);
      channel.readIndex += static_cast<std::size_t>(runEnd - at);
      place = Place::inLine;
      continue;
    }
    ++channel.readIndex;
    if (kind == ByteKind::lineFeed) {
      appendToLine(line, at, 1, site);
      place = Place::afterLineFeed;
    } else if (kind == ByteKind::carriageReturn && place == Place::afterLineFeed) {
      appendToLine(line, at, 1, site);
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
