#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace koveta::platform {

// The request whose Win32 error code is sorted; a full disk means a missing
// directory entry to a create and missing room for data to a write.
enum class Win32Request : std::uint8_t { open, create, read, write, close, currentDirectory };

// Sorts the GetLastError code of a failed request into the failure
// categories. ERROR_ACCESS_DENIED gives accessDenied; the open and the
// create tell a directory apart by looking at the name.
Failure failureFromWin32Error(Win32Request request, std::uint32_t errorCode);

}  // namespace koveta::platform
