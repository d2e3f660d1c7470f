#pragma once

#include <optional>
#include <string>

#include "decode/decode_report.h"
#include "platform/platform.h"
#include "platform/tool_files.h"
#include "tools/tool_streams.h"

// The channel-plan commands: koveta-import and koveta-decode --csv.
namespace koveta::tools {

struct ImportOptions {
  std::string csv;                    // FILE.csv
  std::optional<std::string> output;  // -o FILE, a new file; else standard output
};

// The largest export read, in bytes: a radio's whole memory exports to a
// few hundred kB.
inline constexpr std::size_t maxImportBytes = std::size_t{16} << 20;

// koveta-import after its command line: reads the CHIRP CSV export, writes
// the channel list, warns of rows left out (FILE.csv:LINE: message) and gives
// the exit status (0 clean, 1 warnings, 2 trouble).
int runImport(platform::ToolFiles& files, ToolStreams& streams, const ImportOptions& options);

// koveta-decode --csv: the decoded channels as a CHIRP CSV export on
// standard output or in a new file. 0 when every channel is written, 1 when
// some are left out (each named on standard error), 2 on trouble.
int writeChirpCsv(platform::ToolFiles& files, ToolStreams& streams,
                  const decode::ViewedImages& images, const std::optional<std::string>& output);

}  // namespace koveta::tools
