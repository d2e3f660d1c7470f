#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/tool_files.h"
#include "tools/tool_streams.h"

namespace koveta::tools {

enum class DecodeFormat : std::uint8_t { table, json, channelList, chirpCsv };

struct DecodeOptions {
  std::optional<std::string> receiveImage;   // RX_IMAGE
  std::optional<std::string> transmitImage;  // TX_IMAGE
  std::optional<std::string> receiveOnly;    // --rx FILE
  std::optional<std::string> transmitOnly;   // --tx FILE
  DecodeFormat format = DecodeFormat::table;
  std::optional<std::string> output;    // -o FILE, with --chn or --csv
  std::optional<std::size_t> chipSize;  // --chip, --chip-size: the EPROM's bytes
  std::string chipName;                 // "a 2716", "a chip of 3000 bytes"
};

// koveta-decode after its command line: reads the images (regular files
// only, through files; names resolved through platform as the converter
// resolves them), reports them or writes the channel list, and gives the
// exit status (0 clean, 1 findings, 2 trouble). With a chip size, each
// image's length is held against it: a line on standard error says it
// matches, or a dump of another length is a finding.
int runDecode(platform::Platform& platform, platform::ToolFiles& files, ToolStreams& streams,
              const DecodeOptions& options);

}  // namespace koveta::tools
