/*
 * Runs the product's number scanner, line reader and whole program on an in-memory platform and
 * turns what they do into plain results that compare with the reference model. productScan and
 * productLines catch a stop through captureRunError and hand back its error number; productRun
 * takes an exit status and reads output and images back from the disk. expectedRun builds the same
 * kind of result from the model's outcome, with siteOf supplying the location for the error
 * report, and runDifference puts the differences between two such results into words.
 */
#include "product_bridge.h"

#include <bit>
#include <cstdio>

#include "base/call_sites.h"
#include "base/run_error.h"
#include "channel_list/channel_reader.h"
#include "channel_list/number_scanner.h"
#include "failure/run_end.h"
#include "failure/run_error_capture.h"
#include "files/file_table.h"
#include "platform/memory_platform.h"
#include "program.h"
#include "run_stop.h"

namespace koveta::differential {

namespace {

// The in-memory disk: current directory "disk", names upper-cased by the
// file-name rules.
constexpr const char* currentDirectory = "disk";
// Absolute upper-case names, used directly to store and look up files; the name koveta.chn that
// productLines opens reaches the first one through the current directory and the upper-casing.
constexpr const char* channelListFile = "/disk/KOVETA.CHN";
constexpr const char* receiveImageFile = "/disk/KOVETARX.BIN";
constexpr const char* transmitImageFile = "/disk/KOVETATX.BIN";

std::uint16_t siteOf(reference::Step step) {
  using reference::Step;
  // Both coarse counts map to one site, so a report from there does not tell receive from
  // transmit.
  switch (step) {
    case Step::openChannelList:
      return site::openChannelList.offset;
    case Step::readChannelLine:
      return site::readLine.offset;
    case Step::scanReceive:
      return site::scanReceiveField.offset;
    case Step::storeReceive:
      return site::storeReceiveFrequency.offset;
    case Step::scanTransmit:
      return site::scanTransmitField.offset;
    case Step::storeTransmit:
      return site::storeTransmitFrequency.offset;
    case Step::receiveFineCount:
      return site::receiveFineCount.offset;
    case Step::transmitFineCount:
      return site::transmitFineCount.offset;
    case Step::receiveCoarseCount:
    case Step::transmitCoarseCount:
      return site::coarseCountToLong.offset;
    case Step::writeElement:
      return site::elementWrite.offset;
    case Step::writeTrailer:
      return site::trailerWrite.offset;
    case Step::none:
      break;
  }
  // Step::none ends here; expectedRun asks for a site only when the outcome has an error.
  return 0xFFFF;
}

// The first byte at which two files differ, or that one exists and the
// other does not; empty when they agree.
std::string firstDifference(const std::string& what, const std::optional<std::string>& expected,
                            const std::optional<std::string>& got) {
  if (expected == got) return {};
  if (!expected || !got) return what + (got ? " exists but should not; " : " is missing; ");
  std::size_t at = 0;
  while (at < expected->size() && at < got->size() && (*expected)[at] == (*got)[at]) ++at;
  // The excerpt starts up to 40 bytes before the difference and is at most 100 long: a difference
  // at byte 50 shows bytes 10 to 109. If one file is the beginning of the other, at ends as the
  // shorter length, so from lies within both and substr cannot throw.
  const std::size_t from = at > 40 ? at - 40 : 0;
  return what + " differs at byte " + std::to_string(at) + " (" + std::to_string(expected->size()) +
         " bytes expected, " + std::to_string(got->size()) + " got): expected ..." +
         escaped(expected->substr(from, 100)) + ", got ..." + escaped(got->substr(from, 100)) +
         "; ";
}

std::optional<std::string> fileIfAny(const platform::MemoryPlatform& memory, const char* name) {
  if (!memory.exists(name)) return std::nullopt;
  return memory.fileText(name);
}

}  // namespace

ProductScan productScan(std::string_view text) {
  ProductScan result;
  const auto stop = failure::captureRunError([&] {
    // A stop leaves this assignment undone and bits at 0, so error, not bits, tells a stop from a
    // scanned zero.
    result.bits =
        std::bit_cast<std::uint64_t>(channel_list::scanNumber(text, site::scanReceiveField));
  });
  if (stop) result.error = stop->number();
  return result;
}

ProductLines productLines(const std::string& fileBytes, std::size_t readChunk,
                          std::optional<std::size_t> keep) {
  platform::MemoryPlatform memory;
  memory.setCurrentDirectory(currentDirectory);
  memory.setReadChunk(readChunk);
  memory.addFile(channelListFile, std::string_view(fileBytes));
  ProductLines result;
  files::FileTable table(memory);
  const auto stop = failure::captureRunError([&] {
    channel_list::openChannelList(table, "koveta.chn", 3, site::openChannelList);
    // Reset after the open, so that readRequests counts only the reads made by the loop below.
    // Lines read before a stop stay in the result.
    memory.resetCounters();
    while (channel_list::atEndOfData(table, 3, site::endOfDataTest) == 0) {
      if (keep) {
        Text head;
        channel_list::readChannelLineHeadInto(table, 3, site::readLine, *keep, head);
        result.lines.push_back(std::move(head));
      } else {
        result.lines.push_back(channel_list::readChannelLine(table, 3, site::readLine));
      }
    }
  });
  if (stop) result.error = stop->number();
  result.readRequests = memory.calls(platform::MemoryPlatform::Operation::read);
  return result;
}

ProductRun productRun(const reference::RunInput& input) {
  platform::MemoryPlatform memory;
  memory.setCurrentDirectory(currentDirectory);
  if (input.channelList) memory.addFile(channelListFile, std::string_view(*input.channelList));
  if (input.receiveImage) memory.addFile(receiveImageFile, std::string_view(*input.receiveImage));
  if (input.transmitImage)
    memory.addFile(transmitImageFile, std::string_view(*input.transmitImage));
  if (input.no87) memory.setEnvironmentVariable("NO87", *input.no87);
  // Has to follow the addFile calls: the capacity is what they stored plus the free bytes, so
  // freeBytes means room left for the run.
  if (input.freeBytes) memory.setCapacity(memory.storedBytes() + *input.freeBytes);
  ProductRun run;
  run.exitStatus = run_stop::exitStatusOf([&] { return runProgram(memory); });
  run.output = memory.outputText();
  run.receiveImage = fileIfAny(memory, receiveImageFile);
  run.transmitImage = fileIfAny(memory, transmitImageFile);
  return run;
}

ProductRun expectedRun(const reference::RunInput& input) {
  const reference::RunOutcome outcome = reference::runConversion(input);
  ProductRun run;
  run.exitStatus = outcome.exitStatus();
  run.output = outcome.output;
  // The model's output lacks the error report, so it is added here to match what the product
  // prints.
  if (outcome.error != 0) {
    run.output +=
        reference::reportText(outcome.error, failure::locationSegment, siteOf(outcome.failedStep));
  }
  run.receiveImage = outcome.receiveImage;
  run.transmitImage = outcome.transmitImage;
  return run;
}

std::string runDifference(const ProductRun& expected, const ProductRun& got) {
  std::string problem;
  if (got.exitStatus != expected.exitStatus) {
    problem = "exit status " + std::to_string(got.exitStatus) + " instead of " +
              std::to_string(expected.exitStatus) + "; ";
  }
  problem += firstDifference("output", expected.output, got.output);
  problem += firstDifference("receive image", expected.receiveImage, got.receiveImage);
  problem += firstDifference("transmit image", expected.transmitImage, got.transmitImage);
  return problem;
}

std::string escaped(std::string_view bytes) {
  std::string text = "\"";
  for (char c : bytes) {
    const auto code = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      text += '\\';
      text += c;
    } else if (code >= 32 && code < 127) {
      text += c;
    } else {
      // Room for \xNN and the closing NUL. The cast to unsigned char keeps a byte such as 0x8D
      // from being sign-extended into more digits.
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", code);
      text += hex;
    }
  }
  return text + "\"";
}

}  // namespace koveta::differential
