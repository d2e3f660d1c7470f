#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "check/list_check.h"
#include "platform/file_probe.h"
#include "platform/platform.h"
#include "tools/tool_streams.h"

namespace koveta::tools {

struct CheckOptions {
  std::optional<std::string> list;          // LIST; default koveta.chn as the converter finds it
  bool images = false;                      // --images
  bool quiet = false;                       // --quiet
  bool json = false;                        // --json: one JSON object instead of the lines
  std::optional<std::string> receiveFile;   // --rx: a read-back compared instead of the image
  std::optional<std::string> transmitFile;  // --tx
  std::optional<std::size_t> chipSize;      // --chip, --chip-size: the EPROM's bytes
  std::string chipName;                     // "a 2716", "a chip of 3000 bytes"
  // The bands (--band) default to the 2 m and 70 cm bands; unusual splits are
  // always noted.
  check::CheckSettings settings{check::amateurBands, false, true};
};

// koveta-check after its command line: checks the list and the images beside
// it and gives the exit status (0 nothing found, 1 warnings, 2 trouble). The
// probe looks at the files of the platform without changing any.
// A --band value: "LOW-HIGH" in kHz added to the bands, "ham" the 2 m and
// 70 cm bands, "any" no band check; false for anything else.
bool addBand(check::CheckSettings& settings, const std::string& value);
// The bands of the --band values given, in place of the default bands; the
// defaults stay when none is given. False for a value addBand refuses.
bool setBands(check::CheckSettings& settings, const std::vector<std::string>& values);

// The EPROM named ("2716" to "27512"), in bytes; none for another name.
std::optional<std::size_t> chipBytes(const std::string& name);

int runCheck(platform::Platform& platform, platform::FileProbe& probe, ToolStreams& streams,
             const CheckOptions& options);

}  // namespace koveta::tools
