// The list check over arbitrary channel lists: it never fails, its findings
// stand in order at places of the file (lines from 1, columns from 1), it
// reads as many lines as a run of the converter converts, and a list it finds
// nothing in converts without a stop to clean images of ordinary records.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "check/list_check.h"
#include "check/memory_conversion.h"
#include "decode/image_decoder.h"
#include "fuzz_check.h"

namespace {

using koveta::fuzz::require;
using namespace koveta::decode;
using namespace koveta::check;

void checkPlaces(const ListCheck& check) {
  for (std::size_t i = 0; i < check.findings.size(); ++i) {
    const Finding& f = check.findings[i];
    require(f.file == "list" && !f.message.empty(), "a finding without file or message");
    require(f.line >= 1 && f.line <= check.lines + 1 && f.column >= 1,
            [&] { return "a finding outside the file: " + findingText(f); });
    if (i == 0) continue;
    const Finding& before = check.findings[i - 1];
    require(before.line < f.line || (before.line == f.line && before.column <= f.column),
            [&] { return "findings out of order: " + findingText(before) + findingText(f); });
  }
}

void checkAgainstTheRun(const ListCheck& check, std::span<const std::uint8_t> bytes) {
  const ConvertedList run = convertInMemory(bytes);
  if (!run.stop) {
    const std::size_t expected = check.lines == 0 ? 0 : 8 * check.lines + 3;
    require(run.receiveImage.size() == expected && run.transmitImage.size() == expected, [&] {
      return "the check read " + std::to_string(check.lines) + " lines, the run wrote " +
             std::to_string(run.receiveImage.size()) + " bytes";
    });
  }
  if (!check.findings.empty()) return;
  require(!run.stop, "no finding, yet the run stops");
  for (const auto* image : {&run.receiveImage, &run.transmitImage}) {
    const ImageDecode decoded = decodeImage(*image);
    require(image->empty() || decoded.clean(), "no finding, yet an image that is not clean");
    for (const DecodedRecord& record : decoded.records) {
      require(record.counts.coarse >= 0 && record.counts.fine >= 0,
              "no finding, yet negative counts");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const ListCheck check = checkList(bytes, "list");
  checkPlaces(check);
  checkAgainstTheRun(check, bytes);
  return 0;
}
