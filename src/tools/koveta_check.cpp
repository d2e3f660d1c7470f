// koveta-check: finds what would go wrong in a channel list before its images
// are burned.
#include <CLI/CLI.hpp>

#include "platform/file_probe.h"
#include "platform/platform.h"
#include "tools/check_command.h"
#include "tools/command_line.h"

// Nothing is caught here: what can escape is only running out of memory, which
// ends the program as it ends the converter.
int main(int argc, char** argv) {  // NOLINT(bugprone-exception-escape)
  using namespace koveta::tools;
  const auto platform = koveta::platform::makeSystemPlatform();
  const auto probe = koveta::platform::makeSystemFileProbe();
  SystemStreams streams(*platform);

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
               "is written)");
  app.add_flag("-q,--quiet", options.quiet, "Print only the number of warnings");
  app.add_flag("--json", options.json,
               "Print the findings as one JSON object (see koveta-check(1)) instead of lines");

  if (const auto status = parseCommandLine(app, argc, argv, streams)) return *status;
  return runCheck(*platform, *probe, streams, options);
}
