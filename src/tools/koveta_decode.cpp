// koveta-decode: reads receive and transmit images, or EPROM dumps of them,
// back into channels.
#include <CLI/CLI.hpp>
#include <new>

#include "platform/platform.h"
#include "platform/tool_files.h"
#include "tools/command_line.h"
#include "tools/decode_command.h"

namespace koveta::tools {
namespace {

int run(platform::Platform& platform, platform::ToolFiles& files, ToolStreams& streams, int argc,
        char** argv) {
  CLI::App app(
      "Reads the receive and transmit images of koveta, or EPROM dumps of them, back "
      "into channels: a table, JSON, a channel list that converts to the same images, or a "
      "CHIRP CSV export.",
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
                     "Write a channel list that converts to byte-identical images")
                  ->disable_flag_override();
  auto* json = app.add_flag_callback(
                      "--json", [&] { options.format = DecodeFormat::json; },
                      "Write the decoded images as JSON")
                   ->disable_flag_override();
  auto* csv = app.add_flag_callback(
                     "--csv", [&] { options.format = DecodeFormat::chirpCsv; },
                     "Write the channels as a CHIRP CSV export, which CHIRP imports")
                  ->disable_flag_override();
  auto* output =
      app.add_option("-o,--output", options.output,
                     "With --chn or --csv: write to FILE, a new file, instead of standard output")
          ->type_name("FILE");
  ChipChoice chip;
  addChipOptions(app, chip, "says whether each dump has its size");
  chn->excludes(json)->excludes(csv);
  csv->excludes(json);
  for (auto* positional : {rxImage, txImage}) positional->excludes(rx)->excludes(tx);

  if (const auto status = parseCommandLine(app, argc, argv, streams)) return *status;
  if (output->count() > 0 && chn->count() == 0 && csv->count() == 0) {
    streams.err(
        "koveta-decode: -o,--output needs --chn or --csv\nRun 'koveta-decode --help' for the "
        "options.\n");
    return exitTrouble;
  }
  if (const std::optional<ChosenChip> chosen = chosenChip(chip)) {
    options.chipSize = chosen->bytes;
    options.chipName = chosen->name;
  }
  return runDecode(platform, files, streams, options);
}

}  // namespace
}  // namespace koveta::tools

int main(int argc, char** argv) {
  return koveta::tools::runToolEntry(
      "koveta-decode", [&](auto& platform, auto& files, auto& streams) {
        return koveta::tools::run(platform, files, streams, argc, argv);
      });
}
