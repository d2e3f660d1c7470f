#pragma once

#include <cstdint>

#include "base/run_error.h"
#include "base/types.h"
#include "files/file_table.h"

namespace koveta::files {

// Opens an image for positioned binary writing, creating it when missing.
void openImage(FileTable& table, const Text& name, Integer fileNumber, CallSite site);

// Writes the two bytes of value, low byte first, at byte positions position
// and position + 1 (counted from 1), in one positioned write request.
void writeWordAt(FileTable& table, Integer fileNumber, std::int32_t position, Integer value,
                 CallSite site);

// Closes every open file, the channel list included.
void closeAllFiles(FileTable& table, CallSite site);

}  // namespace koveta::files
