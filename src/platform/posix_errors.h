#pragma once

#include "platform/platform.h"

namespace koveta::platform {

// The file request whose errno is sorted; some codes mean different things
// for different requests.
enum class PosixRequest : std::uint8_t { open, create, read, write, close, currentDirectory };

// Sorts an errno value of a failed request into the failure categories.
// ENOENT is taken as the file itself missing; the open and the create tell
// a missing directory apart by looking at the parent directory.
Failure failureFromErrno(PosixRequest request, int errorNumber);

}  // namespace koveta::platform
