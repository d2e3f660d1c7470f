#include "tools/command_line.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

#include "base/version.h"
#include "tools/check_command.h"

namespace koveta::tools {

void setUpCommandLine(CLI::App& app) {
  app.set_version_flag("--version", app.get_name() + " " + std::string(version),
                       "Print the version and exit");
  app.allow_windows_style_options(false);
}

namespace {

// A flag given a value ("--chn=false"): CLI11 would take the value as the
// flag's setting; the tools' flags take none.
std::optional<std::string> flagWithValue(CLI::App& app, int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    const std::size_t equals = arg.find('=');
    if (!arg.starts_with("--") || equals == std::string_view::npos) continue;
    const std::string name(arg.substr(0, equals));
    const CLI::Option* option = app.get_option_no_throw(name);
    if (option != nullptr && option->get_items_expected_max() == 0) return name;
  }
  return std::nullopt;
}

}  // namespace

std::optional<int> parseCommandLine(CLI::App& app, int argc, const char* const* argv,
                                    ToolStreams& streams) {
  if (const std::optional<std::string> flag = flagWithValue(app, argc, argv)) {
    streams.err(app.get_name() + ": " + *flag + " takes no value\n" + "Run '" + app.get_name() +
                " --help' for the options.\n");
    return exitTrouble;
  }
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

int runToolEntry(const char* toolName, const ToolCommand& command) {
  std::unique_ptr<platform::ToolFiles> files;
  try {
    files = platform::makeSystemToolFiles();
    const auto system = platform::makeSystemPlatform();
    SystemStreams streams(*files, toolName);
    return streams.finish(command(*system, *files, streams));
  } catch (const std::bad_alloc&) {
    // Nothing allocated here: the message is put together in place.
    static constexpr char cause[] = ": out of memory\n";
    char message[128] = {};
    std::strncat(message, toolName, sizeof message - sizeof cause);
    std::strcat(message, cause);
    if (files) {
      files->writeStandardError(
          {reinterpret_cast<const std::uint8_t*>(message), std::strlen(message)});
    } else {
      std::fputs(message, stderr);
    }
    return exitTrouble;
  }
}

void addChipOptions(CLI::App& app, ChipChoice& choice, const std::string& chipHelp) {
  auto* chip = app.add_option("--chip", choice.name,
                              "The EPROM: 2716, 2732, 2764, 27128, 27256 or 27512; " + chipHelp)
                   ->type_name("NAME")
                   ->check(CLI::IsMember({"2716", "2732", "2764", "27128", "27256", "27512"}));
  app.add_option("--chip-size", choice.bytes, "The EPROM's size in bytes, for another chip")
      ->type_name("BYTES")
      ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 31))
      ->excludes(chip);
}

std::optional<ChosenChip> chosenChip(const ChipChoice& choice) {
  if (choice.name) return ChosenChip{chipBytes(*choice.name).value_or(0), "a " + *choice.name};
  if (choice.bytes) {
    return ChosenChip{*choice.bytes, "a chip of " + std::to_string(*choice.bytes) + " bytes"};
  }
  return std::nullopt;
}

}  // namespace koveta::tools
