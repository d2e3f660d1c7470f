#include "tools/command_line.h"

#include "base/version.h"

namespace koveta::tools {

void setUpCommandLine(CLI::App& app) {
  app.set_version_flag("--version", app.get_name() + " " + std::string(version),
                       "Print the version and exit");
  app.allow_windows_style_options(false);
}

std::optional<int> parseCommandLine(CLI::App& app, int argc, const char* const* argv,
                                    ToolStreams& streams) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForVersion& request) {
    streams.out(std::string(request.what()) + "\n");
    return exitClean;
  } catch (const CLI::Success&) {
    streams.out(app.help());
    return exitClean;
  } catch (const CLI::ParseError& problem) {
    streams.err(app.get_name() + ": " + problem.what() + "\n" + "Run '" + app.get_name() +
                " --help' for the options.\n");
    return exitTrouble;
  }
  return std::nullopt;
}

}  // namespace koveta::tools
