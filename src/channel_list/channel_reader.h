#pragma once

#include <cstdint>
#include <optional>

#include "failure/run_error.h"
#include "files/file_table.h"
#include "numeric/types.h"
#include "platform/platform.h"

namespace koveta::channel_list {

// Opens the existing file for reading as a line-by-line input file.
void openChannelList(files::FileTable& table, const Text& name, Integer fileNumber, CallSite site);

// −1 when no data remain, 0 otherwise; looks one byte ahead.
Integer atEndOfData(files::FileTable& table, Integer fileNumber, CallSite site);

// The next line without its line end.
Text readChannelLine(files::FileTable& table, Integer fileNumber, CallSite site);

// The characters from start to start + length − 1 that exist, counted from 1.
Text takeField(const Text& text, Integer start, Integer length, CallSite site);

// The byte source under the line reader and the end-of-data test, on an entry
// in input mode. nextByte gives the next byte, or none at the end of data
// (the physical end or the first Ctrl-Z, which is never handed out); it
// refills the 512-byte buffer with one read request when it is used up.
std::optional<std::uint8_t> nextByte(platform::Platform& platform, files::OpenFile& file,
                                     CallSite site);
// Gives the byte just handed out by nextByte once more.
void putBackByte(files::InputChannel& channel);

}  // namespace koveta::channel_list
