#pragma once

#include "platform/platform.h"

namespace koveta {

// The whole process: start-up, the conversion run, and its end. Returns the
// exit status.
int runProgram(platform::Platform& platform);

}  // namespace koveta
