// The list check over arbitrary channel lists: it never fails, its findings
// stand in order at places of the file (lines from 1, columns from 1), it
// reads as many lines as a run of the converter converts, and a list it finds
// nothing in converts without a stop to clean images of ordinary records.
// The list streamed in requests of any size gives the same findings. The
// whole check, with the images beside the list in any of the states the
// in-memory platform and its probe know (absent, present, read-only, held
// by another program, a directory, a FIFO, a link to the list, a read-only
// file system), ends with 0 or 1, and predicts the converter's run there:
// exit 0 means the run ends normally, and the run's stop N shows as
// "error N". The first two bytes choose the images' states and the request
// size; the rest is the list.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "check/list_check.h"
#include "check/memory_conversion.h"
#include "conversion/conversion_run.h"
#include "decode/image_decoder.h"
#include "failure/run_error_capture.h"
#include "files/file_table.h"
#include "fuzz_check.h"
#include "listing/console_writer.h"
#include "platform/memory_file_probe.h"
#include "tools/check_command.h"

namespace {

using koveta::fuzz::require;
using namespace koveta::decode;
using namespace koveta::check;

void checkPlaces(const ListCheck& check) {
  for (std::size_t i = 0; i < check.findings.size(); ++i) {
    const Finding& f = check.findings[i];
    require(f.file == "list" && !f.message.empty(), "a finding without file or message");
    require(std::find(findingKinds.begin(), findingKinds.end(), f.kind) != findingKinds.end(),
            [&] { return "a finding of no documented kind: " + findingText(f); });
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

std::string allText(const ListCheck& check) {
  std::string text;
  for (const Finding& f : check.findings) text += findingText(f);
  return text + std::to_string(check.lines) + " " + std::to_string(check.omitted);
}

void checkChunked(const ListCheck& check, std::span<const std::uint8_t> bytes, std::size_t chunk) {
  koveta::platform::MemoryPlatform memory;
  memory.setReadChunk(chunk);
  memory.addFile("/list", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  const auto opened = memory.openExisting("/list", koveta::platform::Access::readOnly);
  const ListCheck streamed = checkList(memory, opened.value, "list");
  require(allText(streamed) == allText(check), [&] {
    return "read in requests of " + std::to_string(chunk) + " bytes, other findings";
  });
}

enum class State : std::uint8_t {
  absent,
  present,
  readOnly,
  heldByOther,
  directory,
  fifo,
  linkToList,
  readOnlyFileSystem
};

const std::string listName = "/radio/KOVETA.CHN";
const std::array<std::string, 2> imageNames{"/radio/KOVETARX.BIN", "/radio/KOVETATX.BIN"};

// The in-memory platform's side of a state; false for the states only the
// probe knows.
bool arrange(koveta::platform::MemoryPlatform& memory, const std::string& name, State state) {
  switch (state) {
    case State::present:
      memory.addFile(name, std::string_view("\x08\x03"));
      return true;
    case State::readOnly:
      memory.addFile(name, std::string_view(""), {.readOnly = true});
      return true;
    case State::heldByOther:
      memory.addFile(name, std::string_view(""), {.heldByOther = true});
      return true;
    case State::directory:
      memory.addDirectory(name);
      return true;
    case State::absent:
      return true;
    default:
      return false;
  }
}

void checkTheWholeCheck(std::span<const std::uint8_t> list, std::uint8_t states) {
  using koveta::platform::MemoryPlatform;
  MemoryPlatform memory;
  koveta::platform::MemoryFileProbe probe(memory);
  MemoryPlatform real;
  memory.addFile(listName, std::vector<std::uint8_t>(list.begin(), list.end()));
  real.addFile(listName, std::vector<std::uint8_t>(list.begin(), list.end()));
  bool modelled = true;
  for (std::size_t side = 0; side < 2; ++side) {
    const auto state = static_cast<State>((states >> (3 * side)) & 7);
    modelled = arrange(memory, imageNames[side], state) && modelled;
    arrange(real, imageNames[side], state);
    if (state == State::fifo) probe.setKind(imageNames[side], koveta::platform::FileKind::fifo);
    if (state == State::linkToList) probe.link(imageNames[side], listName);
    if (state == State::readOnlyFileSystem) probe.setReadOnlyFileSystem(true);
  }
  koveta::tools::CapturedStreams streams;
  const int status = koveta::tools::runCheck(memory, probe, streams, {});
  require(status == 0 || status == 1,
          [&] { return "the check ended with " + std::to_string(status); });
  if (!modelled) return;
  koveta::files::FileTable table(real);
  koveta::listing::ConsoleWriter writer(real, true);
  const auto stop =
      koveta::failure::captureRunError([&] { koveta::conversion::runConversion(table, writer); });
  if (status == 0) require(!stop, "the check passed a run that stops");
  if (stop) {
    require(
        streams.output.find("error " + std::to_string(stop->number()) + " ") != std::string::npos,
        [&] {
          return "the run stops with " + std::to_string(stop->number()) + ", the check:\n" +
                 streams.output;
        });
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  const std::uint8_t states = size > 0 ? input[0] : 0;
  const std::size_t chunk = size > 1 ? std::size_t{1} + input[1] % 512U : 512;
  const std::span<const std::uint8_t> bytes = input.subspan(std::min<std::size_t>(size, 2));
  const ListCheck check = checkList(bytes, "list");
  checkPlaces(check);
  checkAgainstTheRun(check, bytes);
  checkChunked(check, bytes, chunk);
  checkTheWholeCheck(bytes, states);
  return 0;
}
