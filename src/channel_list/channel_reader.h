#pragma once

#include <cstddef>
#include <string_view>

#include "base/run_error.h"
#include "base/types.h"
#include "files/file_table.h"

namespace koveta::channel_list {

// Opens the existing file for reading as a line-by-line input file.
void openChannelList(files::FileTable& table, const Text& name, Integer fileNumber, CallSite site);

// −1 when no data remain, 0 otherwise; looks one byte ahead.
Integer atEndOfData(files::FileTable& table, Integer fileNumber, CallSite site);

// The next line without its line end.
Text readChannelLine(files::FileTable& table, Integer fileNumber, CallSite site);
// The same into line, whose earlier text goes and whose storage is reused;
// after an error stop it holds what was read of the line.
void readChannelLineInto(files::FileTable& table, Integer fileNumber, CallSite site, Text& line);
// The same, keeping of the line only its first keep characters: the rest is
// read, checked and counted towards the line's length as before, and then
// dropped. For a caller that looks at no column past keep; a long line then
// costs no copy and no memory.
void readChannelLineHeadInto(files::FileTable& table, Integer fileNumber, CallSite site,
                             std::size_t keep, Text& head);

// The characters from start to start + length − 1 that exist, counted from 1.
Text takeField(const Text& text, Integer start, Integer length, CallSite site);
// The same characters where they stand in text, not copied.
std::string_view fieldOf(std::string_view text, Integer start, Integer length, CallSite site);

}  // namespace koveta::channel_list
