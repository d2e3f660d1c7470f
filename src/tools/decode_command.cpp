/*
 * Reads one or two EPROM images into memory, checks them, and writes them out as a table, JSON, a
 * channel list or CSV. A Decode object lives for one run: readImages fills the byte buffers and
 * the views over them, the record counts and chip sizes are compared, and then the chosen writer
 * walks the views. Reports go to standard output or a new file, while messages go to standard
 * error. Failures travel as a Trouble or as an exit status, and findings that do not stop the
 * output are kept for the status at the end.
 */
#include "tools/decode_command.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/channel_list_writer.h"
#include "conversion/conversion_run.h"
#include "decode/decode_report.h"
#include "decode/input_kind.h"
#include "tools/plan_commands.h"
#include "tools/tool_files.h"

namespace koveta::tools {

namespace {

constexpr const char* toolName = "koveta-decode";

// A failure of the whole command: one line on standard error.
struct Trouble {
  // Sent to standard error by run through fail, which adds the tool's name, so the text here
  // starts without it.
  std::string message;
  int status = exitTrouble;
};

// A name as a POSIX shell reads it back: quoted unless plain.
std::string shellWord(const std::string& name) {
  // Characters outside this list, such as spaces, quotes, $ and the backslash, could be split or
  // changed by a shell, so one of them is enough to have the name quoted.
  const bool plain = !name.empty() && name.find_first_not_of(
                                          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                          "0123456789._/+-:=,@%") == std::string::npos;
  if (plain && name.front() != '-') return name;
  std::string quoted = "'";
  // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote and
  // opens them again: it's.hex becomes 'it'\''s.hex'.
  for (const char c : name) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  // Quoting does not stop a program from taking a leading dash as an option, so "-x.hex" becomes
  // ./'-x.hex', which names the same file.
  return (name.front() == '-' ? "./" : "") + quoted + "'";
}

// The binary image beside a programmer's file: its name with .bin for the
// last extension.
std::string binaryNameFor(const std::string& name) {
  // Both separators count, so paths in Windows style are split correctly too.
  const std::size_t slash = name.find_last_of("/\\");
  const std::size_t dot = name.find_last_of('.');
  // A dot counts as the start of an extension only in the last path component and not as the first
  // character of the name: "rx.hex" gives "rx", "dumps.d/rx" stays whole, and ".hex" stays ".hex".
  const std::string stem =
      dot != std::string::npos && (slash == std::string::npos || dot > slash) && dot != 0
          ? name.substr(0, dot)
          : name;
  // Keeps the suggested command from writing over its own input: "rx.hex" gives "rx.bin", but
  // "rx.bin" holding hex text gives "rx-image.bin".
  return stem + ".bin" == name ? stem + "-image.bin" : stem + ".bin";
}

// What to say of a file that holds text instead of an image.
std::string textInputMessage(const std::string& name, decode::InputKind kind) {
  using decode::InputKind;
  const std::string what = std::string(decode::inputKindName(kind));
  if (kind == InputKind::text) {
    return name +
           ": text, not a binary image (a channel list becomes images through the "
           "converter); nothing is decoded";
  }
  // A kind other than text or intelHex is taken as Motorola, so a binary must not be passed in;
  // readSide calls this only for the other kinds. For rx.hex in Intel format the advice ends
  // "srec_cat rx.hex -Intel -o rx.bin -Binary".
  const char* format = kind == InputKind::intelHex ? "-Intel" : "-Motorola";
  return name + ": " + what +
         " text, not a binary image; nothing is decoded. Turn it into one with: srec_cat " +
         shellWord(name) + " " + format + " -o " + shellWord(binaryNameFor(name)) + " -Binary";
}

// Holds references to all it was given, the options included, so the caller's objects must outlive
// it.
class Decode {
 public:
  Decode(platform::Platform& platform, platform::ToolFiles& files, ToolStreams& streams,
         const DecodeOptions& options)
      : platform_(platform), files_(files), streams_(streams), options_(options) {}

