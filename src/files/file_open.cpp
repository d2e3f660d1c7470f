#include "files/file_open.h"

#include <memory>
#include <new>
#include <utility>

#include "files/file_errors.h"
#include "files/file_name.h"

namespace koveta::files {

using platform::Access;
using platform::Failure;

namespace {

// The file open for input: read-only, never created.
platform::FileHandle openForInput(platform::Platform& os, const Text& fullName, CallSite site) {
  platform::Outcome<platform::FileHandle> opened = os.openExisting(fullName, Access::readOnly);
  if (!opened.ok()) raiseRunError(errorNumberFor(FileStep::openInput, opened.failure), site);
  return opened.value;
}

bool isRefusal(Failure failure) {
  return failure == Failure::sharingViolation || failure == Failure::accessDenied;
}

// After a refused open, tries write-only and then read-only access; the
// first access granted stands.
platform::Outcome<platform::FileHandle> tryWeakerAccess(
    platform::Platform& os, const Text& fullName, platform::Outcome<platform::FileHandle> opened) {
  if (isRefusal(opened.failure)) opened = os.openExisting(fullName, Access::writeOnly);
  if (isRefusal(opened.failure)) opened = os.openExisting(fullName, Access::readOnly);
  return opened;
}

// The image open: open read/write, create a missing file, fall back to
// write-only and then read-only access when refused.
platform::FileHandle openForImage(platform::Platform& os, const Text& fullName, CallSite site) {
  platform::Outcome<platform::FileHandle> opened = os.openExisting(fullName, Access::readWrite);
  if (opened.ok()) return opened.value;
  if (opened.failure != Failure::fileNotFound) {
    // Only a file that the first open found missing is created.
    opened = tryWeakerAccess(os, fullName, opened);
    if (opened.ok()) return opened.value;
    raiseRunError(errorNumberFor(FileStep::openImage, opened.failure), site);
  }

  const Failure created = os.createFile(fullName);
  if (created != Failure::none) raiseRunError(errorNumberFor(FileStep::createImage, created), site);
  opened = tryWeakerAccess(os, fullName, os.openExisting(fullName, Access::readWrite));
  if (opened.ok()) return opened.value;
  raiseRunError(errorNumberFor(FileStep::openCreatedImage, opened.failure), site);
}

// Enters the opened file in the table; nullptr when there is no memory for
// the entry or its input buffer.
OpenFile* enterFile(FileTable& table, Text fullName, Integer fileNumber, FileMode mode,
                    platform::FileHandle handle) {
  std::unique_ptr<InputChannel> input;
  if (mode == FileMode::input) {
    input.reset(new (std::nothrow) InputChannel);
    if (!input) return nullptr;
  }
  OpenFile file;
  file.fileNumber = fileNumber;
  file.fileMode = mode;
  file.osHandle = handle;
  file.fullName = std::move(fullName);
  file.filePosition = 0;
  file.input = std::move(input);
  return table.insert(std::move(file));
}

}  // namespace

OpenFile& openFile(FileTable& table, const Text& name, Integer fileNumber, FileMode mode,
                   CallSite site) {
  Text fullName = resolveFileName(table.platform(), name, site);
  if (fileNumber < 1 || fileNumber > 255) raiseRunError(error::badFileNameOrNumber, site);
  if (table.find(fileNumber) != nullptr) raiseRunError(error::fileAlreadyOpen, site);

  platform::Platform& os = table.platform();
  platform::FileHandle handle =
      mode == FileMode::input ? openForInput(os, fullName, site) : openForImage(os, fullName, site);
  OpenFile* entered = enterFile(table, std::move(fullName), fileNumber, mode, handle);
  if (entered == nullptr) {
    // The handle is not in the table: close it here.
    os.close(handle);
    raiseRunError(error::outOfMemory, site);
  }
  return *entered;
}

}  // namespace koveta::files
