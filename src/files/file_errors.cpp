#include "files/file_errors.h"

#include <array>
#include <cstddef>

#include "base/run_error.h"

namespace koveta::files {

namespace {

using platform::Failure;

struct DeviceRule {
  Failure failure;
  std::uint8_t number;
};

// A failure of the device itself gives the same number at every step.
constexpr std::array deviceRules = {
    DeviceRule{Failure::writeProtected, error::permissionDenied},
    DeviceRule{Failure::deviceUnavailable, error::deviceUnavailable},
    DeviceRule{Failure::notReady, error::diskNotReady},
    DeviceRule{Failure::wrongMedium, error::diskMediaError},
    DeviceRule{Failure::deviceFault, error::deviceFault},
    DeviceRule{Failure::deviceError, error::deviceIoError},
};

struct StepRule {
  FileStep step;
  Failure failure;
  std::uint8_t number;
};

// The failures that a step tells apart; every other failure gives the step's
// catch-all below.
constexpr std::array stepRules = {
    StepRule{FileStep::openInput, Failure::pathNotFound, error::pathNotFound},
    StepRule{FileStep::openInput, Failure::sharingViolation, error::permissionDenied},
    StepRule{FileStep::openInput, Failure::accessDenied, error::pathFileAccessError},
    StepRule{FileStep::openInput, Failure::isDirectory, error::pathFileAccessError},
    // A file that turns up missing during the access fallbacks is not
    // created: it takes the catch-all.
    StepRule{FileStep::openImage, Failure::pathNotFound, error::pathNotFound},
    StepRule{FileStep::openImage, Failure::sharingViolation, error::permissionDenied},
    // A directory gone before the create, like a sharing conflict there,
    // takes the catch-all.
    StepRule{FileStep::createImage, Failure::fileNotFound, error::fileNotFound},
    StepRule{FileStep::createImage, Failure::noDirectoryEntry, error::tooManyFiles},
    StepRule{FileStep::openCreatedImage, Failure::pathNotFound, error::pathNotFound},
    StepRule{FileStep::openCreatedImage, Failure::sharingViolation, error::permissionDenied},
    StepRule{FileStep::openCreatedImage, Failure::fileNotFound, error::fileNotFound},
    StepRule{FileStep::write, Failure::sharingViolation, error::permissionDenied},
    StepRule{FileStep::write, Failure::badOffset, error::badRecordNumber},
    StepRule{FileStep::write, Failure::notPositionable, error::badRecordNumber},
    StepRule{FileStep::write, Failure::noSpace, error::diskFull},
    StepRule{FileStep::read, Failure::sharingViolation, error::permissionDenied},
    StepRule{FileStep::close, Failure::sharingViolation, error::permissionDenied},
};

// The catch-all of each step, in the order of FileStep: a failed channel list
// open is reported as a missing file, every other step as an access error.
constexpr std::array<std::uint8_t, allFileSteps.size()> catchAll = {
    error::fileNotFound,        error::pathFileAccessError, error::pathFileAccessError,
    error::pathFileAccessError, error::pathFileAccessError, error::pathFileAccessError,
    error::pathFileAccessError,
};
constexpr bool everyStepInOrder() {
  for (std::size_t i = 0; i < allFileSteps.size(); ++i) {
    if (static_cast<std::size_t>(allFileSteps[i]) != i) return false;
  }
  return allFileSteps.back() == FileStep::close;
}
static_assert(everyStepInOrder(), "allFileSteps lists every step in the order of FileStep");

}  // namespace

std::uint8_t errorNumberFor(FileStep step, Failure failure) {
  for (const DeviceRule& rule : deviceRules) {
    if (rule.failure == failure) return rule.number;
  }
  for (const StepRule& rule : stepRules) {
    if (rule.step == step && rule.failure == failure) return rule.number;
  }
  return catchAll[static_cast<std::size_t>(step)];
}

}  // namespace koveta::files
