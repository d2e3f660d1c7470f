/*
 * Converts between CHIRP CSV and koveta channels in both directions. The import reads the whole
 * file, builds the list in memory and writes it once its warnings are printed; the export streams
 * pieces through a sink to standard output or a new file. Both send messages to standard error and
 * end with trouble, findings or clean, in that order of weight.
 */
#include "tools/plan_commands.h"

#include <cstdint>
#include <vector>

#include "decode/decode_report.h"
#include "plan/chirp_export.h"
#include "plan/chirp_import.h"
#include "tools/tool_files.h"

namespace koveta::tools {

namespace {

// A view and not a copy: it is valid only while the text it was made from lives.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Standard output, or a new file; the trouble in words, or empty.
std::string writeOut(platform::ToolFiles& files, ToolStreams& streams,
                     const std::optional<std::string>& output, const std::string& text) {
  // Standard output yields no trouble here; a failure there shows when runToolEntry finishes the
  // streams.
  if (!output) {
    streams.out(text);
    return {};
  }
  const std::string problem = writeWholeNewFile(files, *output, bytesOf(text));
  return problem.empty() ? problem : *output + ": " + problem;
}

}  // namespace

int runImport(platform::ToolFiles& files, ToolStreams& streams, const ImportOptions& options) {
  constexpr const char* toolName = "koveta-import";
  const FileChoice file = givenFile(options.csv);
  std::string error;
  const std::optional<std::vector<std::uint8_t>> bytes =
      readRegularFile(files, file, maxImportBytes, error);
  if (!bytes) {
    // Recognises the size limit by the start of readRegularFile's message, so the two wordings
    // belong together. The limit of 16 << 20 bytes shifts back to "larger than 16 MiB".
    if (error.starts_with("longer than ")) {
      error = "larger than " + std::to_string(maxImportBytes >> 20) +
              " MiB: no CHIRP export of a radio is near that size";
    }
    streams.err(std::string(toolName) + ": " + file.shown + ": " + error + "\n");
    return exitTrouble;
  }
  const plan::ImportedList list = plan::importChirpCsv(*bytes);
  const auto place = [&](const plan::ImportWarning& warning) {
    return file.shown + (warning.line == 0 ? "" : ":" + std::to_string(warning.line)) + ": ";
  };
  // Ends before the output is touched, so no file is created for an export that cannot be read.
  if (list.trouble) {
    streams.err(place(*list.trouble) + list.trouble->message + "\n");
    return exitTrouble;
  }
  // Collected in one string that is both what gets printed and, by being empty or not, what
  // decides the exit status.
  std::string warnings;
  for (const plan::ImportWarning& warning : list.warnings) {
    warnings += place(warning) + warning.message + "\n";
  }
  // Only a warning: the list is still written, and the tool ends with exitFindings.
  if (list.channels == 0) {
    warnings += file.shown + ": no row gives a channel: the list is empty\n";
  }
  if (!warnings.empty()) streams.err(warnings);
  if (const std::string problem = writeOut(files, streams, options.output, list.text);
      !problem.empty()) {
    streams.err(std::string(toolName) + ": " + problem + "\n");
    return exitTrouble;
  }
  return warnings.empty() ? exitClean : exitFindings;
}

int writeChirpCsv(platform::ToolFiles& files, ToolStreams& streams,
                  const decode::ViewedImages& images, const std::optional<std::string>& output) {
  constexpr const char* toolName = "koveta-decode";
  // Must precede produce, which dereferences both sides without a test.
  if (!images.receive || !images.transmit) {
    streams.err(std::string(toolName) +
                ": --csv needs both images: a channel has a receive and a transmit frequency\n");
    return exitTrouble;
  }
  // Written in pieces as it is made, each note as it comes: nothing of the
  // export is kept whole in memory.
  std::size_t notes = 0;
  const auto note = [&](const std::string& text) {
    ++notes;
    streams.err(std::string(toolName) + ": " + text + "\n");
  };
  // Shared by both destinations so that they get the same export. The flush belongs inside, so
  // that the last part arrives while the file's writer is still open.
  const auto produce = [&](const std::function<void(std::string_view)>& write) {
    decode::TextSink sink(write);
    plan::exportChirpCsv(
        images.receive->image, images.transmit->image,
        [&](std::string_view text) { sink.add(text); }, note);
    sink.flush();
  };
  std::string problem;
  if (!output) {
    produce([&](std::string_view part) { streams.out(part); });
  } else {
    problem = writeWholeNewFile(files, *output, [&](const PieceWriter& piece) {
      // Remembers the first failed piece and drops the rest; the export itself runs on, so its
      // notes are still printed and counted.
      bool failed = false;
      produce([&](std::string_view part) {
        if (!failed) failed = !piece(bytesOf(part));
      });
    });
    if (!problem.empty()) problem = *output + ": " + problem;
  }
  // Trouble outweighs the notes, which may already be on standard error by now.
  if (!problem.empty()) {
    streams.err(std::string(toolName) + ": " + problem + "\n");
    return exitTrouble;
  }
  return notes == 0 ? exitClean : exitFindings;
}

}  // namespace koveta::tools
