/*
 * Runs the converter's runConversion on a channel list without touching real output files, and
 * returns what it produced together with the error it stopped with, if there was one. One function
 * holds everything in a memory platform and hands back images and listing; the other streams the
 * list from a handle and reports image lengths and write counts.
 */
#include "check/memory_conversion.h"

#include "check/streamed_platform.h"
#include "conversion/conversion_run.h"
#include "failure/run_error_capture.h"
#include "files/file_name.h"
#include "files/file_table.h"
#include "listing/console_writer.h"
#include "platform/memory_platform.h"

namespace koveta::check {

using failure::captureRunError;

ConvertedList convertInMemory(std::span<const std::uint8_t> channelList) {
  platform::MemoryPlatform memory;
  files::FileTable table(memory);
  listing::ConsoleWriter writer(memory, true);
  ConvertedList result;
  std::string receiveName;
  std::string transmitName;
  // Resolving the names is inside the capture too, so an error there ends up in result.stop like
  // one from the run itself.
  result.stop = captureRunError([&] {
    receiveName = files::resolveFileName(memory, conversion::receiveImageName, {});
    transmitName = files::resolveFileName(memory, conversion::transmitImageName, {});
    memory.addFile(files::resolveFileName(memory, conversion::channelListName, {}),
                   std::vector<std::uint8_t>(channelList.begin(), channelList.end()));
    conversion::runConversion(table, writer);
  });
  result.receiveImage = memory.fileBytes(receiveName);
  result.transmitImage = memory.fileBytes(transmitName);
  result.listing = memory.outputText();
  return result;
}

StreamedRun convertStreamed(platform::Platform& source, platform::FileHandle list,
                            bool keepImages) {
  StreamedPlatform stream(source, list, keepImages);
  files::FileTable table(stream);
  // The listing goes to the stream's console, which drops it.
  listing::ConsoleWriter writer(stream, true);
  StreamedRun result;
  result.stop = captureRunError([&] { conversion::runConversion(table, writer); });
  // Index 0 is the receive image, 1 the transmit image. Lengths and writes are read while the
  // stream still holds both, before takeImage.
  for (std::size_t side = 0; side < 2; ++side) {
    result.lengths[side] = stream.image(side).length;
    result.writes[side] = stream.image(side).writes;
  }
  result.receiveImage = stream.takeImage(0).bytes;
  result.transmitImage = stream.takeImage(1).bytes;
  return result;
}

}  // namespace koveta::check
