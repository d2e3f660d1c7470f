#pragma once

#include "platform/platform.h"

namespace koveta {

// The whole process: start-up, the conversion run, and its end. Returns the
// exit status. In a build whose error stop cannot unwind (base/run_error.h),
// a failed run does not return: the stop ends the process with the status.
int runProgram(platform::Platform& platform);

}  // namespace koveta
