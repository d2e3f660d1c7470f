/*
 * Turns the command lines of three tools into option structs and hands each to the command that
 * does the work. Control passes through runToolEntry, which makes the platform, files and streams
 * and catches exhausted memory, then through a function per tool that declares its options on a
 * CLI::App, parses, and calls runCheck, runDecode or runImport. CLI11 writes into local variables
 * bound by reference, so these must outlive the parse and hold the user's values only after it. A
 * status from parseCommandLine ends the tool at once; no status means go on.
 */
#include "tools/command_line.h"

#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/version.h"
#include "platform/file_probe.h"
#include "platform/platform.h"
#include "platform/tool_files.h"
#include "tools/check_command.h"
#include "tools/decode_command.h"
#include "tools/plan_commands.h"
#include "tools/tool_streams.h"

namespace koveta::tools {
namespace {

// --chip NAME and --chip-size BYTES, which exclude each other; chipHelp
// says what the chip is for in this tool. Read them with chosenChip after
// the parse (addChipOptions and chosenChip below).
struct ChipChoice {
  // Both stay empty unless given. The excludes in addChipOptions lets at most one be set by a
  // successful parse, so the order in which chosenChip tests them never has to settle a conflict.
  std::optional<std::string> name;
  std::optional<std::size_t> bytes;
};

// The chosen chip's size and its name in messages ("a 2716", "a chip of
// 3000 bytes"); empty when none was chosen.
struct ChosenChip {
  std::size_t bytes = 0;
  std::string name;
};

using ToolCommand = std::function<int(platform::Platform&, platform::ToolFiles&, ToolStreams&)>;

// The settings the tools share: the project's version behind --version, and
// options only with dashes on every system, so that a name beginning with a
// slash is a file on Windows too.
void setUpCommandLine(CLI::App& app) {
  // CLI11 answers this flag by throwing CallForVersion with the text as its what(), which
  // parseCommandLine prints.
  app.set_version_flag("--version", app.get_name() + " " + std::string(version),
                       "Print the version and exit");
  app.allow_windows_style_options(false);
}

// A flag given a value ("--chn=false"): CLI11 would take the value as the
// flag's setting; the tools' flags take none.
std::optional<std::string> flagWithValue(CLI::App& app, int argc, const char* const* argv) {
  // Scans the raw arguments, starting after the program name, because once CLI11 has parsed them
  // the value has already been applied to the flag.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // After a bare "--" the arguments are positional, so a file named "--chn=x" can still be given
    // there.
    if (arg == "--") break;
    const std::size_t equals = arg.find('=');
    if (!arg.starts_with("--") || equals == std::string_view::npos) continue;
    const std::string name(arg.substr(0, equals));
    const CLI::Option* option = app.get_option_no_throw(name);
    // A maximum of zero items marks a flag. "--chn=false" gives the name "--chn" and is refused,
    // while "--rx=a.bin" belongs to an option that takes a value and passes. A name the app does
    // not know also passes, leaving the error to CLI11.
    if (option != nullptr && option->get_items_expected_max() == 0) return name;
  }
  return std::nullopt;
}

// Parses the command line. Empty when the tool is to go on; otherwise the
// exit status, after the help or the version on standard output (0) or the
// usage error on standard error (2).
std::optional<int> parseCommandLine(CLI::App& app, int argc, const char* const* argv,
                                    ToolStreams& streams) {
  // Has to come before app.parse, which would accept or judge the value by CLI11's own rules.
  if (const std::optional<std::string> flag = flagWithValue(app, argc, argv)) {
    streams.err(app.get_name() + ": " + *flag + " takes no value\n" + "Run '" + app.get_name() +
                " --help' for the options.\n");
    return exitTrouble;
  }
  // CLI11 reports help and version by exception too. CallForVersion derives from Success, and
  // Success from ParseError, so the handlers must go from the most derived to the least; with
  // ParseError first, --help would end as a usage error.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForVersion& request) {
    streams.out(std::string(request.what()) + "\n");
    return exitClean;
  } catch (const CLI::Success&) {
    // The help request's what() is not the help text, so the text is made from the app here.
    streams.out(app.help());
    return exitClean;
  } catch (const CLI::ParseError& problem) {
    streams.err(app.get_name() + ": " + problem.what() + "\n" + "Run '" + app.get_name() +
                " --help' for the options.\n");
    return exitTrouble;
  }
  return std::nullopt;
}

