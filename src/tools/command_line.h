#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "platform/tool_files.h"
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

// --chip NAME and --chip-size BYTES, which exclude each other; chipHelp
// says what the chip is for in this tool. Read them with chosenChip after
// the parse.
struct ChipChoice {
  std::optional<std::string> name;
  std::optional<std::size_t> bytes;
};
void addChipOptions(CLI::App& app, ChipChoice& choice, const std::string& chipHelp);

// The chosen chip's size and its name in messages ("a 2716", "a chip of
// 3000 bytes"); empty when none was chosen.
struct ChosenChip {
  std::size_t bytes = 0;
  std::string name;
};
std::optional<ChosenChip> chosenChip(const ChipChoice& choice);

using ToolCommand = std::function<int(platform::Platform&, platform::ToolFiles&, ToolStreams&)>;

// A tool's entry around its command: the system's platform and the tools'
// checked files made first, the output finished (standard output that could
// not take it all ends the tool with exitTrouble), and memory running out
// ending it with exitTrouble and a message instead of an abort.
int runToolEntry(const char* toolName, const ToolCommand& command);

}  // namespace koveta::tools
