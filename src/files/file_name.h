#pragma once

#include "base/run_error.h"
#include "base/types.h"
#include "platform/platform.h"

namespace koveta::files {

// The full name handed to the operating system for a name given to an open:
// the drive, the current directory and the upper-cased name. A bad name
// stops the run (52, 64, 68).
Text resolveFileName(platform::Platform& platform, const Text& name, CallSite site);

}  // namespace koveta::files
