/*
 * Opens images in binary mode, handles the slow path of word writes and closes whatever the table
 * still holds. The inline writes in the header come here only when refused, failed, short or past
 * the last position.
 */
#include "files/image_writer.h"

#include <array>
#include <cstdint>

#include "files/file_errors.h"
#include "files/file_open.h"

namespace koveta::files {

using platform::Failure;

void openImage(FileTable& table, const Text& name, Integer fileNumber, CallSite site) {
  openFile(table, name, fileNumber, FileMode::binary, site);
}

void ImageWords::refuse(std::int32_t position, CallSite site) const {
  // The position is tested first, so position 0 gives badRecordNumber even with no file open.
  if (position < 1) raiseRunError(error::badRecordNumber, site);
  if (file_ == nullptr) raiseRunError(error::badFileNameOrNumber, site);
  raiseRunError(error::badFileMode, site);
}

void ImageWords::finishIncompleteWrite(std::uint32_t offset, platform::Outcome<std::size_t> written,
                                       CallSite site) {
  constexpr std::size_t wordSize = 2;
  if (!written.ok()) {
    const std::uint8_t number = errorNumberFor(FileStep::write, written.failure);
    if (number != error::diskFull) raiseRunError(number, site);
    // No room at all: a write that ran short by both bytes.
    written.value = 0;
  }

  // Added in 64 bits: position 2147483647 has offset 0x7FFFFFFE, and two bytes more give
  // 0x80000000, which is refused after the write, with filePosition unmoved.
  std::uint64_t after = std::uint64_t{offset} + written.value;
  if (after > 0x7FFFFFFFu) raiseRunError(error::badRecordNumber, site);
  file_->filePosition = static_cast<std::uint32_t>(after);

  if (written.value < wordSize) {
    // The bytes that did get out stay in the file; the number is free again.
    platform::FileHandle handle = file_->osHandle;
    // Erasing destroys the entry, hence the handle copied before; the cleared members make a later
    // checked write raise badFileNameOrNumber.
    table_.erase(fileNumber_);
    file_ = nullptr;
    writable_ = false;
    table_.platform().close(handle);
    raiseRunError(error::diskFull, site);
  }
}

void closeAllFiles(FileTable& table, CallSite site) {
  while (OpenFile* file = table.any()) {
    platform::FileHandle handle = file->osHandle;
    // Erased before the close, so a failed close leaves this entry out but the higher numbers
    // still open.
    table.erase(file->fileNumber);
    Failure closed = table.platform().close(handle);
    if (closed != Failure::none) raiseRunError(errorNumberFor(FileStep::close, closed), site);
  }
}

}  // namespace koveta::files
