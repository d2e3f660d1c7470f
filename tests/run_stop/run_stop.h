#pragma once

#include <functional>

#include "base/run_error.h"

namespace koveta::run_stop {

// The exit status of a whole program run: what run returns, or, in a build
// whose error stop cannot unwind, the status that the stop ends the process
// with. A step's run-time error is caught with failure::captureRunError.
int exitStatusOf(const std::function<int()>& run);

}  // namespace koveta::run_stop
