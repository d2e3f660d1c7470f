#pragma once

#include "base/run_error.h"
#include "base/types.h"
#include "files/file_table.h"

namespace koveta::files {

// The general open behind the image and the channel list opens: resolves
// the name, checks the file number, asks the operating system and enters the
// file in the table. Input mode opens an existing file read-only and gives
// the entry its InputChannel; binary mode is the image open with its create
// and access fallbacks. The failures are reported by files/file_errors.h.
OpenFile& openFile(FileTable& table, const Text& name, Integer fileNumber, FileMode mode,
                   CallSite site);

}  // namespace koveta::files
