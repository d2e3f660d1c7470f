/*
 * Predicts by probing how a run's open of an image ends and whether the first write into it fails.
 * predictImageOpen tries to open the file, then to create it if it is not found, and notes in an
 * ImageOpen the step, access and failure it came to. predictFirstWrite judges that result, and
 * imageStopText words the stop from the same fields, so it needs the error number that one of the
 * two predicted.
 */
#include "check/image_open.h"

#include "failure/message_table.h"
#include "files/file_errors.h"

namespace koveta::check {

using platform::Access;
using platform::Failure;
using platform::FileKind;

namespace {

// The failures after which a weaker access is worth trying; any other ends the attempts at once.
bool isRefusal(Failure failure) {
  return failure == Failure::sharingViolation || failure == Failure::accessDenied;
}

std::string causeText(Failure failure) {
  switch (failure) {
    case Failure::isDirectory:
      return "it is a directory";
    case Failure::accessDenied:
      return "access is denied";
    case Failure::sharingViolation:
      return "another program holds it";
    case Failure::writeProtected:
      return "the file system is read-only";
    case Failure::pathNotFound:
      return "its directory does not exist";
    case Failure::fileNotFound:
      return "the file is not found";
    case Failure::noDirectoryEntry:
      return "the file system has no room for a new file";
    case Failure::tooManyOpenFiles:
      return "no file handle is free";
    case Failure::deviceUnavailable:
      return "no device answers to the name (a socket or a missing device)";
    default:
      break;
  }
  return "the system refuses it";
}

}  // namespace

ImageOpen predictImageOpen(platform::FileProbe& probe, const std::string& fullName) {
  ImageOpen result;
  platform::Outcome<platform::FileFacts> opened = probe.probeOpen(fullName, Access::readWrite);
  if (opened.ok()) {
    result.facts = opened.value;
    return result;
  }
  if (opened.failure != Failure::fileNotFound) {
    // Write-only comes before read-only because an image that can be written gets further than one
    // that can just be read. Each attempt replaces opened, so the test looks at the latest
    // outcome: a success or a different failure ends the loop, and access keeps the last kind
    // tried.
    for (const Access weaker : {Access::writeOnly, Access::readOnly}) {
      if (!isRefusal(opened.failure)) break;
      opened = probe.probeOpen(fullName, weaker);
      result.access = weaker;
    }
    if (opened.ok()) {
      result.facts = opened.value;
      return result;
    }
    // After weaker attempts this is the failure of the last one, not of the read-write open.
    result.failure = opened.failure;
    result.stop = files::errorNumberFor(files::FileStep::openImage, opened.failure);
    return result;
  }
  result.missing = true;
  result.step = ImageOpen::Step::create;
  result.failure = probe.probeCreate(fullName);
  if (result.failure != Failure::none) {
    result.stop = files::errorNumberFor(files::FileStep::createImage, result.failure);
  } else {
    // There is no file yet to take facts from. The kind is set by hand because predictFirstWrite
    // reads it, and a regular file passes there.
    result.facts.kind = FileKind::regular;
  }
  return result;
}

// Empty has two meanings: the open already stopped, so no write follows, or no failure of the
// write is foreseen.
std::optional<std::uint8_t> predictFirstWrite(const ImageOpen& open) {
  if (open.stop) return std::nullopt;
  if (open.access == Access::readOnly) {
    return files::errorNumberFor(files::FileStep::write, Failure::accessDenied);
  }
  const FileKind kind = open.facts.kind;
  // These kinds have no file position, so a write at a position fails although the open succeeded.
  if (kind == FileKind::fifo || kind == FileKind::terminal || kind == FileKind::socket) {
    return files::errorNumberFor(files::FileStep::write, Failure::notPositionable);
  }
  return std::nullopt;
}

// Tests the cases in the order of predictFirstWrite: failed open, read-only access, then the kind
// of file. The last text is reached by elimination, so a call without a predicted stop would
// wrongly blame the kind.
std::string imageStopText(const ImageOpen& open, std::uint8_t number) {
  std::string text = "error " + std::to_string(number) + " \"" +
                     std::string(failure::runErrorMessage(number)) + "\"";
  if (open.stop) {
    if (open.step == ImageOpen::Step::create) {
      return text + ": the image does not exist and cannot be created (" + causeText(open.failure) +
             "); the conversion stops at its open";
    }
    return text + " at the image's open: " + causeText(open.failure) +
           "; the conversion stops there";
  }
  if (open.access == Access::readOnly) {
    return text +
           ": the image opens for reading only, so the first write into it stops the "
           "conversion";
  }
  return text + ": the image is " + platform::kindText(open.facts.kind) +
         ", which has no file position, so the first write into it stops the conversion";
}

}  // namespace koveta::check
