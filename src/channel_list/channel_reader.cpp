#include "channel_list/channel_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace koveta::channel_list {

namespace {

constexpr std::uint8_t nul = 0;
constexpr std::uint8_t lineFeed = 10;
constexpr std::uint8_t carriageReturn = 13;
constexpr std::uint8_t endOfDataMark = 26;  // Ctrl-Z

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

std::uint8_t readErrorNumber(platform::Failure failure) {
  if (failure == platform::Failure::sharingViolation) {
    return error::permissionDenied;
  }
  return files::deviceErrorNumber(failure).value_or(error::pathFileAccessError);
}

// A line gathered in pieces of 255 characters, joined as they fill. The line
// may not reach 32767 characters: the character that would make it that long
// is error 5, so a line without end never holds more than that in memory.
class LineBuilder {
 public:
  explicit LineBuilder(CallSite site) : site_(site) {}

  void append(std::uint8_t byte) {
    if (line_.size() + count_ + 1 >= maxTextLength) {
      raiseRunError(error::illegalFunctionCall, site_);
    }
    piece_[count_++] = static_cast<char>(byte);
    if (count_ == piece_.size()) {
      flush();
    }
  }

  Text take() {
    flush();
    return std::move(line_);
  }

 private:
  void flush() {
    line_.append(piece_.data(), count_);
    count_ = 0;
  }

  CallSite site_;
  Text line_;
  std::array<char, 255> piece_{};
  std::size_t count_ = 0;
};

}  // namespace

void openChannelList(files::FileTable& table, const Text& name, Integer fileNumber, CallSite site) {
  files::openFile(table, name, fileNumber, files::FileMode::input, site);
}

std::optional<std::uint8_t> nextByte(platform::Platform& platform, files::OpenFile& file,
                                     CallSite site) {
  files::InputChannel& channel = *file.input;
  if (!channel.mayHaveData) {
    return std::nullopt;
  }
  if (channel.readIndex == channel.fillCount) {
    const platform::Outcome<std::size_t> got = platform.read(file.osHandle, channel.inputBuffer);
    if (!got.ok()) {
      raiseRunError(readErrorNumber(got.failure), site);
    }
    if (got.value == 0) {
      channel.mayHaveData = false;
      return std::nullopt;
    }
    channel.fillCount = std::min(got.value, channel.inputBuffer.size());
    channel.readIndex = 0;
  }
  const std::uint8_t byte = channel.inputBuffer[channel.readIndex++];
  if (byte == endOfDataMark) {
    // The mark stays unread; nothing behind it is ever read.
    --channel.readIndex;
    channel.mayHaveData = false;
    return std::nullopt;
  }
  return byte;
}

void putBackByte(files::InputChannel& channel) { --channel.readIndex; }

Integer atEndOfData(files::FileTable& table, Integer fileNumber, CallSite site) {
  files::OpenFile& file = inputEntry(table, fileNumber, site);
  if (!file.input->mayHaveData) {
    return -1;
  }
  if (!nextByte(table.platform(), file, site)) {
    return -1;
  }
  putBackByte(*file.input);
  return 0;
}

Text readChannelLine(files::FileTable& table, Integer fileNumber, CallSite site) {
  files::OpenFile& file = inputEntry(table, fileNumber, site);
  platform::Platform& platform = table.platform();
  auto next = [&] { return nextByte(platform, file, site); };

  std::optional<std::uint8_t> b = next();
  if (!b) {
    raiseRunError(error::inputPastEndOfFile, site);
  }
  LineBuilder line(site);
  // Each pass handles b and fetches the next byte; a CR ends the line.
  while (*b != carriageReturn) {
    if (*b == lineFeed) {
      // A LF, and a CR right behind a run of LFs, are ordinary characters.
      while (*b == lineFeed) {
        line.append(lineFeed);
        b = next();
        if (!b) {
          return line.take();
        }
      }
      if (*b == carriageReturn) {
        line.append(carriageReturn);
        b = next();
        if (!b) {
          return line.take();
        }
        continue;
      }
    }
    if (*b != nul) {
      line.append(*b);
    }
    b = next();
    if (!b) {
      return line.take();
    }
  }
  // The line-ending CR: a LF right behind it belongs to it; any other byte
  // begins the next line.
  if (const std::optional<std::uint8_t> after = next(); after && *after != lineFeed) {
    putBackByte(*file.input);
  }
  return line.take();
}

Text takeField(const Text& text, Integer start, Integer length, CallSite site) {
  if (length < 0 || start < 1) {
    raiseRunError(error::illegalFunctionCall, site);
  }
  const auto first = static_cast<std::size_t>(start);
  if (length == 0 || text.size() < first) {
    return Text();
  }
  const std::size_t last = std::min(first + static_cast<std::size_t>(length) - 1, text.size());
  return text.substr(first - 1, last - first + 1);
}

}  // namespace koveta::channel_list
