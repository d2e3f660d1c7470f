#include "files/file_table.h"

#include <new>
#include <utility>

namespace koveta::files {

using platform::Access;
using platform::Failure;

OpenFile* FileTable::find(Integer fileNumber) {
  auto found = entries_.find(fileNumber);
  return found == entries_.end() ? nullptr : &found->second;
}

OpenFile& FileTable::insert(OpenFile file) {
  Integer number = file.fileNumber;
  return entries_.emplace(number, std::move(file)).first->second;
}

void FileTable::erase(Integer fileNumber) { entries_.erase(fileNumber); }

OpenFile* FileTable::any() { return entries_.empty() ? nullptr : &entries_.begin()->second; }

std::optional<std::uint8_t> deviceErrorNumber(Failure failure) {
  switch (failure) {
    case Failure::writeProtected:
      return error::permissionDenied;
    case Failure::deviceUnavailable:
      return error::deviceUnavailable;
    case Failure::deviceFault:
      return error::deviceFault;
    case Failure::notReady:
      return error::diskNotReady;
    case Failure::wrongMedium:
      return error::diskMediaError;
    case Failure::deviceError:
      return error::deviceIoError;
    default:
      return std::nullopt;
  }
}

namespace {

[[noreturn]] void raiseDeviceOr(Failure failure, std::uint8_t otherwise, CallSite site) {
  raiseRunError(deviceErrorNumber(failure).value_or(otherwise), site);
}

// The file open for input: read-only, never created.
platform::FileHandle openForInput(platform::Platform& os, const Text& fullName, CallSite site) {
  platform::Outcome<platform::FileHandle> opened = os.openExisting(fullName, Access::readOnly);
  switch (opened.failure) {
    case Failure::none:
      return opened.value;
    case Failure::pathNotFound:
      raiseRunError(error::pathNotFound, site);
    case Failure::sharingViolation:
      raiseRunError(error::permissionDenied, site);
    case Failure::accessDenied:
    case Failure::isDirectory:
      raiseRunError(error::pathFileAccessError, site);
    default:
      raiseDeviceOr(opened.failure, error::fileNotFound, site);
  }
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

// The error for an image open that failed for good; afterCreate for the
// open that follows the create. Before any create, a file that turns up
// missing during the access fallback is just another failure: 75.
[[noreturn]] void raiseImageOpenFailure(Failure failure, bool afterCreate, CallSite site) {
  switch (failure) {
    case Failure::pathNotFound:
      raiseRunError(error::pathNotFound, site);
    case Failure::sharingViolation:
      raiseRunError(error::permissionDenied, site);
    case Failure::fileNotFound:
      raiseRunError(afterCreate ? error::fileNotFound : error::pathFileAccessError, site);
    default:
      raiseDeviceOr(failure, error::pathFileAccessError, site);
  }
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
    raiseImageOpenFailure(opened.failure, false, site);
  }

  switch (Failure created = os.createFile(fullName)) {
    case Failure::none:
      break;
    case Failure::fileNotFound:
      raiseRunError(error::fileNotFound, site);
    case Failure::noDirectoryEntry:
      raiseRunError(error::tooManyFiles, site);
    default:
      // Any other refusal, a directory gone meanwhile included.
      raiseDeviceOr(created, error::pathFileAccessError, site);
  }
  opened = tryWeakerAccess(os, fullName, os.openExisting(fullName, Access::readWrite));
  if (opened.ok()) return opened.value;
  raiseImageOpenFailure(opened.failure, true, site);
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
  try {
    OpenFile file;
    file.fileNumber = fileNumber;
    file.fileMode = mode;
    file.osHandle = handle;
    file.fullName = std::move(fullName);
    file.filePosition = 0;
    if (mode == FileMode::input) file.input = std::make_unique<InputChannel>();
    return table.insert(std::move(file));
  } catch (const std::bad_alloc&) {
    // The handle is not in the table yet: close it here.
    os.close(handle);
    raiseRunError(error::outOfMemory, site);
  }
}

}  // namespace koveta::files
