// koveta-check: finds what would go wrong in a channel list before its images
// are burned.
#include <CLI/CLI.hpp>
#include <new>

#include "platform/platform.h"
#include "platform/tool_files.h"
#include "tools/check_command.h"
#include "tools/command_line.h"

namespace koveta::tools {
namespace {

int run(platform::Platform& platform, ToolStreams& streams, int argc, char** argv) {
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

  if (const auto status = parseCommandLine(app, argc, argv, streams)) return *status;
  return runCheck(platform, streams, options);
}

}  // namespace
}  // namespace koveta::tools

int main(int argc, char** argv) {
  return koveta::tools::runToolEntry("koveta-check", [&](auto& platform, auto&, auto& streams) {
    return koveta::tools::run(platform, streams, argc, argv);
  });
}