// A tool's entry around its command: the system's platform and the tools'
// checked files made first, the output finished (standard output that could
// not take it all ends the tool with exitTrouble), and memory running out
// ending it with exitTrouble and a message instead of an abort.
int runToolEntry(const char* toolName, const ToolCommand& command) {
  // Declared outside the try so that it still exists in the handler, where the platform and the
  // streams have already been destroyed by unwinding.
  std::unique_ptr<platform::ToolFiles> files;
  try {
    files = platform::makeSystemToolFiles();
    const auto system = platform::makeSystemPlatform();
    SystemStreams streams(*files, toolName);
    // The command's status goes through finish, which has the last word on it, so a command can
    // return success without checking standard output itself.
    return streams.finish(command(*system, *files, streams));
  } catch (const std::bad_alloc&) {
    // Nothing allocated here: the message is put together in place.
    static constexpr char cause[] = ": out of memory\n";
    // The cause takes 17 bytes with its terminator, so at most 111 characters of the tool name are
    // copied; 111 + 16 + 1 fills the 128 bytes exactly. A longer name is cut, and the cause is
    // kept whole. The zeroed array gives strncat the empty string it needs to append to.
    char message[128] = {};
    std::strncat(message, toolName, sizeof message - sizeof cause);
    std::strcat(message, cause);
    // Null when makeSystemToolFiles itself ran out of memory; stdio is then the way left to print
    // the message.
    if (files) {
      files->writeStandardError(
          {reinterpret_cast<const std::uint8_t*>(message), std::strlen(message)});
    } else {
      std::fputs(message, stderr);
    }
    return exitTrouble;
  }
}

// Binds the options to the caller's choice by reference, so choice must live until the parse is
// done. The member list is what keeps unknown names from chosenChip; a chip added here must also
// be known to chipBytes.
void addChipOptions(CLI::App& app, ChipChoice& choice, const std::string& chipHelp) {
  auto* chip = app.add_option("--chip", choice.name,
                              "The EPROM: 2716, 2732, 2764, 27128, 27256 or 27512; " + chipHelp)
                   ->type_name("NAME")
                   ->check(CLI::IsMember({"2716", "2732", "2764", "27128", "27256", "27512"}));
  // Accepts 1 to 2147483648 bytes; zero is refused. The upper limit still fits a 32-bit size_t. In
  // CLI11 an exclusion works both ways, so stating it on one of the two options is enough.
  app.add_option("--chip-size", choice.bytes, "The EPROM's size in bytes, for another chip")
      ->type_name("BYTES")
      ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 31))
      ->excludes(chip);
}

// Call it only after the parse. "--chip 2716" gives that chip's bytes and "a 2716"; "--chip-size
// 3000" gives 3000 and "a chip of 3000 bytes". The value_or(0) applies to a name that chipBytes
// does not know, which the IsMember check stops before it gets here.
std::optional<ChosenChip> chosenChip(const ChipChoice& choice) {
  if (choice.name) return ChosenChip{chipBytes(*choice.name).value_or(0), "a " + *choice.name};
  if (choice.bytes) {
    return ChosenChip{*choice.bytes, "a chip of " + std::to_string(*choice.bytes) + " bytes"};
  }
  return std::nullopt;
}