  int run() {
    // fail prints the message, but its return value is dropped here, because a Trouble can carry a
    // milder status than exitTrouble.
    if (const std::optional<Trouble> trouble = readImages()) {
      fail(trouble->message);
      return trouble->status;
    }
    // The message reads both sides, so this branch relies on recordCountsAgree being true when
    // only one image was read.
    if (!decode::recordCountsAgree(images_)) {
      return fail("the images hold different numbers of records: " + images_.receive->name + " " +
                  std::to_string(images_.receive->image.recordCount()) + ", " +
                  images_.transmit->name + " " +
                  std::to_string(images_.transmit->image.recordCount()) +
                  "; read one side with --rx or --tx");
    }
    // Done before the output but without stopping it: a wrong length only raises the final status
    // to exitFindings.
    const bool chipMismatch = checkChipSizes();
    switch (options_.format) {
      case DecodeFormat::table:
      case DecodeFormat::json: {
        // Written in pieces as it is made: the report is never whole in memory.
        decode::TextSink sink([&](std::string_view part) { streams_.out(part); });
        if (options_.format == DecodeFormat::table) {
          decode::writeTableReport(images_, sink);
        } else {
          decode::writeJsonReport(images_, sink);
        }
        // Passes on what the sink still holds; it must run before the sink goes out of scope.
        sink.flush();
        break;
      }
      case DecodeFormat::channelList:
        if (const std::optional<int> status = writeChannelList()) return *status;
        break;
      case DecodeFormat::chirpCsv:
        // A nonzero status, including exitFindings for channels left out, is returned as it is. On
        // zero the run goes on to the last line, where findings in the images can still raise it.
        if (const int status = writeChirpCsv(files_, streams_, images_, options_.output)) {
          return status;
        }
        break;
    }
    return decode::hasFindings(images_) || chipMismatch ? exitFindings : exitClean;
  }

 private:
  // With --chip: whether each image read is as long as the chip; true when
  // one is not.
  bool checkChipSizes() {
    if (!options_.chipSize) return false;
    bool mismatch = false;
    // Goes through the sides by pointer and skips one that was not read. With --chip-size 3000, an
    // image of 2048 bytes is reported as "2048 bytes, not 3000 bytes" and counts as a mismatch; a
    // match is only a note and leaves the status alone.
    for (const std::optional<decode::ViewedSide>* side : {&images_.receive, &images_.transmit}) {
      if (!*side) continue;
      const std::size_t length = (*side)->image.length();
      const std::string bytes = std::to_string(length) + (length == 1 ? " byte" : " bytes");
      if (length == *options_.chipSize) {
        streams_.err(std::string(toolName) + ": note: " + (*side)->name + ": " + bytes +
                     ", the size of " + options_.chipName + "\n");
      } else {
        mismatch = true;
        streams_.err(std::string(toolName) + ": " + (*side)->name + ": " + bytes + ", not " +
                     std::to_string(*options_.chipSize) + " bytes: no whole dump of " +
                     options_.chipName + "\n");
      }
    }
    return mismatch;
  }

  // Returns the status so that a caller can print and leave in one statement; where an optional is
  // returned, the value marks failure.
  int fail(const std::string& message) {
    streams_.err(std::string(toolName) + ": " + message + "\n");
    return exitTrouble;
  }

  // The sides to read: the one or two given with --rx and --tx, else both,
  // from the paths given or under the converter's names.
  // The list for --chn on standard output or in a new file; a status when it
  // fails.
  std::optional<int> writeChannelList() {
    // Must come before the dereferences below: with only --rx or only --tx given, the other side
    // is empty.
    if (!images_.receive || !images_.transmit) {
      return fail("--chn needs both images: a channel line holds both frequencies");
    }
    const decode::ImageView& rx = images_.receive->image;
    const decode::ImageView& tx = images_.transmit->image;
    // A first walk finds a channel without fields before anything is
    // written; the second writes the list in pieces as it is made.
    if (const std::optional<std::string> problem = check::channelListProblem(rx, tx)) {
      return fail(*problem);
    }
    // An image that is not clean does not stop the list; the note warns that converting the list
    // back gives the records without what follows them. It goes to standard error, so it never
    // mixes with a list on standard output.
    for (const decode::ViewedSide* side : {&*images_.receive, &*images_.transmit}) {
      if (!side->image.clean()) {
        streams_.err(std::string(toolName) + ": note: " + side->name + ": " +
                     decode::endingText(side->image) + "; the list converts to the records only\n");
      }
    }
    if (!options_.output) {
      decode::TextSink sink([&](std::string_view part) { streams_.out(part); });
      check::writeChannelList(rx, tx, sink);
      sink.flush();
      return std::nullopt;
    }
    const std::string problem =
        writeWholeNewFile(files_, *options_.output, [&](const PieceWriter& write) {
          // Once a write has failed, the short circuit drops the later parts while the walk runs
          // to its end. This way no piece follows a gap in the file.
          bool writing = true;
          decode::TextSink sink([&](std::string_view part) {
            writing =
                writing && write({reinterpret_cast<const std::uint8_t*>(part.data()), part.size()});
          });
          check::writeChannelList(rx, tx, sink);
          sink.flush();
        });
    if (!problem.empty()) return fail(*options_.output + ": " + problem);
    return std::nullopt;
  }

