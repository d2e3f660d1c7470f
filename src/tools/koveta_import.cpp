// koveta-import: turns a CHIRP CSV export into a channel list.
#include <CLI/CLI.hpp>

#include "platform/platform.h"
#include "platform/tool_files.h"
#include "tools/command_line.h"
#include "tools/plan_commands.h"

namespace koveta::tools {
namespace {

int run(platform::ToolFiles& files, ToolStreams& streams, int argc, char** argv) {
  CLI::App app(
      "Turns a CHIRP CSV export into a koveta channel list: one line per row in Location "
      "order, receive and transmit in kHz, the name as a note; rows the converter cannot "
      "take are left out with a warning, as FILE.csv:LINE: message.",
      "koveta-import");
  setUpCommandLine(app);
  ImportOptions options;
  app.add_option("CSV", options.csv, "The CHIRP CSV export")->type_name("FILE.csv")->required();
  app.add_option("-o,--output", options.output,
                 "Write the list to FILE, a new file, instead of standard output")
      ->type_name("FILE");

  if (const auto status = parseCommandLine(app, argc, argv, streams)) return *status;
  return runImport(files, streams, options);
}

}  // namespace
}  // namespace koveta::tools

int main(int argc, char** argv) {
  return koveta::tools::runToolEntry("koveta-import", [&](auto&, auto& files, auto& streams) {
    return koveta::tools::run(files, streams, argc, argv);
  });
}
