#pragma once

#include <array>
#include <cstdint>

#include "platform/platform.h"

namespace koveta::files {

// The file requests whose failures stop the run, each with its own rule.
enum class FileStep : std::uint8_t {
  openInput,         // the channel list open: read-only, never created
  openImage,         // an image open before any create, its access fallbacks included
  createImage,       // the create of an image that the first open found missing
  openCreatedImage,  // the open after that create, its access fallbacks included
  write,             // a positioned image write
  read,              // a read of the channel list
  close,             // the close of an open file
};

inline constexpr std::array allFileSteps = {
    FileStep::openInput, FileStep::openImage, FileStep::createImage, FileStep::openCreatedImage,
    FileStep::write,     FileStep::read,      FileStep::close,
};

// The run-time error number that the failure of the request stops the run
// with. A failure of the device itself (write protection, a missing unit, a
// drive not ready, a wrong medium, a write fault, any other device failure)
// gives its own number at every step. At the write, noSpace gives 61 "Disk
// full" (a write with no room at all is one that ran short by both bytes),
// and a file that cannot be positioned (a pipe) 63 "Bad record number", like
// a position that cannot be reached; at the other steps it counts as any
// other failure. Failure::none is no failure; it gives what Failure::other
// gives.
std::uint8_t errorNumberFor(FileStep step, platform::Failure failure);

}  // namespace koveta::files
