// koveta-decode: reads receive and transmit images, or EPROM dumps of them,
// back into channels.
#include <CLI/CLI.hpp>

#include "platform/platform.h"
#include "tools/command_line.h"
#include "tools/decode_command.h"

// Nothing is caught here: what can escape is only running out of memory, which
// ends the program as it ends the converter.
int main(int argc, char** argv) {  // NOLINT(bugprone-exception-escape)
  using namespace koveta::tools;
  const auto platform = koveta::platform::makeSystemPlatform();
  SystemStreams streams(*platform);

  CLI::App app(
      "Reads the receive and transmit images of koveta, or EPROM dumps of them, back "
      "into channels: a table, JSON, or a channel list that converts to the same images.",
      "koveta-decode");
  setUpCommandLine(app);
  DecodeOptions options;
  auto* rxImage = app.add_option("RX_IMAGE", options.receiveImage,
                                 "The receive image (default KOVETARX.BIN in the current "
                                 "directory, found as the converter finds it)");
  auto* txImage = app.add_option("TX_IMAGE", options.transmitImage,
                                 "The transmit image (default KOVETATX.BIN, likewise)");
  rxImage->type_name("FILE");
  txImage->type_name("FILE");
  auto* rx = app.add_option("--rx", options.receiveOnly, "Read only the receive side, from FILE")
                 ->type_name("FILE");
  auto* tx = app.add_option("--tx", options.transmitOnly, "Read only the transmit side, from FILE")
                 ->type_name("FILE");
  auto* chn = app.add_flag_callback(
      "--chn", [&] { options.format = DecodeFormat::channelList; },
      "Write a channel list that converts to byte-identical images");
  auto* json = app.add_flag_callback(
      "--json", [&] { options.format = DecodeFormat::json; }, "Write the decoded images as JSON");
  app.add_option("-o,--output", options.output,
                 "With --chn: write the list to FILE, a new file, instead of standard output")
      ->type_name("FILE")
      ->needs(chn);
  chn->excludes(json);
  for (auto* positional : {rxImage, txImage}) positional->excludes(rx)->excludes(tx);

  if (const auto status = parseCommandLine(app, argc, argv, streams)) return *status;
  return runDecode(*platform, streams, options);
}
