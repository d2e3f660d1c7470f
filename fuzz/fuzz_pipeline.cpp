// The whole program on the in-memory platform, from the bytes of the channel
// list to the bytes of both images and of standard output.
//
// Run 1, new images and room enough: images, output and exit status are the
// reference model's. With n lines converted, both new images are 8n + 3
// bytes long (none written: empty), every record ends in the trailer FF FF
// with the control value's bytes 0C 03 00 before it, and the output has
// 4n + 2 lines on a normal end, the last one the image offset 8n. A stop
// comes before anything of its line is written, except that a stop at the
// transmit counts comes after the receive record of that line: the listing
// then holds the records written, and the report follows as an empty line
// and the message line. Every line ends with CR LF.
//
// Run 2, existing images and a disk that may fill, both chosen from the
// input's bytes: the model's images, output and exit status; no image is
// shortened, and every output line still ends with CR LF.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "line_model.h"
#include "product_bridge.h"
#include "run_model.h"

namespace {

using koveta::differential::escaped;
using koveta::differential::ProductRun;
using koveta::fuzz::require;
using koveta::reference::RunInput;
using koveta::reference::RunOutcome;
using koveta::reference::Step;

std::string shown(const std::optional<std::string>& bytes) {
  if (!bytes) return "none";
  return escaped(bytes->size() > 300 ? bytes->substr(0, 300) + "..." : *bytes) + " (" +
         std::to_string(bytes->size()) + " bytes)";
}

std::string describe(const RunInput& input) {
  std::string text = "list " + shown(input.channelList) + ", receive image " +
                     shown(input.receiveImage) + ", transmit image " + shown(input.transmitImage);
  if (input.freeBytes) text += ", free bytes " + std::to_string(*input.freeBytes);
  return text;
}

// The product and the model agree on everything the run gives.
ProductRun runAndCompare(const RunInput& input) {
  const ProductRun expected = koveta::differential::expectedRun(input);
  ProductRun got = koveta::differential::productRun(input);
  const std::string problem = koveta::differential::runDifference(expected, got);
  require(problem.empty(),
          [&] { return "product and model differ: " + problem + "input: " + describe(input); });
  return got;
}

// The output split at its CR LF pairs; a CR or LF anywhere else, or bytes
// after the last line end, fail.
std::vector<std::string> outputLines(const std::string& output, const std::string& context) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < output.size(); ++i) {
    if (output[i] == '\n') {
      require(i > start && output[i - 1] == '\r', [&] {
        return "a LF without CR at output byte " + std::to_string(i) + ": " + context;
      });
      lines.push_back(output.substr(start, i - 1 - start));
      start = i + 1;
    } else if (output[i] == '\r') {
      require(i + 1 < output.size() && output[i + 1] == '\n', [&] {
        return "a CR without LF at output byte " + std::to_string(i) + ": " + context;
      });
    }
  }
  require(start == output.size(), [&] { return "the output does not end with CR LF: " + context; });
  return lines;
}

// A new image after `records` records.
void checkNewImage(const char* which, const std::optional<std::string>& image, std::size_t records,
                   const std::string& context) {
  require(image.has_value(), [&] { return std::string(which) + " image missing: " + context; });
  const std::size_t length = records == 0 ? 0 : 8 * records + 3;
  require(image->size() == length, [&] {
    return std::string(which) + " image is " + std::to_string(image->size()) + " bytes, not " +
           std::to_string(length) + ": " + context;
  });
  if (records == 0) return;
  for (std::size_t record = 0; record < records; ++record) {
    const std::size_t at = 8 * record;
    require((*image)[at + 5] == '\x0c' && (*image)[at + 6] == '\x03' && (*image)[at + 7] == '\0',
            [&] {
              return std::string(which) + " image lacks the control value in record " +
                     std::to_string(record + 1) + ": " + context;
            });
  }
  require(image->substr(8 * records) == std::string("\0\xff\xff", 3),
          [&] { return std::string(which) + " image does not end with 00 FF FF: " + context; });
}

void checkNewImagesRun(const std::string& list) {
  RunInput input;
  input.channelList = list;
  const ProductRun got = runAndCompare(input);
  const RunOutcome model = koveta::reference::runConversion(input);
  const std::string context = describe(input);

  const std::size_t n = model.convertedLines;
  const bool receiveAhead =
      model.failedStep == Step::transmitFineCount || model.failedStep == Step::transmitCoarseCount;
  const std::size_t receiveRecords = n + (receiveAhead ? 1 : 0);
  checkNewImage("receive", got.receiveImage, receiveRecords, context);
  checkNewImage("transmit", got.transmitImage, n, context);

  const std::vector<std::string> lines = outputLines(got.output, context);
  const std::size_t listed = 1 + 2 * receiveRecords + 2 * n;
  require(!lines.empty() && lines.front().empty(),
          [&] { return "the output does not begin with an empty line: " + context; });
  if (model.error == 0) {
    require(lines.size() == 4 * n + 2, [&] {
      return "a normal end after " + std::to_string(n) + " lines with " +
             std::to_string(lines.size()) + " output lines: " + context;
    });
    require(lines.back() == " " + std::to_string(8 * n) + " ",
            [&] { return "the summary line is " + escaped(lines.back()) + ": " + context; });
  } else {
    require(lines.size() == listed + 2, [&] {
      return "a stop after " + std::to_string(n) + " lines with " + std::to_string(lines.size()) +
             " output lines: " + context;
    });
    require(lines[listed].empty(),
            [&] { return "the report does not begin with a line end: " + context; });
    const std::string message = koveta::reference::messageText(model.error) + " in module ";
    require(lines.back().compare(0, message.size(), message) == 0,
            [&] { return "the report line is " + escaped(lines.back()) + ": " + context; });
  }
}

std::uint64_t hashOf(const std::string& bytes) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return hash;
}

void checkExistingImagesRun(const std::string& list) {
  const std::uint64_t hash = hashOf(list);
  const std::size_t lines = koveta::reference::channelLines(list).size();
  RunInput input;
  input.channelList = list;
  if (hash % 3 != 0) input.receiveImage = std::string(hash / 3 % (8 * lines + 24), '\x55');
  if (hash % 5 != 0) input.transmitImage = std::string(hash / 15 % 40, '\xaa');
  if (hash % 2 == 0) input.freeBytes = hash / 600 % (16 * lines + 24);
  const ProductRun got = runAndCompare(input);
  const std::string context = describe(input);
  const auto kept = [&](const std::optional<std::string>& before,
                        const std::optional<std::string>& after) {
    return after && after->size() >= before.value_or("").size();
  };
  require(
      kept(input.receiveImage, got.receiveImage) && kept(input.transmitImage, got.transmitImage),
      [&] { return "an image was shortened: " + context; });
  outputLines(got.output, context);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string list(reinterpret_cast<const char*>(data), size);
  checkNewImagesRun(list);
  checkExistingImagesRun(list);
  return 0;
}