  std::optional<Trouble> readImages() {
    struct Request {
      std::optional<decode::ViewedSide>& side;
      std::vector<std::uint8_t>& bytes;
      std::optional<std::string> path;
    };
    // Giving --rx or --tx changes what a missing path means. With "--rx a.bin" alone, the transmit
    // request has no path and is skipped in the loop; with neither option, a missing path means
    // the converter's default name.
    const bool oneSide = options_.receiveOnly || options_.transmitOnly;
    const std::array<Request, 2> requests{
        Request{images_.receive, receiveBytes_,
                oneSide ? options_.receiveOnly : options_.receiveImage},
        Request{images_.transmit, transmitBytes_,
                oneSide ? options_.transmitOnly : options_.transmitImage}};
    // Matched to requests by index, so both arrays must keep receive first.
    const std::array<const char*, 2> fixedNames{conversion::receiveImageName,
                                                conversion::transmitImageName};
    for (std::size_t i = 0; i < requests.size(); ++i) {
      if (oneSide && !requests[i].path) continue;
      if (auto trouble =
              readSide(requests[i].path, fixedNames[i], requests[i].bytes, requests[i].side)) {
        return trouble;
      }
    }
    return std::nullopt;
  }

  // Fills kept and side only when everything has succeeded; on failure both are left as they were.
  // An absent path is resolved from fixedName as the converter does it.
  std::optional<Trouble> readSide(const std::optional<std::string>& path,
                                  const std::string& fixedName, std::vector<std::uint8_t>& kept,
                                  std::optional<decode::ViewedSide>& side) {
    std::string error;
    std::optional<FileChoice> file =
        path ? givenFile(*path) : converterFile(platform_, fixedName, error);
    if (!file) return Trouble{fixedName + ": " + error};
    std::optional<std::vector<std::uint8_t>> bytes =
        readRegularFile(files_, *file, longestImage, error);
    if (!bytes) return Trouble{file->shown + ": " + error};
    // Tested before the kind, so an empty file gets its own message instead of being classified.
    if (bytes->empty()) return Trouble{file->shown + ": the image is empty"};
    if (const decode::InputKind kind = decode::inputKindOf(*bytes);
        kind != decode::InputKind::binary) {
      // Ends the run like the other troubles but with exitFindings: the file could be read, it
      // just holds the wrong kind of data.
      return Trouble{textInputMessage(file->shown, kind), exitFindings};
    }
    // The bytes are kept whole; the records are decoded from them as the
    // reports walk them.
    kept = std::move(*bytes);
    side.emplace(
        decode::ViewedSide{file->shown, decode::ImageView(kept, decode::outlineImage(kept))});
    return std::nullopt;
  }

  platform::Platform& platform_;
  platform::ToolFiles& files_;
  ToolStreams& streams_;
  const DecodeOptions& options_;
  // Declared before images_, so the views are destroyed before the bytes they were made over.
  std::vector<std::uint8_t> receiveBytes_;
  std::vector<std::uint8_t> transmitBytes_;
  decode::ViewedImages images_;
};

}  // namespace

// The temporary Decode lives until run has returned, which is as long as its references are
// needed.
int runDecode(platform::Platform& platform, platform::ToolFiles& files, ToolStreams& streams,
              const DecodeOptions& options) {
  return Decode(platform, files, streams, options).run();
}

}  // namespace koveta::tools
