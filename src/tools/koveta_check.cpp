// koveta-check: finds what would go wrong in a channel list before its images
// are burned.
#include <CLI/CLI.hpp>
#include <new>
#include <string>
#include <vector>

#include "platform/file_probe.h"
#include "platform/platform.h"
#include "platform/tool_files.h"
#include "tools/check_command.h"
#include "tools/command_line.h"

namespace koveta::tools {
namespace {

int run(platform::Platform& platform, ToolStreams& streams, int argc, char** argv) {
  const auto probe = platform::makeSystemFileProbe();
  CLI::App app(
      "Checks a koveta channel list the way the converter reads it and warns, as "
      "LIST:LINE:COLUMN: message, of everything that would convert other than meant.",
      "koveta-check");
  setUpCommandLine(app);
  CheckOptions options;
  app.add_option("LIST", options.list,
                 "The channel list (default koveta.chn in the current directory, found as the "
                 "converter finds it); the images are looked for beside it")
      ->type_name("FILE");
  app.add_flag("--images", options.images,
               "Compare the existing images with what the list converts to (in memory; nothing "
               "is written)")
      ->disable_flag_override();
  app.add_flag("-q,--quiet", options.quiet, "Print only the number of warnings")
      ->disable_flag_override();
  app.add_flag("--json", options.json,
               "Print the findings as one JSON object (see koveta-check(1)) instead of lines")
      ->disable_flag_override();

  app.add_option("--rx", options.receiveFile,
                 "With --images: the receive image read back from the chip, compared instead of "
                 "KOVETARX.BIN")
      ->type_name("FILE");
  app.add_option("--tx", options.transmitFile,
                 "With --images: the transmit image read back from the chip, compared instead of "
                 "KOVETATX.BIN")
      ->type_name("FILE");
  ChipChoice chip;
  addChipOptions(app, chip,
                 "warns when the list does not fit, and a read-back padded to its size verifies");

  std::vector<std::string> bands;
  app.add_option("--band", bands,
                 "Warn of frequencies outside the band LOW-HIGH (kHz; repeatable) instead of the "
                 "default 144000-148000 and 420000-450000 (\"ham\"); \"any\" for no band check")
      ->type_name("LOW-HIGH")
      ->allow_extra_args(false)
      ->check(
          [](const std::string& value) {
            koveta::check::CheckSettings trial;
            return addBand(trial, value) ? std::string() : "not LOW-HIGH, ham or any: " + value;
          },
          "LOW-HIGH");
  // Unusual splits are always noted now; the flag stays so that command lines
  // written for the older opt-in keep working.
  bool splits = false;
  app.add_flag("--splits", splits, "Accepted and ignored: unusual splits are always noted")
      ->disable_flag_override();

  if (const auto status = parseCommandLine(app, argc, argv, streams)) return *status;
  setBands(options.settings, bands);
  if (const std::optional<ChosenChip> chosen = chosenChip(chip)) {
    options.chipSize = chosen->bytes;
    options.chipName = chosen->name;
  }
  return runCheck(platform, *probe, streams, options);
}

}  // namespace
}  // namespace koveta::tools

int main(int argc, char** argv) {
  return koveta::tools::runToolEntry("koveta-check", [&](auto& platform, auto&, auto& streams) {
    return koveta::tools::run(platform, streams, argc, argv);
  });
}
