#include "tools/plan_commands.h"

#include <cstdint>
#include <vector>

#include "plan/chirp_export.h"
#include "plan/chirp_import.h"
#include "tools/tool_files.h"

namespace koveta::tools {

namespace {

std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Standard output, or a new file; the trouble in words, or empty.
std::string writeOut(platform::ToolFiles& files, ToolStreams& streams,
                     const std::optional<std::string>& output, const std::string& text) {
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
  if (list.trouble) {
    streams.err(place(*list.trouble) + list.trouble->message + "\n");
    return exitTrouble;
  }
  std::string warnings;
  for (const plan::ImportWarning& warning : list.warnings) {
    warnings += place(warning) + warning.message + "\n";
  }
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
  if (!images.receive || !images.transmit) {
    streams.err(std::string(toolName) +
                ": --csv needs both images: a channel has a receive and a transmit frequency\n");
    return exitTrouble;
  }
  const plan::ChirpExport csv = plan::chirpCsvOf(images.receive->image, images.transmit->image);
  std::string notes;
  for (const std::string& note : csv.notes) notes += std::string(toolName) + ": " + note + "\n";
  if (!notes.empty()) streams.err(notes);
  if (const std::string problem = writeOut(files, streams, output, csv.text); !problem.empty()) {
    streams.err(std::string(toolName) + ": " + problem + "\n");
    return exitTrouble;
  }
  return notes.empty() ? exitClean : exitFindings;
}

}  // namespace koveta::tools
