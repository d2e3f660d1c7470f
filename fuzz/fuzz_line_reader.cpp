// The line reader on arbitrary bytes. The byte source hands out every byte up
// to the first Ctrl-Z in order, gives a byte again after a put-back, and
// after the end of data reports the end without another read; past the end
// atEndOfData gives -1 and readChannelLine stops with 62. The lines are
// those of the reference model, with 5 for a line of 32767 characters or
// more, whatever size the reads come back in, and with 512-byte reads there
// is one read request per 512 bytes and one that meets the end. The reader
// that keeps only a line's head gives the same lines cut to that head.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/call_sites.h"
#include "base/run_error.h"
#include "channel_list/channel_reader.h"
#include "channel_list/detail/byte_source.h"
#include "failure/run_error_capture.h"
#include "files/file_table.h"
#include "fuzz_check.h"
#include "line_model.h"
#include "platform/memory_platform.h"
#include "product_bridge.h"

namespace {

using koveta::differential::escaped;
using koveta::fuzz::fail;
using koveta::fuzz::require;
using koveta::platform::MemoryPlatform;
namespace site = koveta::site;
namespace channel_list = koveta::channel_list;

constexpr std::size_t longestLine = 32766;
constexpr koveta::Integer listNumber = 3;

std::string shown(const std::string& bytes) {
  return escaped(bytes.size() > 200 ? bytes.substr(0, 200) + "..." : bytes) + " (" +
         std::to_string(bytes.size()) + " bytes)";
}

// The byte source and the end of the data, with reads of at most chunk bytes.
void checkByteSource(const std::string& bytes, std::size_t chunk) {
  MemoryPlatform memory;
  memory.setCurrentDirectory("disk");
  memory.setReadChunk(chunk);
  memory.addFile("/disk/KOVETA.CHN", std::string_view(bytes));
  koveta::files::FileTable table(memory);
  channel_list::openChannelList(table, "koveta.chn", listNumber, site::openChannelList);
  koveta::files::OpenFile& file = *table.find(listNumber);

  const std::string data = bytes.substr(0, bytes.find('\x1a'));
  const std::string context = shown(bytes) + ", reads of " + std::to_string(chunk);
  std::string handedOut;
  for (std::size_t i = 0;; ++i) {
    std::optional<std::uint8_t> byte = channel_list::detail::nextByte(memory, file, site::readLine);
    if (!byte) break;
    if (i % 3 == 0) {
      channel_list::detail::putBackByte(*file.input);
      const std::optional<std::uint8_t> again =
          channel_list::detail::nextByte(memory, file, site::readLine);
      require(again == byte, [&] {
        return "byte " + std::to_string(i) + " differs after a put-back: " + context;
      });
    }
    handedOut.push_back(static_cast<char>(*byte));
    require(handedOut.size() <= data.size(),
            [&] { return "the byte source goes past the data: " + context; });
  }
  require(handedOut == data,
          [&] { return "the byte source hands out " + shown(handedOut) + " of " + context; });

  const std::uint64_t reads = memory.calls(MemoryPlatform::Operation::read);
  require(!channel_list::detail::nextByte(memory, file, site::readLine),
          [&] { return "data after the end: " + context; });
  require(channel_list::atEndOfData(table, listNumber, site::endOfDataTest) == -1,
          [&] { return "atEndOfData is not -1 after the end: " + context; });
  const std::optional<koveta::RunError> stop = koveta::failure::captureRunError(
      [&] { channel_list::readChannelLine(table, listNumber, site::readLine); });
  const std::uint8_t error = stop ? stop->number() : 0;
  require(error == koveta::error::inputPastEndOfFile, [&] {
    return "readChannelLine after the end gives error " + std::to_string(error) + ": " + context;
  });
  require(memory.calls(MemoryPlatform::Operation::read) == reads,
          [&] { return "a read request after the end of data: " + context; });
}

void checkLines(const std::string& bytes, std::size_t chunk,
                std::optional<std::size_t> keep = std::nullopt) {
  std::vector<std::string> lines;
  std::uint8_t error = 0;
  for (std::string& line : koveta::reference::channelLines(bytes)) {
    if (line.size() > longestLine) {
      error = koveta::error::illegalFunctionCall;
      break;
    }
    if (keep && line.size() > *keep) line.resize(*keep);
    lines.push_back(std::move(line));
  }
  const koveta::differential::ProductLines got =
      koveta::differential::productLines(bytes, chunk, keep);
  const std::string context = shown(bytes) + ", reads of " + std::to_string(chunk) +
                              (keep ? ", heads of " + std::to_string(*keep) : "");
  require(got.error == error, [&] {
    return "error " + std::to_string(got.error) + " instead of " + std::to_string(error) + ": " +
           context;
  });
  if (got.lines != lines) {
    std::size_t i = 0;
    while (i < got.lines.size() && i < lines.size() && got.lines[i] == lines[i]) ++i;
    fail(std::to_string(got.lines.size()) + " lines instead of " + std::to_string(lines.size()) +
         "; line " + std::to_string(i + 1) + " expected " +
         (i < lines.size() ? shown(lines[i]) : "none") + ", got " +
         (i < got.lines.size() ? shown(got.lines[i]) : "none") + ": " + context);
  }
  if (chunk == 512 && error == 0) {
    const std::size_t stop = bytes.find('\x1a');
    const std::uint64_t requests =
        stop == std::string::npos ? (bytes.size() + 511) / 512 + 1 : stop / 512 + 1;
    require(got.readRequests == requests, [&] {
      return std::to_string(got.readRequests) + " read requests instead of " +
             std::to_string(requests) + ": " + context;
    });
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // Short reads move the buffer's edges to other places in the data.
  const std::size_t shortChunk = 1 + size % 97;
  checkByteSource(bytes, 512);
  checkByteSource(bytes, shortChunk);
  checkLines(bytes, 512);
  checkLines(bytes, shortChunk);
  checkLines(bytes, 512, 18);
  checkLines(bytes, shortChunk, size % 23);
  return 0;
}
