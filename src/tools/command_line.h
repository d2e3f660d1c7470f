#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

#include "tools/tool_streams.h"

namespace koveta::tools {

// The settings both tools share: the project's version behind --version, and
// options only with dashes on every system, so that a name beginning with a
// slash is a file on Windows too.
void setUpCommandLine(CLI::App& app);

// Parses the command line. Empty when the tool is to go on; otherwise the
// exit status, after the help or the version on standard output (0) or the
// usage error on standard error (2).
std::optional<int> parseCommandLine(CLI::App& app, int argc, const char* const* argv,
                                    ToolStreams& streams);

}  // namespace koveta::tools
