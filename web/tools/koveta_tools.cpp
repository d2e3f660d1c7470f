// The page's entry to the tools. koveta-check and koveta-decode read their
// command lines with CLI11, which needs C++ exceptions, and the WebAssembly
// build has none; the page runs the tools' commands through this entry, with
// the few arguments it uses, over the same platform as the converter:
//
//   koveta-tools check [--images] [--json] [--rx FILE] [--tx FILE]
//                      [--chip NAME | --chip-size BYTES] [--band LOW-HIGH|ham|any]...
//                      [--splits] [LIST]
//   koveta-tools decode [--json | --chn | --csv] [-o FILE] [--rx FILE] [--tx FILE]
//                       [RX_IMAGE [TX_IMAGE]]
//   koveta-tools import FILE.csv [-o FILE]
//
// Exit statuses as the tools': 0 clean, 1 findings, 2 trouble (a usage
// error included).
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_probe.h"
#include "platform/platform.h"
#include "platform/tool_files.h"
#include "tools/check_command.h"
#include "tools/decode_command.h"
#include "tools/plan_commands.h"
#include "tools/tool_streams.h"

namespace koveta::tools {
namespace {

using Arguments = std::span<const char* const>;

// Gives back the trouble status so that a parser can report and stop in one return statement. The
// first bad argument ends the parse, and the command is not run.
int usage(ToolStreams& streams, const std::string& problem) {
  streams.err("koveta-tools: " + problem + "\n");
  return exitTrouble;
}

// Walks the arguments once, then runs the check. An option that takes a value reads the next
// argument and moves i past it, so the value is not parsed again as an option or a list name.
int check(platform::Platform& platform, ToolStreams& streams, Arguments args) {
  CheckOptions options;
  std::vector<std::string> bands;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--images") {
      options.images = true;
    } else if (arg == "--quiet") {
      options.quiet = true;
    } else if (arg == "--json") {
      options.json = true;
    } else if (arg == "--splits") {
      // Accepted and ignored: unusual splits are always noted.
    } else if (arg == "--band" && i + 1 < args.size()) {
      // Each band is tried on throwaway settings, so an unknown one is refused here by name. The
      // accepted ones are only gathered, and go into the real settings together after the loop.
      const std::string value = args[++i];
      check::CheckSettings trial;
      if (!addBand(trial, value)) return usage(streams, "check: no band " + value);
      bands.emplace_back(value);
    } else if ((arg == "--rx" || arg == "--tx" || arg == "--chip" || arg == "--chip-size") &&
               i + 1 < args.size()) {
      const std::string value = args[++i];
      if (arg == "--rx") options.receiveFile = value;
      if (arg == "--tx") options.transmitFile = value;
      if (arg == "--chip") {
        // Size and name are set as a pair here and under --chip-size, so when both options are
        // given the later one replaces both.
        options.chipSize = chipBytes(value);
        if (!options.chipSize) return usage(streams, "check: no such chip " + value);
        options.chipName = "a " + value;
      }
      if (arg == "--chip-size") {
        // std::stoul throws on text without digits or on a number out of range, so the text is
        // tested first. At most nine digits pass, and 999999999 fits even a 32-bit unsigned long.
        // "4096" gives 4096; "4k", an empty value and ten digits all give 0, which is refused just
        // as a typed 0 is.
        const std::size_t bytes = value.find_first_not_of("0123456789") == std::string::npos &&
                                          !value.empty() && value.size() < 10
                                      ? std::stoul(value)
                                      : 0;
        if (bytes == 0) return usage(streams, "check: --chip-size needs a number of bytes");
        options.chipSize = bytes;
        options.chipName = "a chip of " + value + " bytes";
      }
    } else if (!arg.starts_with('-') && !options.list) {
      options.list = std::string(arg);
    } else {
      // Also reached by a second list name, and by an option such as --rx standing last with no
      // value after it.
      return usage(streams, "check: unexpected argument " + std::string(arg));
    }
  }
  setBands(options.settings, bands);
  // The probe is lent to runCheck by reference and must live until that call returns.
  const std::unique_ptr<platform::FileProbe> probe = platform::makeSystemFileProbe();
  return runCheck(platform, *probe, streams, options);
}

int decode(platform::Platform& platform, platform::ToolFiles& files, ToolStreams& streams,
           Arguments args) {
  DecodeOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // When false, a closing -o, --rx or --tx matches no branch that takes it and ends as an
    // unexpected argument.
    const bool hasValue = i + 1 < args.size();
    if (arg == "--json") {
      options.format = DecodeFormat::json;
    } else if (arg == "--chn") {
      options.format = DecodeFormat::channelList;
    } else if (arg == "--csv") {
      options.format = DecodeFormat::chirpCsv;
    } else if ((arg == "-o" || arg == "--rx" || arg == "--tx") && hasValue) {
      const std::string value = args[++i];
      if (arg == "-o") options.output = value;
      if (arg == "--rx") options.receiveOnly = value;
      if (arg == "--tx") options.transmitOnly = value;
    } else if (!arg.starts_with('-') && !options.receiveImage) {
      // Position decides the role: the first bare name is the receive image, the second the
      // transmit image, and a third is refused.
      options.receiveImage = std::string(arg);
    } else if (!arg.starts_with('-') && !options.transmitImage) {
      options.transmitImage = std::string(arg);
    } else {
      return usage(streams, "decode: unexpected argument " + std::string(arg));
    }
  }
  return runDecode(platform, files, streams, options);
}

int import(platform::ToolFiles& files, ToolStreams& streams, Arguments args) {
  ImportOptions options;
  // Records that a name was given, whatever its text, so a second bare name is refused.
  bool haveCsv = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "-o" && i + 1 < args.size()) {
      options.output = args[++i];
    } else if (!arg.starts_with('-') && !haveCsv) {
      options.csv = std::string(arg);
      haveCsv = true;
    } else {
      return usage(streams, "import: unexpected argument " + std::string(arg));
    }
  }
  // Tested only after the loop, since -o may come before or after the CSV name.
  if (!haveCsv) return usage(streams, "import: no CSV file given");
  return runImport(files, streams, options);
}

}  // namespace
}  // namespace koveta::tools

int main(int argc, char** argv) {
  using namespace koveta::tools;
  const auto files = koveta::platform::makeSystemToolFiles();
  const auto platform = koveta::platform::makeSystemPlatform();
  // Built over *files, so files is declared first and is destroyed after the streams.
  SystemStreams streams(*files, "koveta-tools");
  const Arguments all(argv, static_cast<std::size_t>(argc));
  if (all.size() < 2)
    return usage(streams, "usage: koveta-tools check|decode|import [ARGUMENT...]");
  const std::string_view command = all[1];
  // With a command and nothing more, all.size() is 2 and this is an empty span; the size test
  // above keeps both this and all[1] in range.
  const Arguments rest = all.subspan(2);
  if (command == "check") return streams.finish(check(*platform, streams, rest));
  if (command == "decode") return streams.finish(decode(*platform, *files, streams, rest));
  if (command == "import") return streams.finish(import(*files, streams, rest));
  return usage(streams, "unknown command " + std::string(command));
}
