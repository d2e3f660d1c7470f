/*
 * Runs the product on an in-memory disk and puts its results, and the reference model's, into the
 * same structures, so that tests can compare them piece by piece. productScan and productLines
 * call single routines of the product and turn a RunError into its number, while productRun starts
 * the whole program. expectedRun fills the same ProductRun from the model's outcome and adds the
 * report text of a failed run. Each product run over files builds its own MemoryPlatform, so files
 * and counters of one case do not reach the next.
 */
#include "product_bridge.h"

#include <bit>
#include <cstdio>

#include "channel_list/channel_reader.h"
#include "channel_list/number_scanner.h"
#include "conversion/call_sites.h"
#include "failure/run_end.h"
#include "failure/run_error.h"
#include "files/file_table.h"
#include "platform/memory_platform.h"
#include "program.h"

namespace koveta::differential {

namespace {

// The in-memory disk: current directory "disk", names upper-cased by the
// file-name rules.
constexpr const char* currentDirectory = "disk";
// The directory must agree with currentDirectory and the names must be upper case, or the program
// would not find the files put here and its images would not be read back.
constexpr const char* channelListFile = "/disk/KOVETA.CHN";
constexpr const char* receiveImageFile = "/disk/KOVETARX.BIN";
constexpr const char* transmitImageFile = "/disk/KOVETATX.BIN";

// The model names a failed step and the product's report an offset, so this maps one to the other.
// Both coarse count steps share one site, so their reports do not tell receive from transmit.
std::uint16_t siteOf(reference::Step step) {
  using reference::Step;
  switch (step) {
    case Step::openChannelList: return conversion::site::openChannelList.offset;
    case Step::readChannelLine: return conversion::site::readLine.offset;
    case Step::scanReceive: return conversion::site::scanReceiveField.offset;
    case Step::storeReceive: return conversion::site::storeReceiveFrequency.offset;
    case Step::scanTransmit: return conversion::site::scanTransmitField.offset;
    case Step::storeTransmit: return conversion::site::storeTransmitFrequency.offset;
    case Step::receiveFineCount: return conversion::site::receiveFineCount.offset;
    case Step::transmitFineCount: return conversion::site::transmitFineCount.offset;
    case Step::receiveCoarseCount:
    case Step::transmitCoarseCount: return conversion::site::coarseCountToLong.offset;
    case Step::writeElement: return conversion::site::elementWrite.offset;
    case Step::writeTrailer: return conversion::site::trailerWrite.offset;
    case Step::none: break;
  }
  return 0xFFFF;
}

// Keeps a missing file (nullopt) apart from an empty one (an empty string).
std::optional<std::string> fileIfAny(const platform::MemoryPlatform& memory, const char* name) {
  if (!memory.exists(name)) return std::nullopt;
  return memory.fileText(name);
}

}  // namespace

ProductScan productScan(std::string_view text) {
  ProductScan result;
  try {
    // Comparing bits instead of doubles keeps 0.0 and -0.0 apart.
    result.bits = std::bit_cast<std::uint64_t>(channel_list::scanNumber(text, conversion::site::scanReceiveField));
  } catch (const RunError& error) {
    result.error = error.number();
  }
  return result;
}

// Lines read before an error stay in the result, so they are compared as well as the error number.
ProductLines productLines(const std::string& fileBytes, std::size_t readChunk) {
  platform::MemoryPlatform memory;
  memory.setCurrentDirectory(currentDirectory);
  memory.setReadChunk(readChunk);
  memory.addFile(channelListFile, std::string_view(fileBytes));
  ProductLines result;
  files::FileTable table(memory);
  try {
    channel_list::openChannelList(table, "koveta.chn", 3, conversion::site::openChannelList);
    // Only reads made after the open count towards readRequests.
    memory.resetCounters();
    while (channel_list::atEndOfData(table, 3, conversion::site::endOfDataTest) == 0) {
      result.lines.push_back(channel_list::readChannelLine(table, 3, conversion::site::readLine));
    }
  } catch (const RunError& error) {
    result.error = error.number();
  }
  result.readRequests = memory.calls(platform::MemoryPlatform::Operation::read);
  return result;
}

ProductRun productRun(const reference::RunInput& input) {
  platform::MemoryPlatform memory;
  memory.setCurrentDirectory(currentDirectory);
  if (input.channelList) memory.addFile(channelListFile, std::string_view(*input.channelList));
  if (input.receiveImage) memory.addFile(receiveImageFile, std::string_view(*input.receiveImage));
  if (input.transmitImage) memory.addFile(transmitImageFile, std::string_view(*input.transmitImage));
  if (input.no87) memory.setEnvironmentVariable("NO87", *input.no87);
  // Has to follow the addFile calls: the limit is what is already stored plus the free bytes.
  if (input.freeBytes) memory.setCapacity(memory.storedBytes() + *input.freeBytes);
  ProductRun run;
  run.exitStatus = runProgram(memory);
  run.output = memory.outputText();
  // Images are fetched whatever the exit status, so what a failed run leaves behind is compared
  // too.
  run.receiveImage = fileIfAny(memory, receiveImageFile);
  run.transmitImage = fileIfAny(memory, transmitImageFile);
  return run;
}

ProductRun expectedRun(const reference::RunInput& input) {
  const reference::RunOutcome outcome = reference::runConversion(input);
  ProductRun run;
  run.exitStatus = outcome.exitStatus();
  run.output = outcome.output;
  if (outcome.error != 0) {
    run.output += reference::reportText(outcome.error, failure::locationSegment, siteOf(outcome.failedStep));
  }
  run.receiveImage = outcome.receiveImage;
  run.transmitImage = outcome.transmitImage;
  return run;
}

std::string escaped(std::string_view bytes) {
  std::string text = "\"";
  for (char c : bytes) {
    // Where char is signed, the byte E9 would be -23 and print as FFFFFFE9; as unsigned char it
    // gives \xE9.
    const auto code = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      text += '\\';
      text += c;
    } else if (code >= 32 && code < 127) {
      text += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", code);
      text += hex;
    }
  }
  return text + "\"";
}

}  // namespace koveta::differential
