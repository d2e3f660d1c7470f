#include <array>
#include <cstdint>

#include "files/file_table.h"

namespace koveta::files {

using platform::Failure;

void openImage(FileTable& table, const Text& name, Integer fileNumber, CallSite site) {
  openFile(table, name, fileNumber, FileMode::binary, site);
}

void writeWordAt(FileTable& table, Integer fileNumber, std::int32_t position, Integer value,
                 CallSite site) {
  if (position < 1) raiseRunError(error::badRecordNumber, site);
  OpenFile* file = table.find(fileNumber);
  if (file == nullptr) raiseRunError(error::badFileNameOrNumber, site);
  if (file->fileMode == FileMode::input) raiseRunError(error::badFileMode, site);

  auto word = static_cast<std::uint16_t>(value);
  const std::array<std::uint8_t, 2> bytes = {static_cast<std::uint8_t>(word & 0xFF),
                                             static_cast<std::uint8_t>(word >> 8)};
  const auto offset = static_cast<std::uint32_t>(position - 1);
  platform::Outcome<std::size_t> written = table.platform().writeAt(file->osHandle, offset, bytes);
  switch (written.failure) {
    case Failure::none:
      break;
    case Failure::noSpace:
      // No room at all: a write that ran short by both bytes.
      written.value = 0;
      break;
    case Failure::badOffset:
      raiseRunError(error::badRecordNumber, site);
    case Failure::sharingViolation:
      raiseRunError(error::permissionDenied, site);
    default:
      raiseRunError(deviceErrorNumber(written.failure).value_or(error::pathFileAccessError), site);
  }

  std::uint64_t after = std::uint64_t{offset} + written.value;
  if (after > 0x7FFFFFFFu) raiseRunError(error::badRecordNumber, site);
  file->filePosition = static_cast<std::uint32_t>(after);

  if (written.value < bytes.size()) {
    // The bytes that did get out stay in the file; the number is free again.
    platform::FileHandle handle = file->osHandle;
    table.erase(fileNumber);
    table.platform().close(handle);
    raiseRunError(error::diskFull, site);
  }
}

void closeAllFiles(FileTable& table, CallSite site) {
  while (OpenFile* file = table.any()) {
    platform::FileHandle handle = file->osHandle;
    table.erase(file->fileNumber);
    Failure closed = table.platform().close(handle);
    if (closed == Failure::none) continue;
    if (closed == Failure::sharingViolation) raiseRunError(error::permissionDenied, site);
    raiseRunError(deviceErrorNumber(closed).value_or(error::pathFileAccessError), site);
  }
}

}  // namespace koveta::files
