#pragma once

#include <cstddef>
#include <cstdint>

#include "base/run_error.h"
#include "base/types.h"
#include "files/file_table.h"
#include "platform/platform.h"

namespace koveta::files {

// Opens an image for positioned binary writing, creating it when missing.
void openImage(FileTable& table, const Text& name, Integer fileNumber, CallSite site);

// The words of one image file number, its table entry looked up once for a
// run of writes (a record's): an entry stays where it is while its file is
// open, and only a failed write closes it, which ends the run. Each write
// checks as writeWordAt does, in the same order.
class ImageWords {
 public:
  ImageWords(FileTable& table, Integer fileNumber)
      : table_(table), file_(table.find(fileNumber)), fileNumber_(fileNumber) {}

  // Writes the two bytes of value, low byte first, at byte positions
  // position and position + 1 (counted from 1), in one positioned write
  // request.
  void writeAt(std::int32_t position, Integer value, CallSite site);

 private:
  // A write that failed, came back short or ended past the last position.
  [[gnu::noinline]] void finishIncompleteWrite(std::uint32_t offset,
                                               platform::Outcome<std::size_t> written,
                                               CallSite site);

  FileTable& table_;
  OpenFile* file_;
  Integer fileNumber_;
};

// One word written through the table (ImageWords::writeAt).
inline void writeWordAt(FileTable& table, Integer fileNumber, std::int32_t position, Integer value,
                        CallSite site) {
  ImageWords(table, fileNumber).writeAt(position, value, site);
}

// Closes every open file, the channel list included.
void closeAllFiles(FileTable& table, CallSite site);

}  // namespace koveta::files
