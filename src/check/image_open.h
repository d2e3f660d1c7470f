#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_probe.h"

namespace koveta::check {

// What the converter's open of an image will meet, found through the probe
// with the same steps: read/write, the write-only and read-only fallbacks
// when refused, and the create of a missing file, which is only judged.
struct ImageOpen {
  enum class Step : std::uint8_t { open, create };
  std::optional<std::uint8_t> stop;                       // the error the open stops with
  Step step = Step::open;                                 // where it stops
  platform::Failure failure = platform::Failure::none;    // why
  bool missing = false;                                   // the run creates the image
  platform::Access access = platform::Access::readWrite;  // granted
  platform::FileFacts facts;                              // of an existing image
};

ImageOpen predictImageOpen(platform::FileProbe& probe, const std::string& fullName);

// The error the run's first write to the opened image stops with: a file
// open only for reading, or one without a file position (a FIFO, a
// terminal).
std::optional<std::uint8_t> predictFirstWrite(const ImageOpen& open);

// The stop in words, for a finding: 'error 75 "Path/File access error" at
// the image's open: it is a directory'.
std::string imageStopText(const ImageOpen& open, std::uint8_t number);

}  // namespace koveta::check