// Declares the options, parses, then completes what CLI11 cannot fill in directly, the bands and
// the chip, before runCheck sees the struct.
int checkCommandLine(platform::Platform& platform, ToolStreams& streams, int argc, char** argv) {
  const auto probe = platform::makeSystemFileProbe();
  CLI::App app(
      "Checks a koveta channel list the way the converter reads it and warns, as "
      "LIST:LINE:COLUMN: message, of everything that would convert other than meant.",
      "koveta-check");
  setUpCommandLine(app);
  CheckOptions options;
  // Left empty when no LIST is given, so runCheck can tell the default from a named file.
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
  // A separate holder, since CheckOptions wants one size with a message name and the command line
  // offers two ways to give it.
  ChipChoice chip;
  addChipOptions(app, chip,
                 "warns when the list does not fit, and a read-back padded to its size verifies");

  // Collected as text during the parse and turned into settings afterwards, because given values
  // replace the default bands instead of adding to them.
  std::vector<std::string> bands;
  // An option bound to a vector would otherwise go on taking arguments: in "--band ham my.chn" the
  // list's name would be read as a second band. With extra arguments off, each --band takes one
  // value and is repeated for more.
  app.add_option("--band", bands,
                 "Warn of frequencies outside the band LOW-HIGH (kHz; repeatable) instead of the "
                 "default 144000-148000 and 420000-450000 (\"ham\"); \"any\" for no band check")
      ->type_name("LOW-HIGH")
      ->allow_extra_args(false)
      ->check(
          [](const std::string& value) {
            // The value is tried on settings that are thrown away, so a bad one is a usage error
            // during the parse and the real options stay untouched. CLI11 takes an empty string as
            // valid and other text as the error message.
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
  // The result can be ignored: the validator above has already passed each value through addBand.
  // Without a --band the vector is empty and the default bands stay.
  setBands(options.settings, bands);
  if (const std::optional<ChosenChip> chosen = chosenChip(chip)) {
    options.chipSize = chosen->bytes;
    options.chipName = chosen->name;
  }
  return runCheck(platform, *probe, streams, options);
}

// Beyond the parse, this settles which options may go together, so that runDecode gets one format
// and an unambiguous choice of images.
int decodeCommandLine(platform::Platform& platform, platform::ToolFiles& files,
                      ToolStreams& streams, int argc, char** argv) {
  CLI::App app(
      "Reads the receive and transmit images of koveta, or EPROM dumps of them, back "
      "into channels: a table, JSON, a channel list that converts to the same images, or a "
      "CHIRP CSV export.",
      "koveta-decode");
  setUpCommandLine(app);
  DecodeOptions options;
  // CLI11 fills positionals in the order they are added, so the receive image must be declared
  // before the transmit image.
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
  // The three format flags write to one field through callbacks during the parse. With none of
  // them given, the field keeps the table format it starts with.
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
  // The three formats exclude one another pairwise: chn with json, chn with csv, and csv with
  // json. Without this the flags would overwrite each other's format.
  chn->excludes(json)->excludes(csv);
  csv->excludes(json);
  // Positional images cannot be mixed with --rx or --tx, since readImages ignores the positional
  // paths once either option is given. --rx and --tx do not exclude each other, so both sides can
  // be named that way.
  for (auto* positional : {rxImage, txImage}) positional->excludes(rx)->excludes(tx);

  if (const auto status = parseCommandLine(app, argc, argv, streams)) return *status;
  // Checked by hand because the rule is "one of two": CLI11's needs would demand both --chn and
  // --csv, which exclude each other.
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

// Takes no platform, as the CSV path is used as given and no default name has to be looked up.
int importCommandLine(platform::ToolFiles& files, ToolStreams& streams, int argc, char** argv) {
  CLI::App app(
      "Turns a CHIRP CSV export into a koveta channel list: one line per row in Location "
      "order, receive and transmit in kHz, the name as a note; rows the converter cannot "
      "take are left out with a warning, as FILE.csv:LINE: message.",
      "koveta-import");
  setUpCommandLine(app);
  ImportOptions options;
  // Required, so runImport can rely on a path: a command line without one ends in parseCommandLine
  // with exitTrouble.
  app.add_option("CSV", options.csv, "The CHIRP CSV export")->type_name("FILE.csv")->required();
  app.add_option("-o,--output", options.output,
                 "Write the list to FILE, a new file, instead of standard output")
      ->type_name("FILE");

  if (const auto status = parseCommandLine(app, argc, argv, streams)) return *status;
  return runImport(files, streams, options);
}

}  // namespace

// The lambda fits the tool to the shared ToolCommand signature and drops what the tool does not
// use. Capturing by reference is sound because runToolEntry calls it before returning.
int checkToolMain(int argc, char** argv) {
  return runToolEntry("koveta-check", [&](auto& platform, auto&, auto& streams) {
    return checkCommandLine(platform, streams, argc, argv);
  });
}

int decodeToolMain(int argc, char** argv) {
  return runToolEntry("koveta-decode", [&](auto& platform, auto& files, auto& streams) {
    return decodeCommandLine(platform, files, streams, argc, argv);
  });
}

int importToolMain(int argc, char** argv) {
  return runToolEntry("koveta-import", [&](auto&, auto& files, auto& streams) {
    return importCommandLine(files, streams, argc, argv);
  });
}

}  // namespace koveta::tools
